#include "extract/table_rewrites.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "extract/page_text.h"
#include "extract/regex_engine.h"
#include "util/byte_search.h"

namespace quorvel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Text that waits for more text is searched again only once the waiting text
// has grown by as much again, and at least by this many bytes.
constexpr std::size_t kLeastWait = 4096;

enum class Rewrite { kRowEnd, kRowStart, kEdgeCellTags, kCellBoundary, kOtherTag };

// What "^" and "$" of a multi-line pattern stand next to.
bool IsLineSeparator(char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Each CR LF pair and lone CR of a text that comes in pieces becomes one LF,
// as the list of lines has it; a pair may be split between two pieces.
class LineEnds {
 public:
  // The piece that `text` holds from `from` on, so rewritten in place.
  void Compact(std::string& text, std::size_t from) {
    if (from == text.size()) {
      return;  // nothing new: a CR before still waits for what follows it
    }
    if (after_cr_ && text[from] == '\n') {
      text.erase(from, 1);
    }
    after_cr_ = false;
    if (text.find('\r', from) == std::string::npos) {
      return;
    }
    after_cr_ = text.back() == '\r';
    text.resize(from + CompactLineEnds(text.data() + from, text.size() - from));
  }

 private:
  bool after_cr_ = false;
};

// What a search from one "<" found: a match, which ends before `end`; none;
// or, before the last piece, nothing yet: the text ends before it is known.
enum class Outcome { kNoMatch, kMatch, kMore };

struct Found {
  Outcome outcome;
  std::size_t end = 0;
};

// One rewrite over a text that comes in pieces: the text taken and not yet
// let go. The bytes before `written` are in the result already, kept only
// for "^" to look back at; the rest wait for the next search, from `search`.
class Pass {
 public:
  Pass(Rewrite rewrite, std::string replacement, int number, std::size_t size)
      : rewrite_(rewrite),
        replacement_(std::move(replacement)),
        number_(number),
        steps_left_(SearchStepLimit(size)) {}

  // Where the previous step writes its result.
  std::string& Room() { return text_; }

  // Rewrites what waits, appending to `out` what no later piece can change,
  // and the rest as well when `last`.
  void Run(std::string& out, bool last) {
    const std::size_t from = out.size();
    if (last || text_.size() >= wait_for_) {
      ReplaceMatches(out, last);
    }
    line_ends_.Compact(out, from);
  }

 private:
  void ReplaceMatches(std::string& out, bool last) {
    switch (rewrite_) {
      case Rewrite::kRowEnd:
        return ReplaceMatchesOf<Rewrite::kRowEnd>(out, last);
      case Rewrite::kRowStart:
        return ReplaceMatchesOf<Rewrite::kRowStart>(out, last);
      case Rewrite::kEdgeCellTags:
        return ReplaceMatchesOf<Rewrite::kEdgeCellTags>(out, last);
      case Rewrite::kCellBoundary:
        return ReplaceMatchesOf<Rewrite::kCellBoundary>(out, last);
      case Rewrite::kOtherTag:
        return ReplaceMatchesOf<Rewrite::kOtherTag>(out, last);
    }
  }

  // Where the next "<" at or after `at` stands that may start a match: one
  // that the bytes a match needs right after it follow, as far as the text
  // goes. Every other "<" starts none.
  template <Rewrite kRewrite>
  static std::size_t NextStart(std::string_view text, std::size_t at) {
    using Lt = AnyOf<'<'>;
    using Slash = AnyOf<'/'>;
    using T = AnyLetter<'t'>;
    using Cell = AnyLetter<'d', 'h'>;
    if constexpr (kRewrite == Rewrite::kRowEnd) {
      return FindSeldomSequence<Lt, Slash, T, AnyLetter<'r'>>(text, at);
    } else if constexpr (kRewrite == Rewrite::kRowStart) {
      return FindSeldomSequence<Lt, T, AnyLetter<'r'>>(text, at);
    } else if constexpr (kRewrite == Rewrite::kEdgeCellTags) {
      // A cell's opening or closing tag; Try reads the rest.
      return FindTagStart<T, Cell>(text, at);
    } else if constexpr (kRewrite == Rewrite::kCellBoundary) {
      return FindSeldomSequence<Lt, Slash, T, Cell>(text, at);
    } else {
      return FindAnyByte<'<'>(text, at);
    }
  }

  template <Rewrite kRewrite>
  void ReplaceMatchesOf(std::string& out, bool last) {
    const std::string_view text = text_;
    std::size_t at = search_;
    while ((at = NextStart<kRewrite>(text, at)) != kNone) {
      looked_at_ = 1;
      const Found found = Try<kRewrite>(text, at, last);
      Count(looked_at_);
      if (found.outcome == Outcome::kNoMatch) {
        ++at;
        continue;
      }
      out.append(text.data() + written_, at - written_);
      if (found.outcome == Outcome::kMore) {
        // From this "<" on, the text waits for more.
        written_ = at;
        search_ = at;
        LetGo();
        wait_for_ = text_.size() + std::max(text_.size() - written_, kLeastWait);
        return;
      }
      if (!replacement_.empty()) {
        out += replacement_;
      }
      written_ = found.end;
      at = found.end;
    }
    out.append(text, written_, kNone);
    written_ = text.size();
    search_ = written_;
    wait_for_ = 0;
    LetGo();
  }

  // The search of this rewrite from the "<" at `at`.
  template <Rewrite kRewrite>
  Found Try(std::string_view text, std::size_t at, bool last) {
    const Found more{last ? Outcome::kNoMatch : Outcome::kMore};
    const Found none{Outcome::kNoMatch};
    // The bytes from `from` on, one for each test, in order.
    const auto prefix = [&](std::size_t from, auto... tests) {
      Found found{Outcome::kMatch, from};
      const auto one = [&](auto test) {
        if (found.end >= text.size()) {
          found.outcome = more.outcome;
          return false;
        }
        if (!test(text[found.end])) {
          found.outcome = Outcome::kNoMatch;
          return false;
        }
        ++found.end;
        return true;
      };
      (one(tests) && ...);
      looked_at_ += found.end - from;
      return found;
    };
    const auto lt = &AnyOf<'<'>::Has;
    const auto slash = &AnyOf<'/'>::Has;
    const auto t = &AnyLetter<'t'>::Has;
    const auto r = &AnyLetter<'r'>::Has;
    const auto cell_letter = &AnyLetter<'d', 'h'>::Has;
    if constexpr (kRewrite == Rewrite::kRowEnd) {
      const Found start = prefix(at + 1, slash, t, r);
      if (start.outcome != Outcome::kMatch) {
        return start;
      }
      const std::size_t close = NextClose(text, start.end);
      return close == kNone ? more : Found{Outcome::kMatch, close + 1};
    } else if constexpr (kRewrite == Rewrite::kRowStart) {
      const Found start = prefix(at + 1, t, r);
      return start.outcome != Outcome::kMatch ? start : EndOfTag(text, start.end, more);
    } else if constexpr (kRewrite == Rewrite::kEdgeCellTags) {
      const bool closing = at + 1 < text.size() && text[at + 1] == '/';
      const Found start = prefix(at + 1 + (closing ? 1 : 0), t, cell_letter);
      if (start.outcome != Outcome::kMatch) {
        return start;
      }
      const Found tag = EndOfTag(text, start.end, more);
      if (tag.outcome != Outcome::kMatch) {
        return tag;
      }
      // An opening tag that begins a line.
      if (!closing && (at == 0 ? at_start_ : IsLineSeparator(text[at - 1]))) {
        return tag;
      }
      // A tag that ends a line, or the text.
      if (tag.end == text.size()) {
        return last ? tag : more;
      }
      return IsLineSeparator(text[tag.end]) ? tag : none;
    } else if constexpr (kRewrite == Rewrite::kCellBoundary) {
      const Found end_tag = prefix(at + 1, slash, t, cell_letter);
      if (end_tag.outcome != Outcome::kMatch) {
        return end_tag;
      }
      const std::size_t close = NextClose(text, end_tag.end);
      if (close == kNone) {
        return more;
      }
      const Found start = prefix(close + 1, lt, t, cell_letter);
      return start.outcome != Outcome::kMatch ? start : EndOfTag(text, start.end, more);
    } else {
      return EndOfTag(text, at + 1, more);
    }
  }

  // The end of a tag whose inside starts at `from`: after the first ">" that
  // no quoted value holds. `at_end` when the text ends first, or a quoted
  // value opens and never closes.
  Found EndOfTag(std::string_view text, std::size_t from, Found at_end) {
    if (NextClose(text, from) == kNone) {
      return at_end;  // no ">" at all: nothing further need be looked at
    }
    const std::size_t close = TagEnd(text, from);
    looked_at_ += (close == kNone ? text.size() : close + 1) - from;
    return close == kNone ? at_end : Found{Outcome::kMatch, close + 1};
  }

  // Where the first ">" at or after `from` stands, or kNone; remembered,
  // since the searches from one "<" after another ask for it again.
  std::size_t NextClose(std::string_view text, std::size_t from) {
    if (close_ != kNone
            ? close_from_ <= from && from <= close_
            : close_from_ != kNone && close_from_ <= from && close_size_ == text.size()) {
      return close_;
    }
    close_from_ = from;
    close_size_ = text.size();
    close_ = FindAnyByte<'>'>(text, from);
    looked_at_ += (close_ == kNone ? text.size() : close_ + 1) - from;
    return close_;
  }

  void Count(std::uint64_t steps) {
    if (steps > steps_left_) {
      throw SearchOverItsLimit(TableRewritePattern(number_));
    }
    steps_left_ -= steps;
  }

  // Drops the written text but the byte that "^" looks back at.
  void LetGo() {
    const std::size_t keep_from = written_ - std::min<std::size_t>(written_, 1);
    if (keep_from == 0) {
      return;
    }
    text_.erase(0, keep_from);
    written_ -= keep_from;
    search_ -= keep_from;
    at_start_ = false;
    close_from_ = kNone;
    close_ = kNone;
  }

  Rewrite rewrite_;
  std::string replacement_;
  int number_;
  std::uint64_t steps_left_;
  std::uint64_t looked_at_ = 0;  // the bytes the search from one "<" looked at
  std::string text_;
  std::size_t written_ = 0;
  std::size_t search_ = 0;
  bool at_start_ = true;      // text_[0] is the start of the whole text
  std::size_t wait_for_ = 0;  // no search until text_ holds this many bytes
  std::size_t close_from_ = kNone;
  std::size_t close_ = kNone;
  std::size_t close_size_ = 0;
  LineEnds line_ends_;
};

}  // namespace

std::string TableRewritePattern(int n) {
  const std::string tag(kTagInsidePattern);
  switch (n) {
    case 1:
      return "(?i)</tr[^>]*>";
    case 2:
      return "(?i)<tr" + tag + ">";
    case 3:
      return "(?im)^<t[dh]" + tag + ">|</?t[dh]" + tag + ">$";
    case 4:
      return "(?i)</t[dh][^>]*><t[dh]" + tag + ">";
    case 5:
      return "(?i)<" + tag + ">";
    default:
      return std::string();
  }
}

struct TableRewrites::Impl {
  Impl(std::string_view separator, std::size_t size, TextLines& rows)
      : passes{Pass(Rewrite::kRowEnd, "\n", 1, size), Pass(Rewrite::kRowStart, "", 2, size),
               Pass(Rewrite::kEdgeCellTags, "", 3, size),
               Pass(Rewrite::kCellBoundary, std::string(separator), 4, size),
               Pass(Rewrite::kOtherTag, "", 5, size)},
        rows(rows) {}

  // Each rewrite over what it holds; each writes its result where the next
  // one takes its text. Then the rows that ended.
  void Run(bool last) {
    for (std::size_t i = 0; i < passes.size(); ++i) {
      passes[i].Run(i + 1 < passes.size() ? passes[i + 1].Room() : settled, last);
    }
    const std::string_view text = settled;
    std::size_t at = 0;
    for (std::size_t end = text.find('\n'); end != kNone; end = text.find('\n', at)) {
      line.append(text, at, end - at);
      rows.push_back(std::move(line));
      line.clear();
      at = end + 1;
    }
    line.append(text, at, kNone);
    settled.clear();
  }

  std::array<Pass, kTableRewrites> passes;
  std::string settled;  // the last rewrite's result, cut into rows as it comes
  std::string line;     // the row not yet ended
  TextLines& rows;
};

TableRewrites::TableRewrites(std::string_view separator, std::size_t size, TextLines& rows)
    : impl_(std::make_unique<Impl>(separator, size, rows)) {}

TableRewrites::~TableRewrites() = default;

void TableRewrites::Add(std::string_view piece) {
  impl_->passes.front().Room().append(piece);
  impl_->Run(/*last=*/false);
}

void TableRewrites::End() {
  impl_->Run(/*last=*/true);
  TextLines& rows = impl_->rows;
  rows.push_back(std::move(impl_->line));
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
}

}  // namespace quorvel
