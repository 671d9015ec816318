// The regular-expression engine that every extraction pattern runs on.
//
// A new pattern starts from these modes: dot matches every character (line
// breaks included), "^" only at the start and "$" only at the very end of the
// subject, case-sensitive, greedy. An inline group at the start of a pattern,
// "(?i)", "(?m)", "(?s)", "(?mi)"..., turns modes on up to its end. With "m",
// "^" also matches right after and "$" right before a line separator: CR, LF,
// VT or FF, a CR LF pair counting as one (never between its CR and LF). "\s" is
// space, TAB, LF, CR or FF (not VT); "\d" is 0 to 9. Subjects are bytes: invalid
// UTF-8 and NUL bytes are matched as they are.
//
// A pattern uses only what the extraction needs: literal characters (a
// backslash before punctuation makes it literal), "\s", "\d", ".", classes
// "[...]" and "[^...]" with ranges, groups "(...)", "(?:...)" and mode groups
// such as "(?i:...)", the modes "(?i)", "(?m)", "(?s)" (or several letters) at
// its start, "|", "^", "$", and the quantifiers *, +, ?, {n} and {n,m}, each
// made lazy by a "?" after it. Anything else (lookarounds, back references,
// possessive or open-ended counts, other escapes) is refused with a message.
//
// The work of one Exec or ReplaceAll is bounded in steps, never in time: a
// share per byte of the subject, counting backtracking and how far repeats
// scan ahead. A search that goes over it throws PatternTooComplex, so the
// same subject always gives the same result, whatever the machine's load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// Thrown by a search that goes over its limit; what() is the message for the
// user, naming the pattern: "The page is too complex to read: a search for
// "<pattern>" went over its limit."
class PatternTooComplex : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// For a search written out by hand in place of a pattern, bounded the same
// way: the steps a search over a text of `size` bytes may take, and the
// exception it throws when it goes over them.
std::uint64_t SearchStepLimit(std::size_t size);
PatternTooComplex SearchOverItsLimit(std::string_view pattern);

class RegexEngine {
 public:
  RegexEngine();
  ~RegexEngine();
  RegexEngine(const RegexEngine&) = delete;
  RegexEngine& operator=(const RegexEngine&) = delete;

  // Compiles `pattern`; returns false (and every Exec fails) when it is
  // invalid or uses syntax beyond the above, with `message` naming what and
  // where: "The pattern "(?<=a)b" cannot be used: "(?<" is no group it takes
  // at offset 0; a pattern may use ...".
  bool SetPattern(std::string_view pattern, std::string& message);

  // The same, without the message.
  bool SetPattern(std::string_view pattern);

  // True when the pattern matches somewhere in `subject`; the first start
  // position that yields a match wins. An empty subject never matches. Throws
  // PatternTooComplex when the search goes over its limit (the last match is
  // then gone, as after a failed Exec).
  bool Exec(std::string_view subject);

  // -1 after a failed Exec, otherwise the number of capturing groups.
  int GroupCount() const;

  // Where in its subject the match of the last Exec began;
  // std::string_view::npos after a failed Exec.
  std::size_t MatchStart() const;

  // Where in its subject the match of the last Exec ended (the byte after
  // it); std::string_view::npos after a failed Exec.
  std::size_t MatchEnd() const;

  // The text group `n` (from 1) captured in the last match; empty when the
  // group took no part or the last Exec failed.
  std::string Group(int n) const;

  // `subject` with every match replaced by `replacement`, taken literally.
  // Each search resumes where the previous match ended (one character further
  // after an empty match); anchors see the whole subject. All the searches
  // share one limit; over it, PatternTooComplex is thrown.
  std::string ReplaceAll(std::string_view subject, std::string_view replacement);

  // The same, put in `out`, whose room is reused (a chain of replacements
  // over a large text can pass two strings back and forth). `out` must not
  // hold `subject`; after a throw it holds a part of the result only.
  void ReplaceAll(std::string_view subject, std::string_view replacement, std::string& out);

  // ReplaceAll over a text that comes in pieces, for a text too large to
  // hold twice: BeginPieces; then for each piece in order, append it to
  // PieceRoom() (the text that waits for the next search, so that a caller
  // can write the piece there itself) and call AddWrittenPiece; then
  // EndPieces. The result is ReplaceAll's of the whole text. What no later
  // piece can change is appended to `out` as soon as it is known; a match
  // that the next piece might continue or change waits for it (the library's
  // partial matching). `size` is the whole text's size, or more: the searches
  // share the limit of a text that long, and a search run again over a match
  // that waited counts again. Throws as ReplaceAll. SetPattern ends the
  // replacement.
  void BeginPieces(std::size_t size, std::string_view replacement);
  std::string& PieceRoom();
  void AddWrittenPiece(std::string& out);
  void EndPieces(std::string& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel
