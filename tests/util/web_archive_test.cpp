/*
 * Checks the quoted-printable and Base64 decoders, the test that tells a saved web archive from a
 * plain page, and the reader that takes the page's HTML and charset out of a MIME message. Each
 * test runs a table of short or generated inputs through one function and names the failing row.
 * The HTML is expected in the part's own bytes, with the charset name reported beside it and no
 * conversion, so callers still have to apply that charset.
 */
#include "util/web_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_support.h"

namespace quorvel {
namespace {

// The accented letter is two UTF-8 bytes and "=" is the escape character of quoted-printable, so
// both must be written as codes there and a missed decoding step shows.
constexpr char kPage[] =
    "<html><body><h1>Riverside parkrun</h1><p>Jos\xC3\xA9 = 1</p></body></html>";

// A multipart message with the boundary "b" and the given parts after its
// headers; `type` is the message's Content-Type.
std::string Message(const std::string& type, const std::string& parts) {
  // The empty line ends the message's headers. `parts` brings its own delimiters and line ends, so
  // a test can leave out the closing delimiter or use LF alone.
  return "MIME-Version: 1.0\r\nContent-Type: " + type + "\r\n\r\n" + parts;
}

TEST(DecodeQuotedPrintable, DecodesCodesAndSoftBreaksAndKeepsTheRest) {
  // Blanks between "=" and the line end still make a soft break, and so does a "=" that ends the
  // text. A "=" that starts no full code is kept: "cut =4" comes back whole.
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"a=3Db", "a=b"},
      {"Jos=C3=A9", "Jos\xC3\xA9"},
      {"Jos=c3=a9", "Jos\xC3\xA9"},
      {"soft=\r\nbreak", "softbreak"},
      {"soft=\nbreak", "softbreak"},
      {"soft=  \r\nbreak", "softbreak"},
      {"hard\r\nbreak", "hard\r\nbreak"},
      {"at the end=", "at the end"},
      {"not a code =ZZ", "not a code =ZZ"},
      {"cut =4", "cut =4"},
      {"= alone", "= alone"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeQuotedPrintable(c.text), c.bytes) << c.text;
  }
}

TEST(DecodeBase64, SkipsWhatIsNotOfTheAlphabet) {
  // "Hello" splits into SGVs for "Hel" and bG8= for "lo". The final "=" may be missing, and line
  // breaks, blanks and signs between the letters must not shift these groups of four.
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"SGVsbG8=", "Hello"},   {"SGVs\r\nbG8=\r\n", "Hello"}, {"SGVsbG8", "Hello"},
      {"S G!V*sbG8", "Hello"}, {"Sm9zw6k=", "Jos\xC3\xA9"},   {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
  }
}

TEST(IsWebArchive, TakesMimeMessagesOfAPageOnly) {
  // Blank lines or a byte-order mark may come before an archive or a page alike, so the headers
  // after them decide. The headers must also be ended by an empty line, which is why the row cut
  // off after multipart/related is refused. The mark before "Content-Type" is a literal of its
  // own, since the C would otherwise be read as one more hex digit of \xBF.
  const struct {
    const char* name;
    std::string bytes;
    bool archive;
  } cases[] = {
      {"as a browser saves it", testing::WebArchive(kPage, "quoted-printable"), true},
      {"one text/html part", "Content-Type: text/html; charset=utf-8\n\n<html>", true},
      {"a folded content type", "Content-Type:\r\n multipart/related; boundary=b\r\n\r\n", true},
      {"a byte-order mark first",
       "\xEF\xBB\xBF"
       "Content-Type: text/html\r\n\r\n<html>",
       true},
      {"blank lines first", "\r\n \r\nContent-Type: text/html\r\n\r\n<html>", true},
      {"blanks before the colon", "MIME-Version : 1.0\nContent-Type\t: text/html\n\n<html>", true},
      {"CR line ends", "MIME-Version: 1.0\rContent-Type: text/html\r\r<html>", true},
      {"a page after blank lines", "\n\n<!DOCTYPE html>\n<html>", false},
      {"a page after a byte-order mark", "\xEF\xBB\xBF<html>\n\n", false},
      {"blank lines only", "\r\n\r\n  \r\n", false},
      {"a page", "<!DOCTYPE html>\n<html lang=\"en\">", false},
      {"a page that starts with a colon", "<html xmlns:o=\"urn:x\">\n\n", false},
      {"headers without a content type", "Subject: results\r\n\r\n<html>", false},
      {"a picture", "Content-Type: image/png\r\n\r\n\x89PNG", false},
      {"headers that never end", "MIME-Version: 1.0\r\nContent-Type: multipart/related", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebArchive(c.bytes), c.archive) << c.name;
  }
}

TEST(ReadWebArchivePage, DecodesTheFirstPagePart) {
  const std::string css_part = "--b\r\nContent-Type: text/css\r\n\r\np { }\r\n";
  // The code =E9 becomes the single byte E9 and stays that way in the expected HTML, as the page
  // is not converted from iso-8859-1.
  const std::string page_part =
      "--b\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>Jos=E9</p>\r\n";
  // The line break before a delimiter belongs to the delimiter, so these pages end without one;
  // the message cut short has no delimiter after the page and keeps its CR LF. The quoted boundary
  // "in;ner" holds a semicolon that must not end the parameter. In the last row " --b", "-b" and
  // "--c" all stay in the page, as none of them is a line that begins with "--b".
  const struct {
    const char* name;
    std::string bytes;
    std::string html;
    std::string charset;
  } cases[] = {
      {"quoted-printable", testing::WebArchive(kPage, "quoted-printable"), kPage, ""},
      {"base64 with a charset", testing::WebArchive(kPage, "base64", "utf-8"), kPage, "utf-8"},
      {"the page after a style sheet",
       Message("multipart/related; boundary=b", css_part + page_part + "--b--\r\n"),
       "<p>Jos\xE9</p>", "iso-8859-1"},
      {"two pages: the first",
       Message("multipart/related; boundary=b",
               "--b\r\nContent-Type: text/html\r\n\r\n<p>one</p>\r\n" + page_part + "--b--"),
       "<p>one</p>", ""},
      {"line feeds only",
       Message("multipart/related; boundary=\"b\"",
               "preamble\n--b\nContent-Type: text/html\n\n<p>a</p>\n<p>b</p>\n--b--\n"),
       "<p>a</p>\n<p>b</p>", ""},
      {"cut short", Message("multipart/related; boundary=b", css_part + page_part),
       "<p>Jos\xE9</p>\r\n", "iso-8859-1"},
      {"a multipart inside",
       Message("multipart/related; boundary=b",
               css_part + "--b\r\nContent-Type: multipart/alternative; boundary=\"in;ner\"\r\n\r\n"
                          "--in;ner\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
                          "--in;ner\r\nContent-Type: text/html\r\n\r\n<p>inner</p>\r\n"
                          "--in;ner--\r\n--b--\r\n"),
       "<p>inner</p>", ""},
      {"one text/html message",
       "Content-Type: text/html; charset=windows-1252\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nPHA+Sm9z6TwvcD4=\r\n",
       "<p>Jos\xE9</p>", "windows-1252"},
      {"an empty page",
       Message("multipart/related; boundary=b", "--b\r\nContent-Type: text/html\r\n\r\n\r\n--b--"),
       "", ""},
      {"a lookalike of the boundary is no delimiter",
       Message("multipart/related; boundary=b",
               "--b\r\nContent-Type: text/html\r\n\r\n<p>a</p>\r\n --b\r\n-b\r\n--c\r\n--b--"),
       "<p>a</p>\r\n --b\r\n-b\r\n--c", ""},
  };
  for (const auto& c : cases) {
    std::string html = "stale";
    std::string charset = "stale";
    ASSERT_TRUE(ReadWebArchivePage(c.bytes, html, charset)) << c.name;
    EXPECT_EQ(html, c.html) << c.name;
    EXPECT_EQ(charset, c.charset) << c.name;
  }
}

// Archives as other programs than browsers write them.
TEST(ReadWebArchivePage, ReadsEveryFraming) {
  // The style sheet comes first, so the page is found only if the delimiter between the two parts
  // is recognised in each framing.
  const std::string parts =
      "--b\r\nContent-Type: text/css\r\n\r\np { }\r\n"
      "--b\r\nContent-Type: text/html; charset=koi8-r\r\n\r\n<p>a</p>\r\n--b--\r\n";
  const std::string archive = Message("multipart/related; boundary=b", parts);
  // Without its LFs the archive has CR as its only line end. The LF row differs: Message still
  // writes CR LF in the outer headers, so that archive mixes two kinds.
  std::string cr_only = archive;
  cr_only.erase(std::remove(cr_only.begin(), cr_only.end(), '\n'), cr_only.end());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF", archive},
      {"a byte-order mark", "\xEF\xBB\xBF" + archive},
      {"blank lines before the headers", "\r\n  \r\n\r\n" + archive},
      {"blanks around the colon",
       "MIME-Version : 1.0\r\nContent-Type\t :multipart/related; boundary=b\r\n\r\n" + parts},
      {"CR alone", cr_only},
      {"LF alone", Message("multipart/related; boundary=b",
                           "--b\nContent-Type: text/css\n\np { }\n"
                           "--b\nContent-Type: text/html; charset=koi8-r\n\n<p>a</p>\n--b--\n")},
  };
  for (const auto& c : cases) {
    std::string html;
    std::string charset;
    ASSERT_TRUE(ReadWebArchivePage(c.bytes, html, charset)) << c.name;
    EXPECT_EQ(html, "<p>a</p>") << c.name;
    EXPECT_EQ(charset, "koi8-r") << c.name;
  }
}

TEST(ReadWebArchivePage, TakesTheRootPartThatStartNames) {
  // The root page is last, so a reader that ignored `start` would return "first". `start` is only
  // a preference: if it names a style sheet or no part at all, the first page is taken.
  const std::string parts =
      "--b\r\nContent-Type: text/html\r\nContent-ID: <first@x>\r\n\r\n<p>first</p>\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-ID: <style@x>\r\n\r\np { }\r\n"
      "--b\r\nContent-Type: text/html\r\nContent-ID: <root@x>\r\n\r\n<p>root</p>\r\n--b--\r\n";
  const struct {
    const char* name;
    std::string start;
    std::string html;
  } cases[] = {
      {"with angle brackets", "start=\"<root@x>\"", "<p>root</p>"},
      {"without them", "start=root@x", "<p>root</p>"},
      {"no start: the first page", "", "<p>first</p>"},
      {"a part that is no page: the first page", "start=\"<style@x>\"", "<p>first</p>"},
      {"a part that is not there: the first page", "start=\"<gone@x>\"", "<p>first</p>"},
  };
  for (const auto& c : cases) {
    std::string html;
    std::string charset;
    // With an empty `start` the header ends in "; ", so that row also covers a separator with no
    // parameter after it.
    ASSERT_TRUE(ReadWebArchivePage(
        Message("multipart/related; type=\"text/html\"; boundary=b; " + c.start, parts), html,
        charset))
        << c.name;
    EXPECT_EQ(html, c.html) << c.name;
  }
}

TEST(ReadWebArchivePage, FailsWithoutAPagePart) {
  // Each level of multipart nesting; the page sits five levels down.
  std::string nested = "Content-Type: text/html\r\n\r\n<p>deep</p>\r\n";
  // Wraps from the inside out: level 5 goes round the page and level 1 ends up outermost. `nested`
  // always begins with its own Content-Type, so it can serve as a part or as the whole message.
  // Each level has its own boundary, or an inner delimiter would end the outer part.
  for (int level = 5; level >= 1; --level) {
    const std::string boundary = "b" + std::to_string(level);
    nested = "Content-Type: multipart/related; boundary=" + boundary + "\r\n\r\n--" + boundary +
             "\r\n" + nested + "\r\n--" + boundary + "--\r\n";
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"pictures only", Message("multipart/related; boundary=b",
                                "--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n")},
      {"no boundary", Message("multipart/related", "--b\r\nContent-Type: text/html\r\n\r\nx")},
      {"parts without headers",
       Message("multipart/related; boundary=b", "--b\r\n<html>\r\n--b--\r\n")},
      {"the page nested too deep", nested},
      {"not an archive", "<html></html>"},
  };
  for (const auto& c : cases) {
    std::string html = "stale";
    std::string charset = "stale";
    EXPECT_FALSE(ReadWebArchivePage(c.bytes, html, charset)) << c.name;
    // Both outputs must be cleared on failure, so that a caller cannot take up the page of an
    // earlier read.
    EXPECT_EQ(html, "") << c.name;
    EXPECT_EQ(charset, "") << c.name;
  }
}

// An archive is outside input: one built to make the reader work hard still
// takes one pass per nesting level (CTest's timeout guards the time).
TEST(ReadWebArchivePage, HostileArchivesEnd) {
  const std::size_t kLarge = 20 << 20;
  // The delimiter is 72 hyphens and each filler line has 71, so a search that started afresh at
  // each hyphen would repeat nearly the whole comparison every time.
  const std::string boundary(70, '-');
  std::string near_delimiters;
  while (near_delimiters.size() < kLarge) {
    near_delimiters += "--" + boundary.substr(1) + "\r\n";
  }
  std::string empty_parts;
  while (empty_parts.size() < kLarge) {
    // Each part takes seven bytes, so 20 MiB holds just under three million of them.
    empty_parts += "--b\r\n\r\n";
  }
  std::string long_header = "--b\r\nContent-Type: text/css";
  // One header of 20 MiB with nothing between its separators: rescanning the rest at each
  // semicolon would take quadratic time.
  long_header.append(kLarge, ';');
  const struct {
    const char* name;
    std::string bytes;
    bool found;
  } cases[] = {
      {"lines one character short of the delimiter",
       Message("multipart/related; boundary=\"" + boundary + "\"", near_delimiters), false},
      {"a million empty parts", Message("multipart/related; boundary=b", empty_parts), false},
      {"a header of parameter separators",
       Message("multipart/related; boundary=b", long_header + "\r\n\r\n--b--"), false},
  };
  for (const auto& c : cases) {
    std::string html;
    std::string charset;
    // No row holds a page, so the reader cannot stop early at a match.
    EXPECT_EQ(ReadWebArchivePage(c.bytes, html, charset), c.found) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
