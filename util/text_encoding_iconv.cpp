// ConvertToUtf8 with the C library's iconv: the native decoder.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "util/text_encoding.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The names glibc's iconv converts the Encoding standard's encodings by.
// Where iconv has a name of its own for what the standard decodes, that name
// is used: the standard reads GBK with its gb18030 decoder, Shift_JIS as
// Windows' code page 932, EUC-KR as code page 949, Big5 with the HKSCS
// additions and ISO-8859-8-I as ISO-8859-8 (the same characters, in logical
// order).
struct IconvName {
  std::string_view encoding;
  const char* iconv;
};
constexpr IconvName kIconvNames[] = {
    {"IBM866", "IBM866"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-8859-16", "ISO-8859-16"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"macintosh", "MACINTOSH"},
    {"windows-874", "CP874"},
    {"windows-1250", "CP1250"},
    {"windows-1251", "CP1251"},
    {"windows-1252", "CP1252"},
    {"windows-1253", "CP1253"},
    {"windows-1254", "CP1254"},
    {"windows-1255", "CP1255"},
    {"windows-1256", "CP1256"},
    {"windows-1257", "CP1257"},
    {"windows-1258", "CP1258"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"},
    {"GBK", "GB18030"},
    {"gb18030", "GB18030"},
    {"Big5", "BIG5-HKSCS"},
    {"EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"Shift_JIS", "CP932"},
    {"EUC-KR", "CP949"},
};

const char* IconvNameOf(std::string_view encoding) {
  for (const auto& name : kIconvNames) {
    if (name.encoding == encoding) {
      return name.iconv;
    }
  }
  return nullptr;
}

struct IconvCloser {
  iconv_t descriptor;
  ~IconvCloser() { iconv_close(descriptor); }
};

}  // namespace

bool ConvertToUtf8(std::string_view bytes, std::string_view encoding, std::string& text) {
  text.clear();
  const char* name = IconvNameOf(encoding);
  if (name == nullptr) {
    return false;
  }
  iconv_t descriptor = iconv_open("UTF-8", name);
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

}  // namespace quorvel
