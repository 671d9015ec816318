// The rewrites that turn the joined lines of a results table into its rows.
//
// The text (the table's lines joined into one, as TabulateResults joins
// them) is rewritten five times, each time over the last one's result, and
// after each time every CR LF pair and lone CR becomes one LF. What each
// rewrite finds is written below as a pattern of the extraction's engine
// (RegexEngine), where TAG stands for kTagInsidePattern: the inside of a tag,
// which runs to the ">" that ends it, past any ">" in a quoted value.
//   1. "(?i)</tr[^>]*>" becomes LF: one line per row.
//   2. "(?i)<trTAG>" goes.
//   3. "(?im)^<t[dh]TAG>|</?t[dh]TAG>$" goes: a row's first opening and last
//      closing cell tag ("^" and "$" at LF, CR, VT and FF too).
//   4. "(?i)</t[dh][^>]*><t[dh]TAG>" becomes the separator: the boundaries of
//      the cells.
//   5. "(?i)<TAG>" goes: any other tag.
// The rows are the lines of the result, without empty lines at its end.
//
// The rewrites find what these patterns find, match for match (the tests
// hold them to the engine), but are written out by hand: every pattern
// starts at a "<" and is decided by the next few bytes and the ">" that ends
// the tag, where the engine's general search took about three times as long.
// Like the engine's searches, each rewrite's work is bounded in steps, never
// in time, with the engine's share per byte of the text (SearchStepLimit);
// over it, PatternTooComplex is thrown, naming the rewrite's pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// How many rewrites there are, and the pattern of rewrite `n` (from 1), as
// above, for a message.
inline constexpr int kTableRewrites = 5;
std::string TableRewritePattern(int n);

// The rewrites over a text that comes in pieces, so that it is never held
// whole: Add each piece in order, then End. The rows go to `rows` as their
// lines end. `size` is the whole text's size, or more: each rewrite may take
// the steps of a text that long. The rows are the same for any cut into
// pieces.
class TableRewrites {
 public:
  TableRewrites(std::string_view separator, std::size_t size, TextLines& rows);
  ~TableRewrites();
  TableRewrites(const TableRewrites&) = delete;
  TableRewrites& operator=(const TableRewrites&) = delete;

  void Add(std::string_view piece);

  // The end of the text: the last rows go to `rows`, and the empty lines at
  // the end are taken off.
  void End();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel
