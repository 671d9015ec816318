/*
 * Checks the functions that tell a wrong input from a results page by its path, its file type, its
 * first bytes or its text. Apart from KindOfBinaryFile, which names a kind such as "a GIF image",
 * the checks return the end of a sentence, such as "is a folder, not a web page.", and
 * WrongFileMessage puts the quoted name before it and the advice after it. An empty result means
 * that the check found nothing wrong.
 */
#include "extract/wrong_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace quorvel {
namespace {

TEST(WrongFileMessage, QuotesTheNameThenSaysWhatToSave) {
  EXPECT_EQ(WrongFileMessage("/tmp/x.html", kIsEmpty),
            "\"/tmp/x.html\" is empty. Open your event's latest results page in the browser "
            "and save it as \"Web page, HTML only\".");
}

TEST(WrongPath, NamesWebAddressesInAnyCase) {
  const struct {
    const char* path;
    const char* what;
  } cases[] = {
      {"https://www.parkrun.org.uk/riverside/results/", "is a web address, not a saved page."},
      {"HTTP://example.org", "is a web address, not a saved page."},
      {"ftp://example.org", ""},
      {"results/https://x", ""},
      {"https:", ""},
      {"missing.html", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrongPath(c.path), c.what) << c.path;
  }
}

TEST(WrongFileType, NamesEveryTypeButARegularFile) {
  const struct {
    // Holds permission bits as well, as a mode from stat does, so the type has to be picked out of
    // it before it is compared.
    mode_t mode;
    const char* what;
  } cases[] = {
      {S_IFDIR | 0755, "is a folder, not a web page."},
      {S_IFIFO | 0600, "is a named pipe, not a web page."},
      {S_IFSOCK | 0600, "is a socket, not a web page."},
      {S_IFCHR | 0666, "is a device, not a web page."},
      {S_IFBLK | 0660, "is a device, not a web page."},
      {S_IFREG | 0644, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrongFileType(c.mode), c.what) << c.what;
  }
}

TEST(WrongArchivePageText, NamesAnEmptyPageInAnArchive) {
  const struct {
    const char* text;
    std::string_view page_what;
    // Differs from the answer for a plain page only when the text is empty or blank: the message
    // then names the archive, since the file itself is not empty. A lone web address gets the same
    // answer in both.
    std::string_view archive_what;
  } cases[] = {
      {"", kIsEmpty, kIsWebArchiveWithEmptyPage},
      {" \r\n\t", kIsEmpty, kIsWebArchiveWithEmptyPage},
      {"https://www.parkrun.org.uk/", kHoldsWebAddress, kHoldsWebAddress},
      {"<html>", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrongPageText(c.text), c.page_what) << c.text;
    EXPECT_EQ(WrongArchivePageText(c.text), c.archive_what) << c.text;
  }
}

// A row counts when "<tr" is followed by whitespace or ">", in any case. So "<tr\n>" is one, while
// "<track", "<trim" and a "<tr" at the end of the page are not.
TEST(WrongResultsPage, NamesAPageWithNeitherHeadingNorTableRow) {
  constexpr char kNoResultsPage[] =
      "is not a results page: it has no results table and no event heading.";
  const struct {
    const char* page;
    const char* what;
  } cases[] = {
      {"<table><tr><td>1</td></tr></table>", ""},
      {"<TABLE>\n<TR class=\"Results-table-row\">", ""},
      {"<tr\n>", ""},
      {"<track src=x><trim>", kNoResultsPage},
      {"<p>no table</p>", kNoResultsPage},
      {"<tr", kNoResultsPage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrongResultsPage(c.page, /*has_event_heading=*/false), c.what) << c.page;
    // An event heading alone is enough, even on a page without a row.
    EXPECT_EQ(WrongResultsPage(c.page, /*has_event_heading=*/true), "") << c.page;
  }
}

TEST(KindOfBinaryFile, TellsFilesByTheirFirstBytes) {
  const struct {
    // Some kinds need more than the first few bytes. RIFF files are told apart by bytes 8 to 11,
    // "ftyp" files by the four letters after that word, and a tar archive by "ustar" at offset
    // 257. "BZh" alone is not enough, as ordinary text may start with it. The literals are split
    // after \x18 and \x7F because the "f" or "E" that follows would be read as another hex digit.
    std::string bytes;
    std::string kind;
  } cases[] = {
      {"GIF89a\x01\0", "a GIF image"},
      {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "a WebP image"},
      {std::string("RIFF\0\0\0\0WAVEfmt ", 16), "a sound or video file"},
      {std::string("\0\0\0\x18"
                   "ftypheic",
                   12),
       "a HEIC image"},
      {std::string("\0\0\0\x18"
                   "ftypisom",
                   12),
       "a video"},
      {std::string("BZh91AY&SY", 10), "a bzip2 archive"},
      {"BZh is how it starts", ""},
      {std::string(257, ' ') + "ustar", "a tar archive"},
      {"\x7F"
       "ELF\x02\x01",
       "a program"},
      {"<!DOCTYPE html>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfBinaryFile(c.bytes), c.kind) << c.bytes;
  }
}

}  // namespace
}  // namespace quorvel
