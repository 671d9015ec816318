/*
 * Checks how the bytes of a page become UTF-8 text, from single steps up to the whole decision.
 * The lower tests cover decoding by byte-order mark, repairing broken UTF-8, telling UTF-16 by its
 * NULs, looking up labels, finding a page's own declaration and converting from a named charset.
 * The last test runs DecodePage, which has to weigh these sources against each other and warn when
 * it had to guess or replace bytes. Expected texts are written as byte escapes, so they do not
 * depend on the encoding of the source.
 */
#include "util/text_encoding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "test_support.h"

namespace quorvel {
namespace {

// Both warnings are compared to the letter, the final line feed included, so a change of wording
// has to be made here too.
constexpr char kReadAsWindows1252[] =
    "Warning: the page declares no character set and is not UTF-8; it is read as "
    "windows-1252.\n";
// EF BF BD is U+FFFD, the replacement character, in UTF-8.
constexpr char kNotUtf8[] =
    "Warning: the page holds bytes that are not UTF-8; they are shown as \"\xEF\xBF\xBD\".\n";

TEST(DecodeText, DropsByteOrderMarksAndConvertsUtf16) {
  EXPECT_EQ(DecodeText("\xEF\xBB\xBFhi"), "hi");
  // The length is passed because the text holds NULs, at the first of which a plain literal would
  // end. After the little-endian mark, 68 00 is "h" and E9 00 is U+00E9, which becomes C3 A9.
  EXPECT_EQ(DecodeText(std::string("\xFF\xFEh\0\xE9\0", 6)), "h\xC3\xA9");
  // The big-endian mark turns the pairs round: 00 68 is "h" and 20 19 is U+2019.
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0h\x20\x19", 6)), "h\xE2\x80\x99");
  // A surrogate pair, D83D and DE00, joins into the one character U+1F600 and gives four bytes,
  // not two characters of three.
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  // Half a surrogate pair and then half a code unit: each becomes a U+FFFD of its own, and the odd
  // last byte is not lost.
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x00\xD8h", 5)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // Without a mark the bytes are taken as UTF-8, where E9 followed by a blank is broken.
  EXPECT_EQ(DecodeText("plain \xE9 bytes"), "plain \xEF\xBF\xBD bytes");
}

// The Encoding standard's UTF-8 decoder: one U+FFFD for each maximal subpart.
TEST(RepairUtf8, ReplacesEachMaximalSubpart) {
  // Bytes that begin a valid character go together as one U+FFFD: F0 9F 98 before C3 gives one,
  // and C3 A9 survives. Bytes that cannot belong together are replaced one by one: 80 may not
  // follow E0, so E0 80 80 gives three.
  const struct {
    const char* name;
    std::string text;
    std::string repaired;
  } cases[] = {
      {"a lone Latin-1 byte", "Zo\xEB", "Zo\xEF\xBF\xBD"},
      {"a lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"a lead byte cut off by the end", "ab\xC3", "ab\xEF\xBF\xBD"},
      {"a three-byte character cut short", "\xE2\x82z", "\xEF\xBF\xBDz"},
      {"a four-byte character cut short, then one", "\xF0\x9F\x98\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
      {"an overlong form: two bytes that fit nothing", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong three-byte form", "\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"bytes that start nothing", "\xF5\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // RepairUtf8 changes its argument in place, so it works on a copy; it returns true when it had
    // to replace something.
    std::string text = c.text;
    EXPECT_TRUE(RepairUtf8(text)) << c.name;
    EXPECT_EQ(text, c.repaired) << c.name;
  }
  // Valid text at the edges of what is allowed: F4 8F BF BF is U+10FFFF, the last character, and
  // ED 9F BF and EE 80 80 are the neighbours of the surrogate range.
  for (std::string valid : {"", "Jos\xC3\xA9 \xE2\x80\x99 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
                            "\xED\x9F\xBF\xEE\x80\x80"}) {
    const std::string before = valid;
    EXPECT_FALSE(RepairUtf8(valid)) << before;
    EXPECT_EQ(valid, before);
  }
}

TEST(DecodeText, DropsNulCharacters) {
  // In UTF-16 only a whole unit of zero is a NUL character: in 68 00 00 00 69 00 the middle pair
  // goes, while the zero bytes beside "h" and "i" are part of their letters.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("</tr>\0<tr>", 10), "</tr><tr>"},
      {std::string("\0\0a\0", 4), "a"},
      {std::string("\xEF\xBB\xBF\0x", 5), "x"},
      {std::string("\xFF\xFEh\0\0\0i\0", 8), "hi"},
      {std::string("\0", 1), ""},
  };
  for (const auto& [bytes, text] : cases) {
    // The failure text shows the length because the bytes themselves hold NULs.
    EXPECT_EQ(DecodeText(bytes), text) << bytes.size();
  }
}

TEST(Utf16OrderByNuls, TellsUtf16MarkupFromOtherText) {
  const std::string markup = "<p class=\"name\">\xC5\x81ukasz \xE4\xB8\xAD\xE6\x96\x87</p>\n";
  // ASCII characters have a zero byte in UTF-16, after the letter in little-endian (3C 00 for "<")
  // and before it in big-endian (00 3C). The side on which most of them fall tells the order, so
  // one character such as U+4E00 must not tip it, and NULs alone, as many on either side, tell
  // nothing.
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

TEST(EncodingOfLabel, LooksLabelsUpAsTheEncodingStandardDoes) {
  // The result is the name of the encoding, not the label: "latin1" gives windows-1252. Case and
  // blanks around a label do not matter, blanks within it do. An unknown label gives an empty
  // name, and so does a mere piece of a known one, such as "66" from "866".
  const struct {
    const char* label;
    std::string_view encoding;
  } cases[] = {
      {"utf-8", "UTF-8"},
      {"unicode20utf8", "UTF-8"},
      {" \tLATIN1\r\n", "windows-1252"},
      {"us-ascii", "windows-1252"},
      {"iso-8859-9", "windows-1254"},
      {"tis-620", "windows-874"},
      {"866", "IBM866"},
      {"gb2312", "GBK"},
      {"sjis", "Shift_JIS"},
      {"ucs-2", "UTF-16LE"},
      {"unicodefffe", "UTF-16BE"},
      {"x-user-defined", "x-user-defined"},
      {"iso-2022-kr", "replacement"},
      // What browsers refuse, and what is only part of a label.
      {"utf-7", ""},
      {"utf-32", ""},
      {"utf 8", ""},
      {"tf-8", ""},
      {"66", ""},
      {"latin1 latin2", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodingOfLabel(c.label), c.encoding) << c.label;
  }
}

TEST(DeclaredEncoding, PrescansAsABrowserDoes) {
  // An empty result means that the page declares nothing usable, be it that no meta tag is found,
  // that it is cut off or that its label is refused. UTF-16 turns into UTF-8 because a tag that
  // could be read byte by byte cannot stand in a UTF-16 page. With 4096 blanks in front, the tag
  // begins just past the part that is searched. In the quoted-printable row the values start with
  // "3D", so neither the header name nor the label is recognised.
  const struct {
    const char* name;
    std::string page;
    std::string encoding;
  } cases[] = {
      {"charset attribute", "<head><meta charset=\"windows-1250\">", "windows-1250"},
      {"single quotes, upper case", "<HEAD><META CHARSET='ISO-8859-2'>", "ISO-8859-2"},
      {"no quotes, blanks, a Latin-1 name", "<meta charset = latin1 >", "windows-1252"},
      {"a slash before the attribute", "<meta/charset=koi8-r>", "KOI8-R"},
      {"content type",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">",
       "ISO-8859-2"},
      {"content type, http-equiv after content",
       "<meta content='text/html; charset=\"koi8-r\"' http-equiv=content-type>", "KOI8-R"},
      {"content without http-equiv is no declaration",
       "<meta name=\"x\" content=\"text/html; charset=koi8-r\"><meta charset=\"utf-8\">", "UTF-8"},
      {"the word charset without a value first",
       "<meta name=\"description\" content=\"on charset handling\">"
       "<meta charset=\"koi8-r\">",
       "KOI8-R"},
      {"an attribute counts once, the first time", "<meta charset=\"koi8-r\" charset=\"latin2\">",
       "KOI8-R"},
      {"in a comment", "<!-- <meta charset=\"windows-1250\"> --><meta charset=\"koi8-r\">",
       "KOI8-R"},
      {"after a comment closed at once", "<!--><meta charset=\"koi8-r\">", "KOI8-R"},
      {"in another tag's attribute",
       "<div title=\"<meta charset=windows-1250>\"><meta charset=\"koi8-r\">", "KOI8-R"},
      {"a script's charset is not the page's",
       "<script charset=\"windows-1252\" src=\"a.js\"></script>", ""},
      {"an XML declaration is no meta", "<?xml version=\"1.0\" encoding=\"koi8-r\"?>", ""},
      {"utf-7 is ignored, the next one counts", "<meta charset=\"utf-7\"><meta charset=\"koi8-r\">",
       "KOI8-R"},
      {"utf-32 is no encoding", "<meta charset=\"utf-32\">", ""},
      {"a replacement label is no declaration", "<meta charset=\"iso-2022-kr\">", ""},
      {"UTF-16 reads as UTF-8", "<meta charset=\"utf-16\">", "UTF-8"},
      {"x-user-defined reads as windows-1252", "<meta charset=\"x-user-defined\">", "windows-1252"},
      {"quoted-printable is no declaration",
       "<meta http-equiv=3D\"Content-Type\" content=3D\"text/html; charset=3Dkoi8-r\">"
       "<meta charset=3D\"koi8-r\">",
       ""},
      {"no declaration", "<html><head><title>x</title>", ""},
      {"after the first 4 KB", std::string(4096, ' ') + "<meta charset=\"windows-1252\">", ""},
      {"a tag cut by the end", "<meta charset=\"windows-1250", ""},
      {"a comment that does not end", "<!-- <meta charset=\"windows-1250\">", ""},
      {"no name characters", "<meta charset=\"<script>\">", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeclaredEncoding(c.page), c.encoding) << c.name;
  }
}

TEST(ConvertToUtf8, ReplacesWhatDoesNotConvertAndGoesOn) {
  // Only the byte that fails is replaced: in Shift_JIS 82 opens a two-byte character that a blank
  // cannot complete, so 82 becomes U+FFFD and the blank stays. The literal with \x81 is split
  // before "B" because the escape would otherwise take that letter as a further hex digit.
  const struct {
    const char* name;
    std::string bytes;
    const char* charset;
    std::string text;
  } cases[] = {
      {"Latin-2", "\xA3ukasz", "ISO-8859-2", "\xC5\x81ukasz"},
      {"windows-1252 quotes", "\x93O\x92NEILL\x94", "windows-1252",
       "\xE2\x80\x9CO\xE2\x80\x99NEILL\xE2\x80\x9D"},
      {"a byte windows-1252 leaves out",
       "A\x81"
       "B Jos\xE9",
       "windows-1252",
       "A\xEF\xBF\xBD"
       "B Jos\xC3\xA9"},
      {"an invalid sequence in the middle", "a\x82\x20z", "Shift_JIS", "a\xEF\xBF\xBD z"},
      {"a character cut off by the end", "ab\x82", "Shift_JIS", "ab\xEF\xBF\xBD"},
      // Three bytes out for every byte in: the room grows as it fills.
      {"more text than bytes", std::string(100000, '\x80'), "windows-1252",
       [] {
         std::string euros;
         // Byte 80 is the euro sign in windows-1252, three bytes in UTF-8, so 100000 bytes come
         // out as 300000.
         for (int i = 0; i < 100000; ++i) {
           euros += "\xE2\x82\xAC";
         }
         return euros;
       }()},
  };
  for (const auto& c : cases) {
    // The earlier content must be replaced, not added to.
    std::string text = "stale";
    ASSERT_TRUE(ConvertToUtf8(c.bytes, c.charset, text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  std::string text = "stale";
  EXPECT_FALSE(ConvertToUtf8("abc", "X-NO-SUCH-CHARSET", text));
  // An unknown charset clears the text as well, so a caller that goes on regardless has no stale
  // text in hand.
  EXPECT_EQ(text, "");
  // A name of iconv's own is no encoding's name.
  text = "stale";
  EXPECT_FALSE(ConvertToUtf8("abc", "CP1252", text));
  EXPECT_EQ(text, "");
}

TEST(DecodePage, FollowsTheMarkTheContainerTheNulsTheDeclarationThenTheBytes) {
  const std::string lukasz = "<p>\xC5\x81ukasz Jos\xC3\xA9</p>\n";
  // Has characters beyond ASCII next to plain markup, so its UTF-16 forms hold enough NULs to be
  // told without a mark.
  const struct {
    const char* name;
    std::string bytes;
    // Empty when the container names no charset. A label that is not known counts the same: with
    // "utf-7" here the page's own koi8-r is used, and E6 becomes D0 A4.
    std::string charset;  // the container's
    // The declaration stays in the text as it was, even where it names windows-1252 and the text
    // is UTF-8 by now.
    std::string text;
    // What happens to a stray byte depends on whether UTF-8 was stated. "Zo\xEB" with no usable
    // charset is read as windows-1252 and keeps its letter as C3 AB; with UTF-8 declared, marked
    // or given by the container, EB becomes U+FFFD. Each way has its own warning, given once for a
    // page however many bytes were replaced.
    std::string warning;
  } cases[] = {
      {"declared UTF-8 changes nothing", "<meta charset=\"utf-8\">Jos\xC3\xA9", "",
       "<meta charset=\"utf-8\">Jos\xC3\xA9", ""},
      {"no declaration: UTF-8 as it is", "<p>Jos\xC3\xA9", "", "<p>Jos\xC3\xA9", ""},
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
      {"a container's UTF-16", testing::Recode(lukasz, "UTF-16LE"), "utf-16", lukasz, ""},
      {"a container's x-user-defined", "Jos\xE9", "x-user-defined", "Jos\xC3\xA9", ""},
      {"a container's unknown label counts as none", "<meta charset=\"koi8-r\">\xE6", "utf-7",
       "<meta charset=\"koi8-r\">\xD0\xA4", ""},
      {"a container's label that is no name", "Jos\xC3\xA9", "utf-8\x1B[31m", "Jos\xC3\xA9", ""},
      {"a page cannot declare UTF-16", "<meta charset=\"utf-16\">Jos\xC3\xA9", "",
       "<meta charset=\"utf-16\">Jos\xC3\xA9", ""},
      {"UTF-16 LE without a mark", testing::Recode(lukasz, "UTF-16LE"), "", lukasz, ""},
      {"UTF-16 BE without a mark", testing::Recode(lukasz, "UTF-16BE"), "", lukasz, ""},
      {"NULs are dropped after a conversion",
       std::string("<meta charset=\"windows-1252\">a\0\xE9", 32), "",
       "<meta charset=\"windows-1252\">a\xC3\xA9", ""},
      {"a declaration in a comment counts as none", "<!-- <meta charset=\"koi8-r\"> -->Jos\xC3\xA9",
       "", "<!-- <meta charset=\"koi8-r\"> -->Jos\xC3\xA9", ""},
      {"utf-7 counts as none", "<meta charset=\"utf-7\">Jos\xC3\xA9", "",
       "<meta charset=\"utf-7\">Jos\xC3\xA9", ""},
      // Without a (known) charset, bytes that are not UTF-8 are windows-1252.
      {"undeclared Latin-1", "<p>Zo\xEB O\x92NEILL", "", "<p>Zo\xC3\xAB O\xE2\x80\x99NEILL",
       kReadAsWindows1252},
      {"utf-32 counts as none", "<meta charset=\"utf-32\">Zo\xEB", "",
       "<meta charset=\"utf-32\">Zo\xC3\xAB", kReadAsWindows1252},
      {"a replacement label counts as none", "<meta charset=\"hz-gb-2312\">Zo\xEB", "",
       "<meta charset=\"hz-gb-2312\">Zo\xC3\xAB", kReadAsWindows1252},
      // Where UTF-8 is declared or told by a mark, what is not UTF-8 is U+FFFD.
      {"declared UTF-8 with a Latin-1 byte", "<meta charset=\"utf-8\">Zo\xEB", "",
       "<meta charset=\"utf-8\">Zo\xEF\xBF\xBD", kNotUtf8},
      {"a UTF-8 mark with bytes that are not UTF-8", "\xEF\xBB\xBFZo\xEB \xC3\xC3\xA9", "",
       "Zo\xEF\xBF\xBD \xEF\xBF\xBD\xC3\xA9", kNotUtf8},
      {"a container's UTF-8", "Zo\xEB", "UTF-8", "Zo\xEF\xBF\xBD", kNotUtf8},
  };
  for (const auto& c : cases) {
    // A new stream for each case, so an empty expectation proves that this page was decoded
    // without a warning.
    std::ostringstream warnings;
    EXPECT_EQ(DecodePage(c.bytes, c.charset, warnings), c.text) << c.name;
    EXPECT_EQ(warnings.str(), c.warning) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
