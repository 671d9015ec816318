// ASCII case and splitting, for the program's own words: option names,
// charset and media type names, resource names, language codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// `c` lower or upper case when it is an ASCII letter, else `c` itself. Bytes
// of UTF-8 sequences are left alone, so no locale can change a name.
char AsciiLower(char c);
char AsciiUpper(char c);

// `text` with every ASCII letter lower or upper case.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`, ignoring the case of ASCII letters.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// Where `needle` first occurs in `text` at or after `from`, ignoring the
// case of ASCII letters, or as written; npos when it does not (an empty
// `needle` occurs nowhere). For words on a page of many megabytes: sixteen
// positions at a time are tested by the needle's first and last bytes, where
// the processor can, which std::string_view::find does not (it stops at every
// byte like the first), and nothing is copied.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                  std::size_t from = 0);
std::size_t FindExactly(std::string_view text, std::string_view needle, std::size_t from = 0);

// Where the last `needle` in `text` that ends at or before `end` starts,
// ignoring the case of ASCII letters, searched from `end` back: for words
// that stand near a page's end. npos when there is none.
std::size_t FindLastIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                      std::size_t end = std::string_view::npos);

// The parts of `text` between the `separator`s, empty ones included: "a||b"
// gives "a", "", "b", and "" gives one empty part.
std::vector<std::string> SplitFields(std::string_view text, char separator);

}  // namespace quorvel
