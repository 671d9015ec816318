#include "extract/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Whitespace without VT, written with escapes so that extended syntax leaves
// it alone; used inside a class and as a class of its own.
constexpr std::string_view kSpaceMembers = "\\x09\\x0a\\x0c\\x0d\\x20";
constexpr std::string_view kNonSpaceMembers = "\\x00-\\x08\\x0b\\x0e-\\x1f\\x21-\\xff";

// Multi-line anchors: "^" right after the start or a line separator, "$" right
// before the end or a line separator (CR, LF, VT, FF), never between the CR
// and the LF of a CR LF pair. The library's own newline conventions know no
// VT and FF without also taking byte 0x85.
constexpr std::string_view kLineStart = "(?:(?<![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";
constexpr std::string_view kLineEnd = "(?:(?![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";

// Put after every unbounded repeat of anything but ".": the callout that
// counts the steps of a search (CountSteps).
constexpr std::string_view kStepCallout = "(?C1)";

// The work one Exec or ReplaceAll may do, in steps: a floor for short
// subjects plus a share per byte of the subject. The library counts its
// backtracking against its match limit (per search); the callouts count how
// far repeats scan forward, which the library does not count (a search that
// tries many start positions, each scanning far ahead before it fails,
// backtracks little). The patterns of a results page take up to three steps
// per byte, the heading's three ".*" each backtracking over the page. Memory
// is bounded too: the interpreter's depth and heap, the JIT's stack.
constexpr std::uint64_t kStepFloor = 1'000'000;
constexpr std::uint64_t kStepsPerByte = 8;
constexpr std::uint64_t kStepCeiling = 4'000'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 16 * 1024 * 1024;

struct Modes {
  bool multiline = false;
  bool extended = false;
};

bool IsFlagLetter(char c) {
  return std::string_view("imnsxJU-^").find(c) != std::string_view::npos;
}

// Applies the letters of an inline option setting ("mi", "-m", "^x") to `modes`.
void ApplyFlags(std::string_view letters, Modes& modes) {
  bool on = true;
  for (const char c : letters) {
    if (c == '^') {
      modes = Modes{};
    } else if (c == '-') {
      on = false;
    } else if (c == 'm') {
      modes.multiline = on;
    } else if (c == 'x') {
      modes.extended = on;
    }
  }
}

// Copies an escape sequence that starts at the backslash `pattern[i]` to
// `out`, with "\s" and "\S" turned into the members of the class (inside a
// class) or a class of their own (outside one). Returns the index after it.
std::size_t CopyEscape(std::string_view pattern, std::size_t i, bool in_class,
                       std::string& out) {
  const std::size_t n = pattern.size();
  if (i + 1 >= n) {
    out += pattern[i];
    return i + 1;
  }
  const char kind = pattern[i + 1];
  if (kind == 's' || kind == 'S') {
    const std::string_view members = kind == 's' ? kSpaceMembers : kNonSpaceMembers;
    if (in_class) {
      out += members;
      // A hyphen after a class escape is a literal, not a range.
      if (i + 3 < n && pattern[i + 2] == '-' && pattern[i + 3] != ']') {
        out += "\\-";
        return i + 3;
      }
    } else {
      out += kind == 's' ? "[" : "[^";
      out += kSpaceMembers;
      out += ']';
    }
    return i + 2;
  }
  if (kind == 'Q') {
    const std::size_t end = pattern.find("\\E", i + 2);
    const std::size_t stop = end == std::string_view::npos ? n : end + 2;
    out += pattern.substr(i, stop - i);
    return stop;
  }
  if (kind == 'c' && i + 2 < n) {
    out += pattern.substr(i, 3);
    return i + 3;
  }
  if (std::string_view("xopPgkN").find(kind) != std::string_view::npos && i + 2 < n &&
      pattern[i + 2] == '{') {
    const std::size_t end = pattern.find('}', i + 3);
    const std::size_t stop = end == std::string_view::npos ? n : end + 1;
    out += pattern.substr(i, stop - i);
    return stop;
  }
  out += pattern.substr(i, 2);
  return i + 2;
}

// Copies the character class that starts at `pattern[i]` ("[") to `out`.
// Returns the index after its closing "]".
std::size_t CopyClass(std::string_view pattern, std::size_t i, std::string& out) {
  const std::size_t n = pattern.size();
  out += '[';
  ++i;
  if (i < n && pattern[i] == '^') {
    out += '^';
    ++i;
  }
  if (i < n && pattern[i] == ']') {
    out += ']';
    ++i;
  }
  while (i < n) {
    const char c = pattern[i];
    if (c == '\\') {
      i = CopyEscape(pattern, i, /*in_class=*/true, out);
    } else if (c == '[' && i + 1 < n &&
               (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '=')) {
      const std::string_view closing = pattern[i + 1] == ':' ? ":]" : pattern[i + 1] == '.' ? ".]" : "=]";
      const std::size_t end = pattern.find(closing, i + 2);
      const std::size_t stop = end == std::string_view::npos ? n : end + 2;
      const std::string_view posix = pattern.substr(i, stop - i);
      if (posix == "[:space:]") {
        out += kSpaceMembers;
      } else if (posix == "[:^space:]") {
        out += kNonSpaceMembers;
      } else {
        out += posix;
      }
      i = stop;
    } else if (c == ']') {
      out += ']';
      return i + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return i;
}

// The length of the quantifier that starts at `pattern[i]` when it repeats
// without bound ("*", "+", "{2,}"), its lazy or possessive mark included;
// 0 otherwise.
std::size_t UnboundedQuantifier(std::string_view pattern, std::size_t i) {
  std::size_t end = i;
  if (pattern[i] == '*' || pattern[i] == '+') {
    end = i + 1;
  } else if (pattern[i] == '{') {
    std::size_t j = i + 1;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
      ++j;
    }
    if (j == i + 1 || pattern.substr(j, 2) != ",}") {
      return 0;
    }
    end = j + 2;
  } else {
    return 0;
  }
  if (end < pattern.size() && (pattern[end] == '?' || pattern[end] == '+')) {
    ++end;
  }
  return end - i;
}

// Rewrites `pattern` for the library: "\s" without VT, the multi-line
// anchors wherever mode m is on, and the step callout after every unbounded
// repeat of anything but ".". Inline option settings are followed through
// their groups, so "(?m:...)" and "(?-m)" scope as the library scopes them.
std::string TranslatePattern(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 64);
  std::vector<Modes> outer;
  Modes modes;
  // Whether the item a quantifier would repeat is ".": a dot repeat jumps to
  // the end of the subject at once, and the library counts its backtracking.
  bool after_dot = false;
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    bool dot = false;
    if (const std::size_t length = UnboundedQuantifier(pattern, i); length > 0 && i > 0) {
      out += pattern.substr(i, length);
      i += length;
      if (!after_dot) {
        out += kStepCallout;
      }
      continue;
    }
    if (c == '\\') {
      i = CopyEscape(pattern, i, /*in_class=*/false, out);
    } else if (c == '[') {
      i = CopyClass(pattern, i, out);
    } else if (modes.extended && c == '#') {
      const std::size_t end = pattern.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? n : end + 1;
      out += pattern.substr(i, stop - i);
      i = stop;
    } else if (c == '(' && pattern.substr(i, 3) == "(?#") {
      const std::size_t end = pattern.find(')', i);
      const std::size_t stop = end == std::string_view::npos ? n : end + 1;
      out += pattern.substr(i, stop - i);
      i = stop;
    } else if (c == '(' && i + 1 < n && pattern[i + 1] == '*') {
      // A verb or start option "(*NAME...)" opens no group; an alphabetic
      // assertion "(*pla:...)" does.
      if (i + 2 < n && pattern[i + 2] >= 'a' && pattern[i + 2] <= 'z') {
        outer.push_back(modes);
        out += '(';
        ++i;
        continue;
      }
      const std::size_t end = pattern.find(')', i);
      const std::size_t stop = end == std::string_view::npos ? n : end + 1;
      out += pattern.substr(i, stop - i);
      i = stop;
    } else if (c == '(' && i + 1 < n && pattern[i + 1] == '?') {
      std::size_t j = i + 2;
      while (j < n && IsFlagLetter(pattern[j])) {
        ++j;
      }
      const std::string_view letters = pattern.substr(i + 2, j - i - 2);
      if (j < n && pattern[j] == ')') {
        ApplyFlags(letters, modes);
        out += pattern.substr(i, j + 1 - i);
        i = j + 1;
      } else if (j < n && pattern[j] == ':') {
        outer.push_back(modes);
        ApplyFlags(letters, modes);
        out += pattern.substr(i, j + 1 - i);
        i = j + 1;
      } else {
        outer.push_back(modes);
        out += '(';
        ++i;
      }
    } else if (c == '(') {
      outer.push_back(modes);
      out += '(';
      ++i;
    } else if (c == ')') {
      if (!outer.empty()) {
        modes = outer.back();
        outer.pop_back();
      }
      out += ')';
      ++i;
    } else if (c == '^' && modes.multiline) {
      out += kLineStart;
      ++i;
    } else if (c == '$' && modes.multiline) {
      out += kLineEnd;
      ++i;
    } else {
      dot = c == '.';
      out += c;
      ++i;
    }
    after_dot = dot;
  }
  return out;
}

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

// The steps left to the searches of one Exec or ReplaceAll, and how far the
// current match attempt has reached. Each attempt starts further on than the
// one before, so a new start marks a new attempt.
struct StepBudget {
  std::uint64_t left = 0;
  std::size_t attempt = std::string_view::npos;  // where the attempt started
  std::size_t reach = 0;
};

// Called after each unbounded repeat: one step, plus the bytes by which the
// attempt now reaches further than before. A negative result ends the search.
int CountSteps(pcre2_callout_block* block, void* data) {
  auto& budget = *static_cast<StepBudget*>(data);
  if (block->start_match != budget.attempt) {
    budget.attempt = block->start_match;
    budget.reach = block->start_match;
  }
  std::uint64_t steps = 1;
  if (block->current_position > budget.reach) {
    steps += block->current_position - budget.reach;
    budget.reach = block->current_position;
  }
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

  // Compiles `text` in the engine's modes; false when it is invalid.
  bool Compile(std::string_view text) {
    Clear();
    pattern = text;
    const std::string translated = TranslatePattern(text);
    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                         PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP,
                         &error, &error_offset, compile_context);
    pcre2_compile_context_free(compile_context);
    if (code == nullptr) {
      return false;
    }
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    capture_count = static_cast<int>(captures);
    jit = JitAvailable() && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    match_data = pcre2_match_data_create_from_pattern(code, nullptr);
    return true;
  }

  // Sets the limits of the searches on `text`: the steps, and the library's
  // match limit for each search.
  void Begin(std::string_view text) {
    const std::uint64_t limit =
        std::min(kStepFloor + kStepsPerByte * text.size(), kStepCeiling);
    budget = StepBudget{limit};
    pcre2_set_match_limit(match_context, static_cast<std::uint32_t>(limit));
  }

  // Searches `text` from `offset`; true on a match, which then runs from
  // `match_start` to `match_end`. A search that goes over a limit throws
  // PatternTooComplex. Begin(text) comes first.
  bool Match(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(text.data());
    const int rc =
        jit ? pcre2_jit_match(code, bytes, text.size(), offset, 0, match_data, match_context)
            : pcre2_match(code, bytes, text.size(), offset, 0, match_data, match_context);
    if (rc == PCRE2_ERROR_NOMATCH) {
      return false;
    }
    if (rc < 0) {
      throw PatternTooComplex("The page is too complex to read: a search for \"" + pattern +
                              "\" went over its limit.");
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
    match_start = ovector[0];
    match_end = std::max(ovector[1], ovector[0]);
    return true;
  }
};

RegexEngine::RegexEngine() : impl_(std::make_unique<Impl>()) {}

RegexEngine::~RegexEngine() = default;

bool RegexEngine::SetPattern(std::string_view pattern) { return impl_->Compile(pattern); }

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

}  // namespace quorvel
