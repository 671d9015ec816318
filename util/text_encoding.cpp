#include "util/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/strings.h"

namespace quorvel {
namespace {

// How far into a page its charset declaration and its UTF-16 pattern are
// looked for; a browser's prescan looks as far.
constexpr std::size_t kPrescanSize = 4096;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kUtf16Le = "UTF-16LE";
constexpr std::string_view kUtf16Be = "UTF-16BE";
constexpr std::string_view kWindows1252 = "windows-1252";
constexpr std::string_view kUserDefined = "x-user-defined";
constexpr std::string_view kReplacementEncoding = "replacement";

// An encoding of the Encoding standard: its name and its labels, each
// followed by one space.
struct WebEncoding {
  std::string_view name;
  std::string_view labels;
};

// The Encoding standard's table of encodings and their labels.
constexpr WebEncoding kWebEncodings[] = {
    {kUtf8, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8 "},
    {"IBM866", "866 cp866 csibm866 ibm866 "},
    {"ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 "
     "latin2 "},
    {"ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 "
     "latin3 "},
    {"ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 "
     "latin4 "},
    {"ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988 "},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 "
     "iso-8859-6-e iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987 "},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek "},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 "
     "iso88598 iso_8859-8 iso_8859-8:1988 visual "},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical "},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6 "},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913 "},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914 "},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9 "},
    {"ISO-8859-16", "iso-8859-16 "},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r "},
    {"KOI8-U", "koi8-ru koi8-u "},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman "},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874 "},
    {"windows-1250", "cp1250 windows-1250 x-cp1250 "},
    {"windows-1251", "cp1251 windows-1251 x-cp1251 "},
    {kWindows1252,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 "},
    {"windows-1253", "cp1253 windows-1253 x-cp1253 "},
    {"windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 "
     "l5 latin5 windows-1254 x-cp1254 "},
    {"windows-1255", "cp1255 windows-1255 x-cp1255 "},
    {"windows-1256", "cp1256 windows-1256 x-cp1256 "},
    {"windows-1257", "cp1257 windows-1257 x-cp1257 "},
    {"windows-1258", "cp1258 windows-1258 x-cp1258 "},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian "},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk "},
    {"gb18030", "gb18030 "},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5 "},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp "},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp "},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis "},
    {"EUC-KR",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949 "},
    {kReplacementEncoding,
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement "},
    {kUtf16Be, "unicodefffe utf-16be "},
    {kUtf16Le, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le "},
    {kUserDefined, "x-user-defined "},
};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// ASCII whitespace, as the HTML and Encoding standards count it.
bool IsAsciiWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// EncodingOfLabel for a label that a page or its container declares: the
// "replacement" encoding, which decodes nothing, is no declaration, and
// x-user-defined reads as windows-1252.
std::string_view DeclaredByLabel(std::string_view label) {
  const std::string_view encoding = EncodingOfLabel(label);
  if (encoding == kReplacementEncoding) {
    return {};
  }
  return encoding == kUserDefined ? kWindows1252 : encoding;
}

// The length of the UTF-8 character at `at` of `text`, or, when none starts
// there, the length of its maximal subpart as a negative number: the lead
// byte and the continuation bytes that fit it (at least one byte).
int Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return 1;
  }
  int needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    lower = lead == 0xE0 ? 0xA0 : 0x80;
    upper = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    lower = lead == 0xF0 ? 0x90 : 0x80;
    upper = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return -1;
  }
  int length = 1;
  for (; length <= needed; ++length) {
    if (at + length >= text.size() || byte(at + length) < lower || byte(at + length) > upper) {
      return -length;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return length;
}

// The length of the longest prefix of `text` that is UTF-8.
std::size_t Utf8PrefixLength(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // A page is mostly ASCII: 32 or eight bytes with no high bit pass at once.
    std::uint64_t block[4];
    if (text.size() - at >= sizeof block) {
      std::memcpy(block, text.data() + at, sizeof block);
      if (((block[0] | block[1] | block[2] | block[3]) & 0x8080808080808080U) == 0) {
        at += sizeof block;
        continue;
      }
    }
    std::uint64_t eight = 0;
    if (text.size() - at >= sizeof eight) {
      std::memcpy(&eight, text.data() + at, sizeof eight);
      if ((eight & 0x8080808080808080U) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const int length = Utf8Length(text, at);
    if (length < 0) {
      return at;
    }
    at += static_cast<std::size_t>(length);
  }
  return at;
}

// RepairUtf8 of `text`, whose first `at` bytes are known to be UTF-8.
bool RepairUtf8After(std::string& text, std::size_t at) {
  if (at == text.size()) {
    return false;
  }
  std::string repaired(text, 0, at);
  repaired.reserve(text.size() + 64);
  while (at < text.size()) {
    const int length = Utf8Length(text, at);
    if (length > 0) {
      repaired.append(text, at, static_cast<std::size_t>(length));
    } else {
      repaired += kReplacement;
    }
    at += static_cast<std::size_t>(length > 0 ? length : -length);
  }
  text = std::move(repaired);
  return true;
}

// Drops the NUL characters of `text`. A NUL is no character of a page: a
// browser drops it from the text, and one left between two table rows would
// stand before the next row's first cell and cost that row.
void DropNuls(std::string& text) {
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  }
}

// The bytes of a text file without its byte-order mark, UTF-16 converted:
// true when there was a mark.
bool DecodeByteOrderMark(std::string& bytes) {
  const std::string_view view = bytes;
  if (view.starts_with("\xEF\xBB\xBF")) {
    bytes.erase(0, 3);
  } else if (view.starts_with("\xFF\xFE")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/false);
  } else if (view.starts_with("\xFE\xFF")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/true);
  } else {
    return false;
  }
  return true;
}

// One attribute of a tag as the prescan reads it, name and value in lower
// case.
struct Attribute {
  std::string name;
  std::string value;
};

enum class GotAttribute { kOne, kNone, kEndOfBytes };

// The rest of an attribute's value, from `at` (past the "=" and blanks).
GotAttribute GetAttributeValue(std::string_view head, std::size_t& at, Attribute& attribute) {
  if (head[at] == '"' || head[at] == '\'') {
    const char quote = head[at];
    for (++at; at < head.size(); ++at) {
      if (head[at] == quote) {
        ++at;
        return GotAttribute::kOne;
      }
      attribute.value += AsciiLower(head[at]);
    }
    return GotAttribute::kEndOfBytes;
  }
  for (; at < head.size(); ++at) {
    if (IsAsciiWhitespace(head[at]) || head[at] == '>') {
      return GotAttribute::kOne;
    }
    attribute.value += AsciiLower(head[at]);
  }
  return GotAttribute::kEndOfBytes;
}

// The HTML standard's "get an attribute": the attribute at `at` of `head`,
// with `at` moved past it. kNone at the ">" that ends the tag; kEndOfBytes
// when `head` ends first, which ends the whole prescan.
GotAttribute GetAttribute(std::string_view head, std::size_t& at, Attribute& attribute) {
  attribute.name.clear();
  attribute.value.clear();
  while (at < head.size() && (IsAsciiWhitespace(head[at]) || head[at] == '/')) {
    ++at;
  }
  if (at == head.size()) {
    return GotAttribute::kEndOfBytes;
  }
  if (head[at] == '>') {
    return GotAttribute::kNone;
  }
  // The name runs to "=" (a first "=" belongs to it), a blank, "/" or ">".
  for (;; ++at) {
    if (at == head.size()) {
      return GotAttribute::kEndOfBytes;
    }
    const char c = head[at];
    if (c == '=' && !attribute.name.empty()) {
      break;
    }
    if (c == '/' || c == '>') {
      return GotAttribute::kOne;
    }
    if (IsAsciiWhitespace(c)) {
      while (at < head.size() && IsAsciiWhitespace(head[at])) {
        ++at;
      }
      if (at == head.size()) {
        return GotAttribute::kEndOfBytes;
      }
      if (head[at] != '=') {
        return GotAttribute::kOne;  // a name without a value
      }
      break;
    }
    attribute.name += AsciiLower(c);
  }
  ++at;  // past the "="
  while (at < head.size() && IsAsciiWhitespace(head[at])) {
    ++at;
  }
  if (at == head.size()) {
    return GotAttribute::kEndOfBytes;
  }
  if (head[at] == '>') {
    return GotAttribute::kOne;  // an empty value
  }
  return GetAttributeValue(head, at, attribute);
}

// The encoding that the content attribute `content` of a meta element names,
// as the HTML standard's "extracting a character encoding from a meta
// element" reads it:
//   text/html; charset=iso-8859-1
std::string_view EncodingInContent(std::string_view content) {
  std::size_t at = 0;
  while (true) {
    const std::size_t found = content.find("charset", at);
    if (found == std::string_view::npos) {
      return {};
    }
    at = found + 7;
    while (at < content.size() && IsAsciiWhitespace(content[at])) {
      ++at;
    }
    if (at < content.size() && content[at] == '=') {
      break;
    }
  }
  ++at;  // past the "="
  while (at < content.size() && IsAsciiWhitespace(content[at])) {
    ++at;
  }
  if (at == content.size()) {
    return {};
  }
  if (content[at] == '"' || content[at] == '\'') {
    const std::size_t close = content.find(content[at], at + 1);
    return close == std::string_view::npos
               ? std::string_view()
               : DeclaredByLabel(content.substr(at + 1, close - at - 1));
  }
  const std::size_t end = std::min(content.find_first_of("\t\n\f\r ;", at), content.size());
  return DeclaredByLabel(content.substr(at, end - at));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The encoding that the meta element whose attributes begin at `at` of
// `head` declares, with `at` moved to its ">"; empty when it declares none,
// nullopt when `head` ends inside it.
std::optional<std::string_view> MetaEncoding(std::string_view head, std::size_t& at) {
  std::vector<std::string> names;
  bool got_pragma = false;
  std::optional<bool> need_pragma;
  std::optional<std::string_view> charset;  // empty: a label that names none
  Attribute attribute;
  while (true) {
    const GotAttribute got = GetAttribute(head, at, attribute);
    if (got == GotAttribute::kEndOfBytes) {
      return std::nullopt;
    }
    if (got == GotAttribute::kNone) {
      break;
    }
    if (std::find(names.begin(), names.end(), attribute.name) != names.end()) {
      continue;  // a repeated attribute counts once, the first time
    }
    names.push_back(attribute.name);
    if (attribute.name == "http-equiv") {
      got_pragma = got_pragma || attribute.value == "content-type";
    } else if (attribute.name == "content") {
      const std::string_view encoding = EncodingInContent(attribute.value);
      if (!encoding.empty() && !charset) {
        charset = encoding;
        need_pragma = true;
      }
    } else if (attribute.name == "charset") {
      charset = DeclaredByLabel(attribute.value);
      need_pragma = false;
    }
  }
  if (!need_pragma || (*need_pragma && !got_pragma) || !charset) {
    return std::string_view();
  }
  // A page that an ASCII prescan reads is no UTF-16, whatever it says.
  return *charset == kUtf16Le || *charset == kUtf16Be ? kUtf8 : *charset;
}

// Where the markup at `at` of `head` ends for the prescan, for a tag other
// than meta, a comment or another "<" that starts no tag; npos when `head`
// ends first.
std::size_t SkipTag(std::string_view head, std::size_t at) {
  const bool closing = head[at + 1] == '/';
  if (IsAsciiLetter(head[at + 1]) ||
      (closing && at + 2 < head.size() && IsAsciiLetter(head[at + 2]))) {
    // A tag: its attributes are read, so that a ">" in a quoted value does
    // not end it.
    at = head.find_first_of("\t\n\f\r >", at);
    Attribute attribute;
    while (at != std::string_view::npos) {
      const GotAttribute got = GetAttribute(head, at, attribute);
      if (got == GotAttribute::kEndOfBytes) {
        return std::string_view::npos;
      }
      if (got == GotAttribute::kNone) {
        return at;
      }
    }
    return at;
  }
  if (head[at + 1] == '!' || closing || head[at + 1] == '?') {
    return head.find('>', at + 1);
  }
  return at;  // a "<" that starts nothing
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit_at = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    char32_t unit = unit_at(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t low = unit_at(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  if (i < bytes.size()) {
    AppendUtf8(out, 0xFFFD);
  }
  return out;
}

bool RepairUtf8(std::string& text) { return RepairUtf8After(text, Utf8PrefixLength(text)); }

std::string DecodeText(std::string bytes) {
  DecodeByteOrderMark(bytes);
  RepairUtf8(bytes);
  DropNuls(bytes);
  return bytes;
}

Utf16Order Utf16OrderByNuls(std::string_view bytes) {
  const std::size_t size = std::min(bytes.size(), kPrescanSize) & ~std::size_t{1};
  std::size_t first_nul = 0;   // units whose first byte is NUL: big-endian ASCII
  std::size_t second_nul = 0;  // units whose second byte is NUL: little-endian ASCII
  for (std::size_t i = 0; i < size; i += 2) {
    first_nul += bytes[i] == '\0' ? 1 : 0;
    second_nul += bytes[i + 1] == '\0' ? 1 : 0;
  }
  // Letters outside Latin-1 have no NUL byte, and some have one on the other
  // side (U+4E00 is 00 4E in little-endian order): a quarter of the units,
  // and four times as many on one side as on the other, tell the order.
  const std::size_t units = size / 2;
  if (units > 0 && second_nul * 4 >= units && first_nul * 4 < second_nul) {
    return Utf16Order::kLittleEndian;
  }
  if (units > 0 && first_nul * 4 >= units && second_nul * 4 < first_nul) {
    return Utf16Order::kBigEndian;
  }
  return Utf16Order::kNone;
}

std::string_view EncodingOfLabel(std::string_view label) {
  while (!label.empty() && IsAsciiWhitespace(label.front())) {
    label.remove_prefix(1);
  }
  while (!label.empty() && IsAsciiWhitespace(label.back())) {
    label.remove_suffix(1);
  }
  if (label.empty() || label.find(' ') != std::string_view::npos) {
    return {};
  }
  const std::string lower = AsciiLower(label) + ' ';
  for (const auto& encoding : kWebEncodings) {
    // A label, not the end of a longer one ("latin1" in "csisolatin1").
    for (std::size_t at = encoding.labels.find(lower); at != std::string_view::npos;
         at = encoding.labels.find(lower, at + 1)) {
      if (at == 0 || encoding.labels[at - 1] == ' ') {
        return encoding.name;
      }
    }
  }
  return {};
}

std::string_view DeclaredEncoding(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, kPrescanSize);
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] != '<') {
      continue;
    }
    const std::string_view rest = head.substr(at);
    if (rest.starts_with("<!--")) {
      // To the ">" of the first "-->", whose hyphens may be those of "<!--".
      at = head.find("-->", at + 2);
      if (at == std::string_view::npos) {
        return {};
      }
      at += 2;
      continue;
    }
    if (rest.size() > 5 && StartsWithIgnoringAsciiCase(rest, "<meta") &&
        (IsAsciiWhitespace(rest[5]) || rest[5] == '/')) {
      at += 5;
      const std::optional<std::string_view> encoding = MetaEncoding(head, at);
      if (!encoding) {
        return {};
      }
      if (!encoding->empty()) {
        return *encoding;
      }
      continue;
    }
    if (at + 1 < head.size()) {
      at = SkipTag(head, at);
      if (at == std::string_view::npos) {
        return {};
      }
    }
  }
  return {};
}

namespace {

// The encoding DecodePage reads `bytes` in when they begin with no byte-order
// mark: `charset`'s, else UTF-16 by its NUL bytes, else the declared one;
// empty for none.
std::string_view UnmarkedPageEncoding(std::string_view bytes, std::string_view charset) {
  if (const std::string_view encoding = DeclaredByLabel(charset); !encoding.empty()) {
    return encoding;
  }
  switch (Utf16OrderByNuls(bytes)) {
    case Utf16Order::kLittleEndian:
      return kUtf16Le;
    case Utf16Order::kBigEndian:
      return kUtf16Be;
    case Utf16Order::kNone:
      break;
  }
  return DeclaredEncoding(bytes);
}

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

}  // namespace

bool IsDecodedPage(std::string_view bytes, std::string_view charset) {
  if (HasByteOrderMark(bytes)) {
    return false;
  }
  if (const std::string_view encoding = UnmarkedPageEncoding(bytes, charset);
      !encoding.empty() && encoding != kUtf8) {
    return false;
  }
  return Utf8PrefixLength(bytes) == bytes.size() &&
         std::memchr(bytes.data(), '\0', bytes.size()) == nullptr;
}

std::string DecodePage(std::string bytes, std::string_view charset, std::ostream& warnings) {
  std::string_view encoding = kUtf8;
  if (!DecodeByteOrderMark(bytes)) {
    encoding = UnmarkedPageEncoding(bytes, charset);
  }
  if (encoding == kUtf16Le || encoding == kUtf16Be) {
    bytes = Utf16ToUtf8(bytes, /*big_endian=*/encoding == kUtf16Be);
  } else if (!encoding.empty() && encoding != kUtf8) {
    std::string text;
    if (ConvertToUtf8(bytes, encoding, text)) {
      bytes = std::move(text);
    } else {
      warnings << "Warning: the character set " << encoding
               << " cannot be converted here; the page is read as if it declared none."
               << std::endl;
      encoding = {};
    }
  }
  // One pass tells how much of the text is UTF-8, for both uses below.
  std::size_t valid = Utf8PrefixLength(bytes);
  // Undeclared, a page is UTF-8 when its bytes are; else it is read as the
  // Latin-1 superset a browser falls back to.
  std::string text;
  if (encoding.empty() && valid < bytes.size() && ConvertToUtf8(bytes, kWindows1252, text)) {
    warnings << "Warning: the page declares no character set and is not UTF-8; it is read as "
                "windows-1252."
             << std::endl;
    bytes = std::move(text);
    valid = bytes.size();  // the decoder writes UTF-8
  }
  if (RepairUtf8After(bytes, valid)) {
    warnings << "Warning: the page holds bytes that are not UTF-8; they are shown as \""
             << kReplacement << "\"." << std::endl;
  }
  DropNuls(bytes);
  return bytes;
}

}  // namespace quorvel
