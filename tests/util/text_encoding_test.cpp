#include "util/text_encoding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace quorvel {
namespace {

constexpr char kWarning[] = "Warning: unknown character set \"";
constexpr char kWarningEnd[] = "\"; the page is read as UTF-8.\n";

TEST(DecodeText, DropsByteOrderMarksAndConvertsUtf16) {
  EXPECT_EQ(DecodeText("\xEF\xBB\xBFhi"), "hi");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFEh\0\xE9\0", 6)), "h\xC3\xA9");
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0h\x20\x19", 6)), "h\xE2\x80\x99");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x00\xD8h", 5)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(DecodeText("plain \xE9 bytes"), "plain \xE9 bytes");
}

TEST(DecodeText, DropsNulCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("</tr>\0<tr>", 10), "</tr><tr>"},
      {std::string("\0\0a\0", 4), "a"},
      {std::string("\xEF\xBB\xBF\0x", 5), "x"},
      {std::string("\xFF\xFEh\0\0\0i\0", 8), "hi"},
      {std::string("\0", 1), ""},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(DecodeText(bytes), text) << bytes.size();
  }
}

TEST(Utf16OrderByNuls, TellsUtf16MarkupFromOtherText) {
  const std::string markup = "<p class=\"name\">\xC5\x81ukasz \xE4\xB8\xAD\xE6\x96\x87</p>\n";
  const struct {
    const char* name;
    std::string bytes;
    Utf16Order order;
  } cases[] = {
      {"little-endian markup", testing::Recode(markup, "UTF-16LE"), Utf16Order::kLittleEndian},
      {"big-endian markup", testing::Recode(markup, "UTF-16BE"), Utf16Order::kBigEndian},
      // U+4E00 is 00 4E: a NUL on the other side.
      {"mostly Chinese, little-endian",
       testing::Recode("<p>\xE4\xB8\x80\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87</p>",
                       "UTF-16LE"),
       Utf16Order::kLittleEndian},
      {"UTF-8", markup, Utf16Order::kNone},
      {"UTF-8 with a few NULs", std::string("<tr>\0<td>1</td>\0</tr>", 22), Utf16Order::kNone},
      {"NULs only", std::string(64, '\0'), Utf16Order::kNone},
      {"empty", "", Utf16Order::kNone},
      {"one byte", "<", Utf16Order::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16OrderByNuls(c.bytes), c.order) << c.name;
  }
}

TEST(DeclaredCharset, ReadsBothMetaFormsInTheFirstFourKilobytes) {
  const struct {
    const char* name;
    std::string page;
    std::string charset;
  } cases[] = {
      {"charset attribute", "<head><meta charset=\"windows-1252\">", "windows-1252"},
      {"single quotes, upper case", "<HEAD><META CHARSET='ISO-8859-1'>", "iso-8859-1"},
      {"no quotes, blanks", "<meta charset = latin1 >", "latin1"},
      {"content type",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">",
       "iso-8859-2"},
      {"the word charset without a value first",
       "<meta name=\"description\" content=\"on charset handling\">"
       "<meta charset=\"koi8-r\">",
       "koi8-r"},
      {"a script's charset is not the page's",
       "<script charset=\"windows-1252\" src=\"a.js\"></script>", ""},
      {"no declaration", "<html><head><title>x</title>", ""},
      {"after the first 4 KB", std::string(4096, ' ') + "<meta charset=\"windows-1252\">", ""},
      {"a tag cut by the end", "<meta charset=\"windows-1250", "windows-1250"},
      {"no name characters", "<meta charset=\"<script>\">", ""},
      {"a name too long to be one", "<meta charset=\"" + std::string(41, 'a') + "\">", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeclaredCharset(c.page), c.charset) << c.name;
  }
}

TEST(ConvertToUtf8, ReplacesWhatDoesNotConvertAndGoesOn) {
  const struct {
    const char* name;
    std::string bytes;
    const char* charset;
    std::string text;
  } cases[] = {
      {"Latin-2", "\xA3ukasz", "ISO-8859-2", "\xC5\x81ukasz"},
      {"windows-1252 quotes", "\x93O\x92NEILL\x94", "CP1252",
       "\xE2\x80\x9CO\xE2\x80\x99NEILL\xE2\x80\x9D"},
      {"a byte windows-1252 leaves out",
       "A\x81"
       "B Jos\xE9",
       "CP1252",
       "A\xEF\xBF\xBD"
       "B Jos\xC3\xA9"},
      {"an invalid sequence in the middle", "a\x82\x20z", "SHIFT_JIS", "a\xEF\xBF\xBD z"},
      {"a character cut off by the end", "ab\x82", "SHIFT_JIS", "ab\xEF\xBF\xBD"},
      // Three bytes out for every byte in: the room grows as it fills.
      {"more text than bytes", std::string(100000, '\x80'), "CP1252",
       [] {
         std::string euros;
         for (int i = 0; i < 100000; ++i) {
           euros += "\xE2\x82\xAC";
         }
         return euros;
       }()},
  };
  for (const auto& c : cases) {
    std::string text = "stale";
    ASSERT_TRUE(ConvertToUtf8(c.bytes, c.charset, text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  std::string text = "stale";
  EXPECT_FALSE(ConvertToUtf8("abc", "X-NO-SUCH-CHARSET", text));
  EXPECT_EQ(text, "");
}

TEST(DecodePage, FollowsTheMarkTheContainerTheNulsTheDeclarationThenUtf8) {
  const std::string lukasz = "<p>\xC5\x81ukasz Jos\xC3\xA9</p>\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string charset;  // the container's
    std::string text;
    std::string warning;
  } cases[] = {
      {"declared UTF-8 changes nothing", "<meta charset=\"utf-8\">Jos\xC3\xA9 \xE9", "",
       "<meta charset=\"utf-8\">Jos\xC3\xA9 \xE9", ""},
      {"no declaration: UTF-8 as it is", "<p>Jos\xC3\xA9 \xE9", "", "<p>Jos\xC3\xA9 \xE9", ""},
      {"charset attribute", "<meta charset=\"windows-1252\">Jos\xE9 O\x92NEILL", "",
       "<meta charset=\"windows-1252\">Jos\xC3\xA9 O\xE2\x80\x99NEILL", ""},
      {"content type: Latin-1 reads as windows-1252",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
       "Jos\xE9 O\x92NEILL",
       "",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
       "Jos\xC3\xA9 O\xE2\x80\x99NEILL",
       ""},
      {"Latin-2", "<meta charset=iso-8859-2>\xA3ukasz", "",
       "<meta charset=iso-8859-2>\xC5\x81ukasz", ""},
      {"a byte-order mark outranks the declaration",
       "\xEF\xBB\xBF<meta charset=\"windows-1252\">Jos\xC3\xA9", "",
       "<meta charset=\"windows-1252\">Jos\xC3\xA9", ""},
      {"the container outranks the page", "<meta charset=\"utf-8\">Jos\xE9", "iso-8859-1",
       "<meta charset=\"utf-8\">Jos\xC3\xA9", ""},
      {"a page cannot declare UTF-16", "<meta charset=\"utf-16\">Jos\xC3\xA9", "",
       "<meta charset=\"utf-16\">Jos\xC3\xA9", ""},
      {"UTF-16 LE without a mark", testing::Recode(lukasz, "UTF-16LE"), "", lukasz, ""},
      {"UTF-16 BE without a mark", testing::Recode(lukasz, "UTF-16BE"), "", lukasz, ""},
      {"NULs are dropped after a conversion",
       std::string("<meta charset=\"windows-1252\">a\0\xE9", 32), "",
       "<meta charset=\"windows-1252\">a\xC3\xA9", ""},
      {"an unknown charset reads as UTF-8", "<meta charset=\"x-klingon\">Jos\xC3\xA9", "",
       "<meta charset=\"x-klingon\">Jos\xC3\xA9",
       std::string(kWarning) + "x-klingon" + kWarningEnd},
      {"a container charset that is no name", "Jos\xC3\xA9", "utf-8\x1B[31m", "Jos\xC3\xA9",
       std::string(kWarning) + "utf-8??31m" + kWarningEnd},
  };
  for (const auto& c : cases) {
    std::ostringstream warnings;
    EXPECT_EQ(DecodePage(c.bytes, c.charset, warnings), c.text) << c.name;
    EXPECT_EQ(warnings.str(), c.warning) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
