// Single-file web archives (MHTML): a page and its pictures in one MIME
// message, as a browser saves a page "as a single file".
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// True when `bytes` begin as a MIME message: header lines ("Name: value",
// blanks allowed before the colon, folded lines indented) up to an empty
// line, among them a Content-Type of a multipart type or of text/html. A
// UTF-8 byte-order mark and blank lines before the headers are passed over,
// and lines may end with LF, CR LF or CR alone, here as in
// ReadWebArchivePage.
bool IsWebArchive(std::string_view bytes);

// The page of the web archive `bytes` into `html`: the body of its text/html
// part (the message itself when it is one), decoded as its
// Content-Transfer-Encoding says (quoted-printable, base64, or none). The
// part is the root part that a multipart's start parameter names by its
// Content-ID (with or without angle brackets), when that part holds a page,
// else the first text/html part; nested multiparts are looked into, four
// deep. The charset that the part's Content-Type names goes to `charset`
// (empty when it names none). False, with both empty, when the archive holds
// no text/html part. Time and memory grow in proportion to `bytes`.
[[nodiscard]] bool ReadWebArchivePage(std::string_view bytes, std::string& html,
                                      std::string& charset);

// The bytes that quoted-printable `text` encodes: "=XX" is the byte with the
// hexadecimal code XX, "=" at the end of a line joins it to the next, and an
// "=" that begins neither stays as written.
std::string DecodeQuotedPrintable(std::string_view text);

// The bytes that base64 `text` encodes; characters outside the base64
// alphabet (line breaks, padding) are skipped.
std::string DecodeBase64(std::string_view text);

}  // namespace quorvel
