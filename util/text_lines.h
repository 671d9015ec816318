// The list of lines, and reading text files into it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/page_memory.h"

namespace quorvel {

// An ordered list of text lines, without their line ends.
using TextLines = std::vector<std::string>;

// The text of a list: every line, the last one included, followed by one LF.
// An empty list gives the empty text.
std::string LinesText(const TextLines& lines);

// Empties `lines` and cuts `text` into them at every LF, CR LF and lone CR.
// The break that ends the text adds no empty line.
void SetLinesFromText(TextLines& lines, std::string_view text);

// LinesText of the list that SetLinesFromText makes of `text`, without the
// list: CR LF and lone CR become LF, and a text that does not end with a line
// break gets one. The empty text stays empty.
std::string NormaliseLineEnds(std::string text);

// The line breaks of NormaliseLineEnds in place: each CR LF and lone CR of
// the `size` bytes at `text` becomes one LF; returns the size left, no more
// than `size`. No line break is added at the end.
std::size_t CompactLineEnds(char* text, std::size_t size);

// Reads the whole file at `path` into `bytes`, unchanged. When the file
// cannot be opened or read, or is no regular file (a folder, a named pipe, a
// device: it is never waited for), returns false with the message
// `Unable to open file "<path>": <reason>`.
[[nodiscard]] bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes,
                                 std::string& message);

// Reads the whole file at `path` as ReadFileBytes does, into `bytes`, whose
// first `size` bytes it then fills; the room is not written before the file
// is read into it and, once the file is read, at least one byte larger than
// `size`. The same failures and messages, with `size` 0.
[[nodiscard]] bool ReadFileMemory(const std::filesystem::path& path, PageMemory& bytes,
                                  std::size_t& size, std::string& message);

// Reads the file at `path` into `lines`: its bytes turned into UTF-8 by
// DecodeText (util/text_encoding.h; what is not UTF-8 becomes U+FFFD, so
// that a template saved in another encoding breaks no draft), then cut by
// SetLinesFromText.
// When the file cannot be opened or read, or is no regular file (a folder, a
// named pipe, a device: it is never waited for), returns false with the
// message `Unable to open file "<path>": <reason>`; `lines` is then empty.
[[nodiscard]] bool ReadTextFile(const std::filesystem::path& path, TextLines& lines,
                                std::string& message);

// Reads the file at `path` as ReadTextFile does, into the text of the list it
// would make (see NormaliseLineEnds); the same failures and messages, with
// `text` then empty.
[[nodiscard]] bool ReadTextFileText(const std::filesystem::path& path, std::string& text,
                                    std::string& message);

}  // namespace quorvel
