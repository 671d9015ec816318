// Text encodings: the bytes of a text file or a saved page, in whatever
// encoding they were written in, turned into UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace quorvel {

// UTF-16 (little- or big-endian, by `big_endian`) to UTF-8. Unpaired
// surrogates and a dangling last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);

// Turns the bytes of a text file into UTF-8: a UTF-8, UTF-16 LE or UTF-16 BE
// byte-order mark is recognised and dropped (UTF-16 is converted); without a
// mark the bytes are taken as UTF-8, unchanged. Either way NUL characters
// are dropped, as a browser drops them from a page's text. UTF-8 is decoded
// in the string it came in, so that a large page is not copied.
std::string DecodeText(std::string bytes);

enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order of UTF-16 text without a byte-order mark, told by where its
// NUL bytes stand in the first 4 KB: markup in UTF-16 has a NUL in every
// second byte, on the same side. kNone for any other text.
Utf16Order Utf16OrderByNuls(std::string_view bytes);

// The charset that a `<meta>` element within the first 4 KB of `bytes`
// declares (`<meta charset="...">`, or
// `<meta http-equiv="Content-Type" content="text/html; charset=...">`), in
// lower case; empty when none does. Only the characters of a charset name
// (letters, digits, "-_.:+") are taken.
std::string DeclaredCharset(std::string_view bytes);

// Converts `bytes`, in the charset named `charset`, to UTF-8 into `text`
// with the C library's iconv. Every byte that does not convert becomes
// U+FFFD and the rest of the text goes on. False, with `text` empty, when
// iconv does not know the charset.
[[nodiscard]] bool ConvertToUtf8(std::string_view bytes, std::string_view charset,
                                 std::string& text);

// The text of a saved page in UTF-8. In this order: a UTF-8 or UTF-16
// byte-order mark decides (see DecodeText); then `charset`, the one that the
// page's container names (a web archive's part), when not empty; then UTF-16
// told by its NUL bytes; then the charset the page itself declares (the
// Latin-1 names read as windows-1252 and the UTF-16 ones as UTF-8, as a
// browser does); otherwise UTF-8, taken as it is. A charset that iconv does
// not know reads as UTF-8 and puts one warning line on `warnings`. NUL
// characters are dropped, as DecodeText does.
std::string DecodePage(std::string bytes, std::string_view charset, std::ostream& warnings);

}  // namespace quorvel
