// ConvertToUtf8 with the browser's TextDecoder: the decoder in WebAssembly.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "util/text_encoding.h"

namespace quorvel {
namespace {

// `size` bytes at `bytes` decoded from the encoding named `encoding`, as
// UTF-8 in memory of malloc that the caller frees, its length at `length`;
// null when TextDecoder knows no such encoding. Errors become U+FFFD
// (fatal: false); a byte-order mark is kept as a character (ignoreBOM), as
// iconv keeps it: DecodePage has dropped the marks that decide.
// clang-format off
EM_JS(char*, DecodeWithTextDecoder, (const char* bytes, int size, const char* encoding,
                                     int* length), {
  var decoder;
  try {
    decoder = new TextDecoder(UTF8ToString(encoding), {fatal: false, ignoreBOM: true});
  } catch (error) {
    return 0;
  }
  var text = decoder.decode(HEAPU8.subarray(bytes, bytes + size));
  var room = lengthBytesUTF8(text) + 1;
  var out = _malloc(room);
  if (!out) {
    return 0;
  }
  HEAP32[length >> 2] = stringToUTF8(text, out, room);
  return out;
});
// clang-format on

}  // namespace

bool ConvertToUtf8(std::string_view bytes, std::string_view encoding, std::string& text) {
  text.clear();
  const std::string name(encoding);
  int length = 0;
  char* decoded =
      DecodeWithTextDecoder(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), &length);
  if (decoded == nullptr) {
    return false;
  }
  const std::unique_ptr<char, decltype(&std::free)> owner(decoded, &std::free);
  text.assign(decoded, static_cast<std::size_t>(length));
  return true;
}

}  // namespace quorvel
