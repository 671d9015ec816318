// Patterns that the regular-expression engine matches itself, byte by byte,
// instead of handing them to the library: the simple patterns that most
// extraction steps use, found with the same results at a fraction of the cost
// per match.
//
// A pattern qualifies when it is written in a small subset of the engine's
// syntax (leading "(?i)", "(?m)", "(?s)"; literals, ".", classes and the
// escapes \d \D \s \S \w \W \n \t \r \f \xHH; greedy "?", "*", "+" and exact
// counts "{n}"; "^", "$"; capturing groups; top-level alternatives) and when no step of it could ever
// need to backtrack: every repeat stops where the rest of the pattern cannot
// begin. A greedy ".*" inside the pattern is allowed in a pattern without
// alternatives: it then means "the last place further on where the rest
// matches", which is found from the end of the subject backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// What one search over a subject carries from call to call: the block of
// start positions it last looked at, and how much it has scanned since the
// clock was last asked. Reset it before the first search on another subject.
struct ByteSearchState {
  // Called now and then during a search; true ends it as a failed match.
  std::function<bool()> time_is_up;

  void Reset();

  // The last block of 16 positions scanned for start bytes, and its bits.
  std::size_t block_at = 0;
  std::uint32_t block_bits = 0;
  bool block_valid = false;
  std::size_t scanned = 0;
  bool stopped = false;
};

class BytePattern {
 public:
  // The pattern when it qualifies; null when it needs the library.
  static std::unique_ptr<BytePattern> Compile(std::string_view pattern);

  ~BytePattern();

  int CaptureCount() const;

  // Searches `text` from `offset` for the first start position that matches.
  // On a match, `spans` holds 2 * (CaptureCount() + 1) positions: the match's
  // start and end, then each group's, std::string_view::npos for a group that
  // took no part. False when there is none or the time was up.
  bool Search(std::string_view text, std::size_t offset, ByteSearchState& state,
              std::vector<std::size_t>& spans) const;

  // True when ReplaceAll can replace matches by a replacement of this size:
  // when no match is empty or shorter than the replacement, or every match
  // is plain bytes. Otherwise the caller replaces match by match.
  bool ReplacesDirectly(std::size_t replacement_size) const;

  // Puts in `out` (not holding `text`; its room is reused) `text` with every
  // match replaced by `replacement`, each search resuming where the previous
  // match ended. Only where ReplacesDirectly(replacement.size()).
  void ReplaceAll(std::string_view text, std::string_view replacement, ByteSearchState& state,
                  std::string& out) const;

 private:
  struct Impl;
  explicit BytePattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel
