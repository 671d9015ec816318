#include "util/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "util/strings.h"

namespace quorvel {
namespace {

// How far into a page its charset declaration and its UTF-16 pattern are
// looked for; a browser's pre-scan looks as far.
constexpr std::size_t kPrescanSize = 4096;
// A charset name is short; a longer run of name characters is none.
constexpr std::size_t kMaxCharsetName = 40;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The labels that a browser reads as windows-1252 (its superset of Latin-1)
// and, when a page declares them, as UTF-8: a page written in UTF-16 cannot
// declare so in a form that an ASCII pre-scan reads.
constexpr std::array kWindows1252Labels = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252"};
constexpr std::array kUtf8Labels = {
    "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
constexpr std::array kUtf16Labels = {"csunicode", "iso-10646-ucs-2", "ucs-2",
                                     "unicode",   "unicodefeff",     "unicodefffe",
                                     "utf-16",    "utf-16be",        "utf-16le"};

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

bool IsCharsetNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':' || c == '+';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// True when `label` can be a charset's name: short, of name characters only.
bool IsCharsetName(std::string_view label) {
  return !label.empty() && label.size() <= kMaxCharsetName &&
         std::all_of(label.begin(), label.end(), IsCharsetNameCharacter);
}

// `label` as it can be shown on a terminal: other characters as "?".
std::string Printable(std::string_view label) {
  std::string shown(label.substr(0, kMaxCharsetName));
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return !IsCharsetNameCharacter(c); }, '?');
  return shown;
}

template <std::size_t N>
bool IsOneOf(std::string_view label, const std::array<const char*, N>& labels) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The name in `tag` (lower case) after the first "charset" that an "=" follows:
//   <meta charset="windows-1252">
//   <meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
std::string CharsetInTag(std::string_view tag) {
  for (auto at = tag.find("charset"); at != std::string_view::npos;
       at = tag.find("charset", at + 1)) {
    std::size_t i = at + 7;
    while (i < tag.size() && IsSpace(tag[i])) {
      ++i;
    }
    if (i == tag.size() || tag[i] != '=') {
      continue;
    }
    ++i;
    while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '"' || tag[i] == '\'')) {
      ++i;
    }
    std::size_t end = i;
    while (end < tag.size() && IsCharsetNameCharacter(tag[end])) {
      ++end;
    }
    if (end > i && end - i <= kMaxCharsetName) {
      return std::string(tag.substr(i, end - i));
    }
  }
  return {};
}

// The name iconv knows `label` by, for a label a page or its container
// declares: empty for UTF-8, which needs no conversion.
std::string IconvName(std::string_view label, bool declared_by_page) {
  const std::string lower = AsciiLower(label);
  if (IsOneOf(lower, kUtf8Labels) || (declared_by_page && IsOneOf(lower, kUtf16Labels))) {
    return {};
  }
  if (IsOneOf(lower, kWindows1252Labels)) {
    return "CP1252";
  }
  return lower;
}

struct IconvCloser {
  iconv_t descriptor;
  ~IconvCloser() { iconv_close(descriptor); }
};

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

std::string DecodeText(std::string bytes) {
  const std::string_view view = bytes;
  if (view.starts_with("\xEF\xBB\xBF")) {
    bytes.erase(0, 3);
  } else if (view.starts_with("\xFF\xFE")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/false);
  } else if (view.starts_with("\xFE\xFF")) {
    bytes = Utf16ToUtf8(view.substr(2), /*big_endian=*/true);
  }
  // A NUL is no character of a page: a browser drops it from the text, and
  // one left between two table rows would stand before the next row's first
  // cell and cost that row.
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
  }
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

std::string DeclaredCharset(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, kPrescanSize);
  const std::string lower = AsciiLower(head);
  for (auto at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 1)) {
    // A tag that the first 4 KB cut is read up to that cut.
    const auto end = lower.find('>', at);
    const std::string charset = CharsetInTag(std::string_view(lower).substr(at, end - at));
    if (!charset.empty()) {
      return charset;
    }
  }
  return {};
}

bool ConvertToUtf8(std::string_view bytes, std::string_view charset, std::string& text) {
  text.clear();
  const std::string name(charset);
  iconv_t descriptor = iconv_open("UTF-8", name.c_str());
  if (descriptor == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  const IconvCloser closer{descriptor};
  // Most pages are mostly ASCII, one byte each way; the room grows when a
  // text needs more.
  text.resize(bytes.size() + bytes.size() / 4 + 64);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  std::size_t used = 0;
  const auto grow = [&] { text.resize(text.size() + in_left * 2 + 64); };
  while (in_left > 0) {
    char* out = text.data() + used;
    std::size_t out_left = text.size() - used;
    const std::size_t converted = iconv(descriptor, &in, &in_left, &out, &out_left);
    used = text.size() - out_left;
    if (converted != static_cast<std::size_t>(-1)) {
      break;
    }
    if (errno == E2BIG) {
      grow();
      continue;
    }
    // A byte that is no character of the charset (EILSEQ) becomes U+FFFD
    // and the conversion goes on after it; a character cut off by the end
    // of the text (EINVAL) becomes one U+FFFD in all.
    if (text.size() - used < kReplacement.size()) {
      grow();
    }
    std::copy(kReplacement.begin(), kReplacement.end(), text.begin() + used);
    used += kReplacement.size();
    if (errno == EINVAL) {
      break;
    }
    ++in;
    --in_left;
  }
  text.resize(used);
  return true;
}

std::string DecodePage(std::string bytes, std::string_view charset, std::ostream& warnings) {
  const std::string_view view = bytes;
  if (view.starts_with("\xEF\xBB\xBF") || view.starts_with("\xFF\xFE") ||
      view.starts_with("\xFE\xFF")) {
    return DecodeText(std::move(bytes));
  }
  std::string label(charset);
  const bool declared_by_page = label.empty();
  if (declared_by_page) {
    switch (Utf16OrderByNuls(bytes)) {
      case Utf16Order::kLittleEndian:
        return DecodeText(Utf16ToUtf8(bytes, /*big_endian=*/false));
      case Utf16Order::kBigEndian:
        return DecodeText(Utf16ToUtf8(bytes, /*big_endian=*/true));
      case Utf16Order::kNone:
        break;
    }
    label = DeclaredCharset(bytes);
  }
  const std::string name = IconvName(label, declared_by_page);
  if (name.empty()) {
    return DecodeText(std::move(bytes));
  }
  std::string text;
  if (!IsCharsetName(label) || !ConvertToUtf8(bytes, name, text)) {
    warnings << "Warning: unknown character set \"" << Printable(label)
             << "\"; the page is read as UTF-8." << std::endl;
    return DecodeText(std::move(bytes));
  }
  return DecodeText(std::move(text));
}

}  // namespace quorvel
