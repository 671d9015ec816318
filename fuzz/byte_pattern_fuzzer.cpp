// libFuzzer target: a pattern built from the pieces extraction patterns are
// made of, and a subject of the bytes they care about. Whenever the engine
// matches the pattern natively, it must find exactly what the library finds
// for the same pattern: the same match, the same groups, the same
// replacement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/byte_pattern.h"
#include "extract/regex_engine.h"

namespace {

constexpr const char* kPieces[] = {
    "a",   "b",    "<",    ">",    "/",      "t",     "\\s",   "\\S",  "\\d",  "[^>]",
    "[a-c]", ".",  "*",    "+",    "?",      "(",     ")",     "|",    "^",    "$",
    "\\n", "{2}",  "x",    ".*",   "[^<]+",  "\\x41", "[\\s-]", "T",   "#",    "\\w",
    " ",   "[dh]", "\\.",  "-",    "[^0-9]", "0",     "\\W",   "\\D",  "%",    ","};
constexpr std::string_view kSubjectBytes = "ab<>/ \n\r\v\fxAB12tT#-.%,dh0";

std::string Pattern(std::string_view bytes) {
  std::string pattern;
  if (!bytes.empty()) {
    const auto flags = static_cast<unsigned char>(bytes[0]);
    if ((flags & 1) != 0) {
      pattern += "(?i)";
    }
    if ((flags & 2) != 0) {
      pattern += "(?m)";
    }
    bytes.remove_prefix(1);
  }
  for (const char byte : bytes) {
    pattern += kPieces[static_cast<unsigned char>(byte) % std::size(kPieces)];
  }
  return pattern;
}

// The same pattern handed to the library: a group that changes nothing but
// that only the library takes.
std::string ForLibrary(const std::string& pattern) {
  std::size_t body = 0;
  for (const std::string_view flag : {"(?i)", "(?m)"}) {
    if (pattern.compare(body, flag.size(), flag) == 0) {
      body += flag.size();
    }
  }
  return pattern.substr(0, body) + "(?:" + pattern.substr(body) + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\xFF');
  if (split == std::string_view::npos || split > 40) {
    return 0;
  }
  const std::string pattern = Pattern(input.substr(0, split));
  // Beyond two ".*" the library's backtracking can hit its step limit and
  // report no match where there is one; the engine's own way has no such
  // limit, so the two would differ for that reason alone.
  std::size_t dot_stars = 0;
  for (std::size_t at = pattern.find(".*"); at != std::string::npos; at = pattern.find(".*", at + 2)) {
    ++dot_stars;
  }
  if (dot_stars > 2 || quorvel::BytePattern::Compile(pattern) == nullptr) {
    return 0;
  }
  std::string subject;
  for (const char byte : input.substr(split + 1)) {
    subject += kSubjectBytes[static_cast<unsigned char>(byte) % kSubjectBytes.size()];
  }
  quorvel::RegexEngine native;
  quorvel::RegexEngine library;
  if (!native.SetPattern(pattern) || !library.SetPattern(ForLibrary(pattern))) {
    __builtin_trap();  // a pattern taken natively is valid for the library too
  }
  const bool found = native.Exec(subject);
  if (found != library.Exec(subject) || native.GroupCount() != library.GroupCount() ||
      (found && native.MatchStart() != library.MatchStart())) {
    __builtin_trap();
  }
  for (int group = 1; group <= native.GroupCount(); ++group) {
    if (native.Group(group) != library.Group(group)) {
      __builtin_trap();
    }
  }
  if (native.ReplaceAll(subject, "#") != library.ReplaceAll(subject, "#")) {
    __builtin_trap();
  }
  return 0;
}
