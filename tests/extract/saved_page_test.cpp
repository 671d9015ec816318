/*
 * Feeds saved files to SavedPageText and ReadSavedPage and checks the text, the message and the
 * warnings that come back. SavedPageText takes bytes plus a name to quote, so its tests need no
 * disk and cover the refusals and the encodings. ReadSavedPage takes a path, so its tests write
 * files to a temporary folder. The last test ties the two together: for the same bytes both must
 * give the same result, text, message and warnings.
 */
#include "extract/saved_page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace quorvel {
namespace {

// Starts with a space because the tests append it to a sentence that ends with a full stop. It
// follows refusals of what a file holds; the message for a file that can't be opened comes without
// it.
constexpr char kAdvice[] =
    " Open your event's latest results page in the browser and save it as \"Web page, HTML "
    "only\".";

// A refusal returns false and says what the file is instead of a page. Blanks and a lone
// byte-order mark count as empty, and so does an archived page once decoded: the base64 "IAkK" is
// the bytes 20 09 0A, a space, a tab and a line feed.
TEST(SavedPageText, NamesEachWrongFile) {
  const struct {
    const char* name;
    // Where the bytes hold a NUL, the string is built with an explicit length (16 for the PNG, 10
    // for the JPEG, 8 for the start of the .docx); without it the string would end at the first
    // NUL. A length must be changed along with its literal.
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty", "", "\"x.html\" is empty."},
      {"blanks only", " \r\n\t\n", "\"x.html\" is empty."},
      {"a byte-order mark only", "\xEF\xBB\xBF", "\"x.html\" is empty."},
      {"a PNG image", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "\"x.html\" is a PNG image, not a web page."},
      {"a JPEG image", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),
       "\"x.html\" is a JPEG image, not a web page."},
      {"a PDF document", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n",
       "\"x.html\" is a PDF document, not a web page."},
      {"a .docx document", std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml",
       "\"x.html\" is a ZIP archive or .docx document, not a web page."},
      {"a gzip archive", "\x1F\x8B\x08", "\"x.html\" is a gzip archive, not a web page."},
      {"a web address", "https://www.parkrun.org.uk/riverside/results/latestresults/\n",
       "\"x.html\" holds only a web address, not a saved page."},
      {"a web address among blanks", "\r\n  HTTP://www.parkrun.com.de/results  \r\n",
       "\"x.html\" holds only a web address, not a saved page."},
      {"a web archive of pictures",
       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n"
       "--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n",
       "\"x.html\" is a web archive without a web page in it."},
      {"a web archive whose page is empty",
       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n"
       "--b\r\nContent-Type: text/html\r\n\r\n\r\n--b--\r\n",
       "\"x.html\" is a web archive whose web page is empty."},
      {"a web archive whose page is blanks",
       "\xEF\xBB\xBF"
       "Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n"
       "IAkK\r\n",
       "\"x.html\" is a web archive whose web page is empty."},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that the check below proves a refusal clears the output, rather than
    // leaving a caller with the text of an earlier page.
    std::string page = "stale";
    std::string message;
    std::ostringstream warnings;
    EXPECT_FALSE(SavedPageText(c.bytes, "x.html", page, message, warnings)) << c.name;
    EXPECT_EQ(message, c.message + kAdvice) << c.name;
    EXPECT_EQ(page, "") << c.name;
  }
}

// Whatever the encoding or the archive framing, a page comes out as UTF-8 with LF line ends. The
// web address followed by a tag is the counterpart of the refused address: anything more than the
// address makes it a page.
TEST(SavedPageText, ReadsPagesInEveryForm) {
  const std::string page = "<html>\r\n<p>Jos\xC3\xA9</p>\r\n</html>";
  // Differs from the page above in two ways: each CR LF is a single LF, and a line end is added
  // after the last line, which had none. The Latin-1 case must also turn its one byte E9 into the
  // two bytes C3 A9.
  const std::string text = "<html>\n<p>Jos\xC3\xA9</p>\n</html>\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"UTF-8", page, text},
      {"UTF-16 without a mark", testing::Recode(page, "UTF-16LE"), text},
      {"quoted-printable archive", testing::WebArchive(page, "quoted-printable"), text},
      {"base64 archive in Latin-1",
       testing::WebArchive(testing::Recode(page, "ISO-8859-1"), "base64", "ISO-8859-1"), text},
      {"a web address and more", "https://www.parkrun.org.uk/ <p>",
       "https://www.parkrun.org.uk/ <p>\n"},
      // An archive that was not taken for one would be read as the page, its
      // "=3D" as a charset: each framing is read.
      {"archive with a byte-order mark and a blank line",
       "\xEF\xBB\xBF\r\n" + testing::WebArchive(page, "quoted-printable"), text},
      {"archive with blanks before the colon, CR line ends",
       "Content-Type : text/html; charset=windows-1252\rContent-Transfer-Encoding: "
       "quoted-printable\r\r<meta charset=3D\"utf-8\">\r<p>Jos=E9</p>",
       "<meta charset=\"utf-8\">\n<p>Jos\xC3\xA9</p>\n"},
  };
  for (const auto& c : cases) {
    std::string read;
    std::string message = "stale";
    std::ostringstream warnings;
    ASSERT_TRUE(SavedPageText(c.bytes, "x.html", read, message, warnings)) << c.name;
    EXPECT_EQ(read, c.text) << c.name;
    // None of these forms may warn, not even UTF-16 without a mark, where the encoding has to be
    // worked out from the bytes.
    EXPECT_EQ(warnings.str(), "") << c.name;
  }
}

// The three calls share one page, one message and one warning stream. As the stream adds up what
// is written to it, the exact comparison at the end also shows that the two failed reads warned of
// nothing.
TEST(ReadSavedPage, NamesTheFileByItsPath) {
  testing::ScopedTempDir dir;
  const auto empty = dir.Write("empty.html", "");
  SavedPage page;
  std::string message;
  std::ostringstream warnings;
  EXPECT_FALSE(ReadSavedPage(empty, page, message, warnings));
  EXPECT_EQ(message, "\"" + empty.string() + "\" is empty." + kAdvice);

  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(ReadSavedPage(missing, page, message, warnings));
  // The reason is the system's own error text, and no advice follows it, since the trouble is the
  // path and not what was saved.
  EXPECT_EQ(message, "Unable to open file \"" + missing.string() + "\": No such file or directory");

  // The byte EB followed by "<" is not valid UTF-8, and the declared name is unknown, so it counts
  // as no declaration. Read as windows-1252, EB is the letter that UTF-8 writes as C3 AB.
  ASSERT_TRUE(ReadSavedPage(dir.Write("page.html", "<meta charset=\"x-unknown\"><p>Zo\xEB</p>"),
                            page, message, warnings));
  EXPECT_EQ(page.Text(), "<meta charset=\"x-unknown\"><p>Zo\xC3\xAB</p>\n");
  EXPECT_EQ(warnings.str(),
            "Warning: the page declares no character set and is not UTF-8; it is read as "
            "windows-1252.\n");
}

// A file that is its text already is read without a copy: every other form
// must still go through the decoding, and come out as SavedPageText's.
TEST(ReadSavedPage, ReadsAsSavedPageTextDoes) {
  const std::string table = "<table><tr><td>1</td></tr></table>";
  // The first page is already its own text, with LF line ends and one after the last line. The
  // second lacks that last line end and the third has CR LF, so their text differs from their
  // bytes. The last two, a lone address and blanks, are refused.
  const std::string cases[] = {
      "<html>\n" + table + "\n</html>\n",
      "<html>\n" + table + "\n</html>",
      "<html>\r\n" + table + "\r\n</html>\r\n",
      "\xEF\xBB\xBF<html>\n" + table + "\n",
      "<html>\n<p>Zo\xEB</p>" + table + "\n",
      "<meta charset=\"utf-8\"><p>Zo\xEB</p>" + table + "\n",
      "<meta charset=\"iso-8859-1\"><p>Zo\xEB</p>" + table + "\n",
      "<html>\n<p>A\0B</p>" + table + "\n",
      testing::Recode("<html>\n" + table + "\n", "UTF-16LE"),
      testing::WebArchive("<html>\n" + table + "\n", "quoted-printable"),
      "https://www.parkrun.org.uk/\n",
      " \n\n",
  };
  testing::ScopedTempDir dir;
  for (const std::string& bytes : cases) {
    const auto path = dir.Write("page.html", bytes);
    std::string text;
    std::string text_message;
    std::ostringstream text_warnings;
    // The path serves as the name here, because ReadSavedPage quotes the path it was given; with
    // another name the messages of refused files would differ.
    const bool text_read = SavedPageText(bytes, path.string(), text, text_message, text_warnings);
    SavedPage page;
    std::string message;
    std::ostringstream warnings;
    EXPECT_EQ(ReadSavedPage(path, page, message, warnings), text_read) << bytes;
    // Compared after a refusal too: Text() must then be empty, as SavedPageText leaves its output.
    EXPECT_EQ(page.Text(), text) << bytes;
    EXPECT_EQ(message, text_message) << bytes;
    EXPECT_EQ(warnings.str(), text_warnings.str()) << bytes;
  }
}

}  // namespace
}  // namespace quorvel
