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

// Replaces, in place, each sequence of `text` that is not UTF-8 with U+FFFD,
// one for each maximal subpart, as the Encoding standard's UTF-8 decoder
// counts them: a lead byte and the continuation bytes that fit it, or a byte
// that starts nothing. True when anything was replaced; valid text is left
// as it is, without a copy.
bool RepairUtf8(std::string& text);

// Turns the bytes of a text file into UTF-8: a UTF-8, UTF-16 LE or UTF-16 BE
// byte-order mark is recognised and dropped (UTF-16 is converted); without a
// mark the bytes are taken as UTF-8, each sequence that is not UTF-8 becoming
// U+FFFD (see RepairUtf8). Either way NUL characters are dropped, as a
// browser drops them from a page's text. UTF-8 is decoded in the string it
// came in, so that a large page is not copied.
std::string DecodeText(std::string bytes);

enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order of UTF-16 text without a byte-order mark, told by where its
// NUL bytes stand in the first 4 KB: markup in UTF-16 has a NUL in every
// second byte, on the same side. kNone for any other text.
Utf16Order Utf16OrderByNuls(std::string_view bytes);

// The name of the encoding that `label` names, as the Encoding standard's
// "get an encoding" finds it (ASCII whitespace around it trimmed, letters in
// either case): the standard's own name ("UTF-8", "windows-1252",
// "replacement"), empty when the standard knows no such label ("utf-7",
// "utf-32").
std::string_view EncodingOfLabel(std::string_view label);

// The encoding that a `<meta>` element within the first 4 KB of `bytes`
// declares, found as the HTML standard's prescan finds it: comments and the
// attributes of other tags are passed over, `<meta charset="...">` counts,
// and `<meta content="...; charset=...">` with http-equiv="content-type"; a
// label that names no encoding, or "replacement", declares nothing. A UTF-16
// label reads as UTF-8 (a page that an ASCII prescan reads is no UTF-16) and
// x-user-defined as windows-1252. The encoding's name (see EncodingOfLabel),
// empty when no element declares one, or when the 4 KB end inside the tag.
std::string_view DeclaredEncoding(std::string_view bytes);

// Converts `bytes`, in the encoding named `encoding` (a name EncodingOfLabel
// gives, other than UTF-8, UTF-16, "replacement" and x-user-defined), to
// UTF-8 into `text` with the platform's decoder: iconv natively
// (text_encoding_iconv.cpp), the browser's TextDecoder in WebAssembly
// (text_encoding_web.cpp). What does not convert becomes U+FFFD and the rest
// of the text goes on. False, with `text` empty, when the decoder does not
// know the encoding.
[[nodiscard]] bool ConvertToUtf8(std::string_view bytes, std::string_view encoding,
                                 std::string& text);

// The text of a saved page in UTF-8. In this order: a UTF-8 or UTF-16
// byte-order mark decides (see DecodeText); then `charset`, the label that
// the page's container names (a web archive's part), when it names an
// encoding (see EncodingOfLabel); then UTF-16 told by its NUL bytes; then
// the encoding the page declares (see DeclaredEncoding); then UTF-8 when the
// bytes are UTF-8; otherwise windows-1252, which puts one warning line on
// `warnings`. x-user-defined reads as windows-1252, and a label of
// "replacement" counts as none. Sequences that are not UTF-8 where UTF-8 is
// read become U+FFFD (see RepairUtf8), with one warning line for the page.
// An encoding that the platform's decoder cannot convert (see ConvertToUtf8)
// counts as none, with a warning line.
// NUL characters are dropped, as DecodeText does.
std::string DecodePage(std::string bytes, std::string_view charset, std::ostream& warnings);

// True when DecodePage would give `bytes` back as they are and warn of
// nothing: no byte-order mark, no encoding but UTF-8 named or declared, every
// byte UTF-8 and none NUL. Such a page needs no copy to be read.
bool IsDecodedPage(std::string_view bytes, std::string_view charset);

}  // namespace quorvel
