#include "extract/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Whitespace without VT: the members of "\s", inside a class and as a class
// of its own.
constexpr std::string_view kSpaceMembers = "\\x09\\x0a\\x0c\\x0d\\x20";

// Multi-line anchors: "^" right after the start or a line separator, "$" right
// before the end or a line separator (CR, LF, VT, FF), never between the CR
// and the LF of a CR LF pair. The library's own newline conventions know no
// VT and FF without also taking byte 0x85.
constexpr std::string_view kLineStart = "(?:(?<![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";
constexpr std::string_view kLineEnd = "(?:(?![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";

// Put after every unbounded repeat: the callout that counts the steps of a
// search (CountSteps). A greedy repeat of "." is the one exception when no
// unbounded repeat follows it: it jumps to the end of the subject at once,
// and the library counts its backtracking; but each step back that starts
// another repeat's scan again must be counted ("^(.*)\s+parkrun$").
constexpr std::string_view kStepCallout = "(?C1)";

// The work one Exec or ReplaceAll may do, in steps: a floor for short
// subjects plus a share per byte of the subject. The library counts its
// backtracking against its match limit (per search); the callouts count how
// far the search moves between them, forward as it scans and back as it
// backtracks, which the library does not count (a search that tries many
// start positions, each scanning far ahead before it fails, backtracks
// little). The patterns of a results page take up to two steps per byte (a
// ".*" that goes back over the page, then a lazy repeat), far below the
// share. Memory is bounded too: the interpreter's depth and heap, the JIT's
// stack.
constexpr std::uint64_t kStepFloor = 1'000'000;
constexpr std::uint64_t kStepsPerByte = 8;
constexpr std::uint64_t kStepCeiling = 4'000'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 16 * 1024 * 1024;

// The syntax a pattern may use, named in the message that refuses the rest.
constexpr std::string_view kSyntax =
    "literal characters, \\ before punctuation, \\s, \\d, \".\", classes \"[...]\" and "
    "\"[^...]\" with ranges, groups \"(...)\", \"(?:...)\" and \"(?i:...)\", modes \"(?i)\", "
    "\"(?m)\", \"(?s)\" at the start, \"|\", \"^\", \"$\", and *, +, ?, {n}, {n,m}, each lazy "
    "with a \"?\" after it";

// Rewrites `pattern` for the library: "\s" without VT, the multi-line anchors
// wherever mode m is on, and the step callouts (kStepCallout). A pattern may
// use only the syntax of kSyntax, which is all the extraction needs; anything
// else makes it return false with the message naming what stands where.
class PatternTranslator {
 public:
  explicit PatternTranslator(std::string_view pattern) : pattern_(pattern) {}

  bool Translate(std::string& out, std::string& message) {
    out.clear();
    out.reserve(pattern_.size() + 64);
    out_ = &out;
    const bool done = TranslateAll();
    if (!done) {
      message = "The pattern \"" + std::string(pattern_) + "\" cannot be used: " + error_ +
                " at offset " + std::to_string(error_at_) + "; a pattern may use " +
                std::string(kSyntax) + ".";
    }
    return done;
  }

 private:
  // What a quantifier may follow.
  enum class Item { kNone, kDot, kOther };

  bool Fail(std::string error, std::size_t at) {
    error_ = std::move(error);
    error_at_ = at;
    return false;
  }

  static bool IsModeLetter(char c) { return c == 'i' || c == 'm' || c == 's'; }

  static bool IsPunctuation(char c) {
    return c >= '!' && c <= '~' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
           !(c >= 'a' && c <= 'z');
  }

  // The end of the mode letters that start at `i`.
  std::size_t ModeLettersEnd(std::size_t i) const {
    while (i < pattern_.size() && IsModeLetter(pattern_[i])) {
      ++i;
    }
    return i;
  }

  static void ApplyModes(std::string_view letters, bool& multiline) {
    if (letters.find('m') != std::string_view::npos) {
      multiline = true;
    }
  }

  bool TranslateAll() {
    const std::size_t n = pattern_.size();
    std::vector<bool> outer;  // the multi-line mode outside each open group
    bool multiline = false;
    Item item = Item::kNone;
    std::size_t i = 0;
    // Modes for the whole pattern: "(?mi)".
    if (pattern_.starts_with("(?")) {
      const std::size_t end = ModeLettersEnd(2);
      if (end > 2 && end < n && pattern_[end] == ')') {
        ApplyModes(pattern_.substr(2, end - 2), multiline);
        out_->append(pattern_.substr(0, end + 1));
        i = end + 1;
      }
    }
    while (i < n) {
      const char c = pattern_[i];
      if (c == '*' || c == '+' || c == '?' || c == '{') {
        if (item == Item::kNone) {
          return Fail("\"" + std::string(1, c) + "\" repeats nothing", i);
        }
        if (!TranslateQuantifier(i, item == Item::kDot)) {
          return false;
        }
        item = Item::kNone;
        continue;
      }
      item = Item::kOther;
      if (c == '\\') {
        if (!TranslateEscape(i)) {
          return false;
        }
      } else if (c == '[') {
        if (!TranslateClass(i)) {
          return false;
        }
      } else if (c == '(') {
        outer.push_back(multiline);
        if (i + 1 < n && pattern_[i + 1] == '?') {
          const std::size_t end = ModeLettersEnd(i + 2);
          if (end < n && pattern_[end] == ':') {
            ApplyModes(pattern_.substr(i + 2, end - i - 2), multiline);
            out_->append(pattern_.substr(i, end + 1 - i));
            i = end + 1;
          } else if (end > i + 2 && end < n && pattern_[end] == ')') {
            return Fail("modes are set only at the start of the pattern or of a group \"(?i:\"", i);
          } else {
            return Fail("\"" + std::string(pattern_.substr(i, 3)) + "\" is no group it takes", i);
          }
        } else if (i + 1 < n && pattern_[i + 1] == '*') {
          return Fail("\"(*\" is no group it takes", i);
        } else {
          *out_ += '(';
          ++i;
        }
        item = Item::kNone;
      } else if (c == ')') {
        if (outer.empty()) {
          return Fail("\")\" closes no group", i);
        }
        multiline = outer.back();
        outer.pop_back();
        *out_ += ')';
        ++i;
      } else if (c == '|' || c == '^' || c == '$') {
        if (c == '|') {
          *out_ += '|';
        } else if (multiline) {
          *out_ += c == '^' ? kLineStart : kLineEnd;
        } else {
          *out_ += c;
        }
        ++i;
        item = Item::kNone;
      } else if (c == ']' || c == '}') {
        return Fail("\"" + std::string(1, c) + "\" outside a class is written with a \\", i);
      } else {
        *out_ += c;
        ++i;
        item = c == '.' ? Item::kDot : Item::kOther;
      }
    }
    if (!outer.empty()) {
      return Fail("a group has no \")\"", n);
    }
    for (auto at = counted_dot_repeats_.rbegin(); at != counted_dot_repeats_.rend(); ++at) {
      out_->insert(*at, kStepCallout);
    }
    return true;
  }

  // "*", "+", "?", "{n}" or "{n,m}" at `i`, with its lazy "?"; the step
  // callout follows it when it repeats without bound (see kStepCallout).
  bool TranslateQuantifier(std::size_t& i, bool repeats_dot) {
    const std::size_t n = pattern_.size();
    const std::size_t start = i;
    bool unbounded = false;
    if (pattern_[i] == '{') {
      std::size_t j = i + 1;
      const auto digits = [&] {
        const std::size_t first = j;
        while (j < n && pattern_[j] >= '0' && pattern_[j] <= '9') {
          ++j;
        }
        return j > first;
      };
      bool counted = digits();
      if (counted && j < n && pattern_[j] == ',') {
        ++j;
        counted = digits();
      }
      if (!counted || j >= n || pattern_[j] != '}') {
        return Fail("\"{\" starts no count {n} or {n,m}", i);
      }
      i = j + 1;
    } else {
      unbounded = pattern_[i] != '?';
      ++i;
    }
    bool lazy = false;
    if (i < n && pattern_[i] == '?') {
      lazy = true;
      ++i;
    }
    if (i < n &&
        (pattern_[i] == '*' || pattern_[i] == '+' || pattern_[i] == '?' || pattern_[i] == '{')) {
      return Fail("\"" + std::string(1, pattern_[i]) + "\" repeats a repeat", i);
    }
    out_->append(pattern_.substr(start, i - start));
    if (unbounded) {
      counted_dot_repeats_.insert(counted_dot_repeats_.end(), open_dot_repeats_.begin(),
                                  open_dot_repeats_.end());
      open_dot_repeats_.clear();
      if (repeats_dot && !lazy) {
        open_dot_repeats_.push_back(out_->size());
      } else if (!BeforeGroupRepeat(i)) {
        *out_ += kStepCallout;
      }
    }
    return true;
  }

  // Whether what stands at `i` is the end of a group repeated without bound,
  // or such a group: every way on from there passes that group's callout or
  // one in it before the search can fail, and the callout counts the whole
  // way moved since the one before. (A repeat right before it needs none.)
  bool BeforeGroupRepeat(std::size_t i) const {
    const std::size_t n = pattern_.size();
    if (i < n && pattern_[i] == '(') {
      // To the ")" that closes it.
      int depth = 0;
      while (i < n) {
        const char c = pattern_[i];
        if (c == '\\') {
          i += 2;
          continue;
        }
        if (c == '[') {
          // To the "]" that closes the class; none stands right after "[".
          for (i += 2; i < n && pattern_[i] != ']'; ++i) {
            i += pattern_[i] == '\\' ? 1 : 0;
          }
        } else if (c == '(') {
          ++depth;
        } else if (c == ')' && --depth == 0) {
          break;
        }
        ++i;
      }
    }
    return i + 1 < n && pattern_[i] == ')' && (pattern_[i + 1] == '*' || pattern_[i + 1] == '+');
  }

  // "\s", "\d", or a backslash before punctuation (a literal) at `i`; inside
  // a class "\s" gives the class's members.
  bool TranslateEscape(std::size_t& i, bool in_class = false) {
    if (i + 1 >= pattern_.size()) {
      return Fail("a \\ ends the pattern", i);
    }
    const char kind = pattern_[i + 1];
    if (kind == 's') {
      if (in_class) {
        *out_ += kSpaceMembers;
      } else {
        *out_ += '[';
        *out_ += kSpaceMembers;
        *out_ += ']';
      }
    } else if (kind == 'd' || IsPunctuation(kind)) {
      out_->append(pattern_.substr(i, 2));
    } else {
      return Fail("\"\\" + std::string(1, kind) + "\" is no escape it takes", i);
    }
    i += 2;
    return true;
  }

  // The class "[...]" or "[^...]" at `i`.
  bool TranslateClass(std::size_t& i) {
    const std::size_t n = pattern_.size();
    const std::size_t start = i;
    *out_ += '[';
    ++i;
    if (i < n && pattern_[i] == '^') {
      *out_ += '^';
      ++i;
    }
    if (i < n && pattern_[i] == ']') {
      return Fail("a class is empty", start);
    }
    while (i < n && pattern_[i] != ']') {
      const char c = pattern_[i];
      if (c == '\\') {
        const bool class_escape = i + 1 < n && (pattern_[i + 1] == 's' || pattern_[i + 1] == 'd');
        if (!TranslateEscape(i, /*in_class=*/true)) {
          return false;
        }
        if (class_escape && i + 1 < n && pattern_[i] == '-' && pattern_[i + 1] != ']') {
          return Fail("a range cannot start at \\s or \\d", i);
        }
      } else if (c == '[') {
        return Fail("\"[\" inside a class is written with a \\", i);
      } else {
        *out_ += c;
        ++i;
      }
    }
    if (i >= n) {
      return Fail("a class has no \"]\"", start);
    }
    *out_ += ']';
    ++i;
    return true;
  }

  std::string_view pattern_;
  std::string* out_ = nullptr;
  // Where in `out_` greedy repeats of "." end that no unbounded repeat has
  // followed yet, and those that one has: the latter get the step callout.
  std::vector<std::size_t> open_dot_repeats_;
  std::vector<std::size_t> counted_dot_repeats_;
  std::string error_;
  std::size_t error_at_ = 0;
};

bool JitAvailable() {
  static const bool available = [] {
    std::uint32_t jit = 0;
    return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit != 0;
  }();
  return available;
}

// The JIT stack of this thread; engines on one thread never match at once.
pcre2_jit_stack* ThreadJitStack() {
  struct Holder {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    ~Holder() { pcre2_jit_stack_free(stack); }
  };
  thread_local Holder holder;
  return holder.stack;
}

// The steps left to the searches of one Exec or ReplaceAll, and where the
// current match attempt stood at its last callout. Each attempt starts
// further on than the one before, so a new start marks a new attempt.
struct StepBudget {
  std::uint64_t left = 0;
  std::size_t attempt = std::string_view::npos;  // where the attempt started
  std::size_t last = 0;                          // where the attempt stood at the callout before
};

// Called after each unbounded repeat: one step, plus the bytes between where
// the attempt stands now and where it stood at the callout before (or where
// it started). A negative result ends the search.
int CountSteps(pcre2_callout_block* block, void* data) {
  auto& budget = *static_cast<StepBudget*>(data);
  if (block->start_match != budget.attempt) {
    budget.attempt = block->start_match;
    budget.last = block->start_match;
  }
  const std::size_t now = block->current_position;
  const std::uint64_t steps = 1 + (now > budget.last ? now - budget.last : budget.last - now);
  budget.last = now;
  if (steps > budget.left) {
    return PCRE2_ERROR_CALLOUT;
  }
  budget.left -= steps;
  return 0;
}

}  // namespace

struct RegexEngine::Impl {
  std::string pattern;  // as the caller wrote it, for the message
  pcre2_code* code = nullptr;
  bool jit = false;
  int capture_count = 0;
  pcre2_match_data* match_data = nullptr;
  pcre2_match_context* match_context = nullptr;
  StepBudget budget;
  int group_count = -1;
  std::vector<std::string> groups;
  std::size_t match_start = 0;
  std::size_t match_end = 0;
  bool partial_jit = false;     // the JIT holds code for partial matching
  std::size_t look_behind = 1;  // the bytes a search may look at before its start

  // A replacement over pieces: the bytes taken and not yet let go. Those
  // before `written` are in the result already and kept only for a search
  // to look back at; the rest wait for the next search, from `search`.
  struct Pieces {
    std::string text;
    std::size_t written = 0;
    std::size_t search = 0;
    bool at_start = true;      // text[0] is the start of the whole text
    std::size_t wait_for = 0;  // no search until `text` holds this many bytes
    std::string replacement;
  } pieces;

  Impl() {
    match_context = pcre2_match_context_create(nullptr);
    pcre2_set_callout(match_context, &CountSteps, &budget);
    pcre2_set_depth_limit(match_context, kDepthLimit);
    pcre2_set_heap_limit(match_context, kHeapLimitKiB);
    if (JitAvailable()) {
      pcre2_jit_stack_assign(match_context, nullptr, ThreadJitStack());
    }
  }

  ~Impl() {
    Clear();
    pcre2_match_context_free(match_context);
  }

  void Clear() {
    pcre2_match_data_free(match_data);
    match_data = nullptr;
    pcre2_code_free(code);
    code = nullptr;
    group_count = -1;
    groups.clear();
  }

  // Compiles `text` in the engine's modes; false with the reason in
  // `message` when it is invalid or uses syntax beyond kSyntax.
  bool Compile(std::string_view text, std::string& message) {
    Clear();
    pattern = text;
    std::string translated;
    if (!PatternTranslator(text).Translate(translated, message)) {
      return false;
    }
    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                         PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP,
                         &error, &error_offset, compile_context);
    pcre2_compile_context_free(compile_context);
    if (code == nullptr) {
      PCRE2_UCHAR reason[256];
      pcre2_get_error_message(error, reason, sizeof reason);
      message = "The pattern \"" + pattern +
                "\" cannot be used: " + reinterpret_cast<const char*>(reason) + ".";
      return false;
    }
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    capture_count = static_cast<int>(captures);
    std::uint32_t behind = 0;
    pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &behind);
    // A look back inside a look ahead starts from further on: one byte more
    // covers the anchors' "after a CR" test.
    look_behind = std::size_t{behind} + 1;
    jit = JitAvailable() && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    partial_jit = false;
    match_data = pcre2_match_data_create_from_pattern(code, nullptr);
    pieces = Pieces{};
    return true;
  }

  // Sets the limits of the searches on `text`: the steps, and the library's
  // match limit for each search.
  void Begin(std::string_view text) { Begin(text.size()); }

  void Begin(std::size_t size) {
    const std::uint64_t limit = SearchStepLimit(size);
    budget = StepBudget{limit};
    pcre2_set_match_limit(match_context, static_cast<std::uint32_t>(limit));
  }

  // Searches `text` from `offset`; true on a match, which then runs from
  // `match_start` to `match_end`. A search that goes over a limit throws
  // PatternTooComplex. Begin(text) comes first.
  bool Match(std::string_view text, std::size_t offset) {
    return Search(text, offset, 0) == Found::kMatch;
  }

  enum class Found { kNone, kMatch, kPartial };

  // Match with the library's `options`; with PCRE2_PARTIAL_HARD, a match
  // that more text might continue or change is kPartial, and starts at
  // `match_start`.
  Found Search(std::string_view text, std::size_t offset, std::uint32_t options) {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(text.data());
    const bool use_jit = (options & PCRE2_PARTIAL_HARD) != 0 ? partial_jit : jit;
    const int rc =
        use_jit
            ? pcre2_jit_match(code, bytes, text.size(), offset, options, match_data, match_context)
            : pcre2_match(code, bytes, text.size(), offset, options | (jit ? PCRE2_NO_JIT : 0),
                          match_data, match_context);
    if (rc == PCRE2_ERROR_NOMATCH) {
      return Found::kNone;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
    if (rc == PCRE2_ERROR_PARTIAL) {
      match_start = ovector[0];
      return Found::kPartial;
    }
    if (rc < 0) {
      throw SearchOverItsLimit(pattern);
    }
    match_start = ovector[0];
    match_end = std::max(ovector[1], ovector[0]);
    return Found::kMatch;
  }

  // Replaces the matches in the waiting text, appending to `out` what is
  // settled. Before the last piece a match the next piece might change
  // stops the searches: the text from its start waits, and is searched again
  // once the waiting text has doubled, so no text is searched again more
  // than a few times over.
  void ReplacePieces(std::string& out, bool last) {
    Pieces& p = pieces;
    std::string_view text = p.text;
    while (p.search <= text.size()) {
      const std::uint32_t options =
          (p.at_start ? 0 : PCRE2_NOTBOL) | (last ? 0 : PCRE2_PARTIAL_HARD);
      const Found found = Search(text, p.search, options);
      if (found == Found::kNone) {
        break;
      }
      if (found == Found::kPartial) {
        out.append(text, p.written, match_start - p.written);
        p.written = match_start;
        p.search = match_start;
        LetGo();
        p.wait_for = p.text.size() + std::max<std::size_t>(p.text.size() - p.written, 4096);
        return;
      }
      const std::size_t start = match_start;
      const std::size_t end = match_end;
      out.append(text, p.written, start - p.written);
      out += p.replacement;
      p.written = end;
      if (end == start) {
        // An empty match: keep the byte after it and search on from there.
        if (end >= text.size()) {
          break;
        }
        out += text[end];
        p.written = end + 1;
      }
      p.search = p.written;
    }
    out.append(text, p.written, std::string_view::npos);
    p.written = p.text.size();
    p.search = p.written;
    p.wait_for = 0;
    LetGo();
  }

  // Drops the written text but the bytes a search may look back at.
  void LetGo() {
    Pieces& p = pieces;
    const std::size_t keep_from = p.written - std::min(p.written, look_behind);
    if (keep_from == 0) {
      return;
    }
    p.text.erase(0, keep_from);
    p.written -= keep_from;
    p.search -= keep_from;
    p.at_start = false;
    // Positions now count from elsewhere: the next callout starts an attempt.
    budget.attempt = std::string_view::npos;
  }
};

std::uint64_t SearchStepLimit(std::size_t size) {
  return std::min(kStepFloor + kStepsPerByte * size, kStepCeiling);
}

PatternTooComplex SearchOverItsLimit(std::string_view pattern) {
  return PatternTooComplex("The page is too complex to read: a search for \"" +
                           std::string(pattern) + "\" went over its limit.");
}

RegexEngine::RegexEngine() : impl_(std::make_unique<Impl>()) {}

RegexEngine::~RegexEngine() = default;

bool RegexEngine::SetPattern(std::string_view pattern, std::string& message) {
  return impl_->Compile(pattern, message);
}

bool RegexEngine::SetPattern(std::string_view pattern) {
  std::string message;
  return impl_->Compile(pattern, message);
}

bool RegexEngine::Exec(std::string_view subject) {
  impl_->group_count = -1;
  if (subject.empty() || impl_->code == nullptr) {
    return false;
  }
  impl_->Begin(subject);
  if (!impl_->Match(subject, 0)) {
    return false;
  }
  // The groups are copied now: the subject need not outlive the call. Their
  // strings are kept from match to match, with the room they had.
  const int count = impl_->capture_count;
  impl_->groups.resize(count);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->match_data);
  for (int n = 1; n <= count; ++n) {
    const PCRE2_SIZE start = ovector[2 * n];
    const PCRE2_SIZE end = ovector[2 * n + 1];
    if (start != PCRE2_UNSET && end != PCRE2_UNSET && end > start) {
      impl_->groups[n - 1].assign(subject.substr(start, end - start));
    } else {
      impl_->groups[n - 1].clear();
    }
  }
  impl_->group_count = count;
  return true;
}

int RegexEngine::GroupCount() const { return impl_->group_count; }

std::size_t RegexEngine::MatchStart() const {
  return impl_->group_count < 0 ? std::string_view::npos : impl_->match_start;
}

std::size_t RegexEngine::MatchEnd() const {
  return impl_->group_count < 0 ? std::string_view::npos : impl_->match_end;
}

std::string RegexEngine::Group(int n) const {
  if (n < 1 || n > impl_->group_count) {
    return std::string();
  }
  return impl_->groups[n - 1];
}

std::string RegexEngine::ReplaceAll(std::string_view subject, std::string_view replacement) {
  std::string out;
  ReplaceAll(subject, replacement, out);
  return out;
}

void RegexEngine::ReplaceAll(std::string_view subject, std::string_view replacement,
                             std::string& out) {
  out.clear();
  if (subject.empty() || impl_->code == nullptr) {
    out.assign(subject);
    return;
  }
  impl_->Begin(subject);
  std::size_t copied = 0;
  std::size_t offset = 0;
  while (offset <= subject.size() && impl_->Match(subject, offset)) {
    const std::size_t start = impl_->match_start;
    const std::size_t end = impl_->match_end;
    if (out.capacity() < subject.size()) {
      // Room for a result somewhat longer than the subject (">" becoming
      // ">" LF, for one): a result that outgrew its room would be copied
      // whole into fresh memory, and room never written takes none.
      out.reserve(subject.size() + subject.size() / 4);
    }
    out.append(subject, copied, start - copied);
    out += replacement;
    copied = end;
    if (end == start) {
      // An empty match: keep the byte after it and search on from there.
      if (end >= subject.size()) {
        break;
      }
      out += subject[end];
      copied = end + 1;
    }
    offset = copied;
  }
  out.append(subject, copied, std::string_view::npos);
}

void RegexEngine::BeginPieces(std::size_t size, std::string_view replacement) {
  Impl& impl = *impl_;
  impl.pieces = Impl::Pieces{};
  impl.pieces.replacement = replacement;
  if (impl.code == nullptr) {
    return;
  }
  if (impl.jit && !impl.partial_jit) {
    impl.partial_jit = pcre2_jit_compile(impl.code, PCRE2_JIT_PARTIAL_HARD) == 0;
  }
  impl.Begin(size);
}

std::string& RegexEngine::PieceRoom() { return impl_->pieces.text; }

void RegexEngine::AddWrittenPiece(std::string& out) {
  Impl::Pieces& pieces = impl_->pieces;
  if (impl_->code == nullptr) {
    out.append(pieces.text);
    pieces.text.clear();
    return;
  }
  if (pieces.text.size() >= pieces.wait_for) {
    impl_->ReplacePieces(out, /*last=*/false);
  }
}

void RegexEngine::EndPieces(std::string& out) {
  Impl::Pieces& pieces = impl_->pieces;
  if (impl_->code != nullptr && !(pieces.at_start && pieces.text.empty())) {
    impl_->ReplacePieces(out, /*last=*/true);
  }
  impl_->pieces = Impl::Pieces{};
}

}  // namespace quorvel
