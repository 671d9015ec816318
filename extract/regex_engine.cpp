#include "extract/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvel {
namespace {

// Whitespace without VT, written with escapes so that extended syntax leaves
// it alone; used inside a class and as a class of its own.
constexpr std::string_view kSpaceMembers = "\\x09\\x0a\\x0c\\x0d\\x20";
constexpr std::string_view kNonSpaceMembers = "\\x00-\\x08\\x0b\\x0e-\\x1f\\x21-\\xff";

// Multi-line anchors: "^" right after the start or a line separator, "$" right
// before the end or a line separator (CR, LF, VT, FF), never between the CR
// and the LF of a CR LF pair.
constexpr std::string_view kLineStart = "(?:(?<![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";
constexpr std::string_view kLineEnd = "(?:(?![^\\n\\x0b\\f\\r])(?!(?<=\\r)\\n))";

// The steps one match may take before it ends as a failed match: a few per
// byte of the subject (a pattern with three greedy ".*" takes about three),
// plus a floor for short subjects. Backtracking beyond that is treated as
// runaway.
constexpr std::uint64_t kMatchLimitFloor = 1'000'000;
constexpr std::uint64_t kMatchLimitPerByte = 8;
constexpr std::uint64_t kMatchLimitCeiling = 1'000'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 16 * 1024 * 1024;

// The time one search may take: a floor plus a share per MiB of the subject.
// Backtracking is bounded by the step limit above, but a search that tries
// many start positions, each scanning far ahead before it fails ("<<<<..."
// against "<[^>]*>"), takes no backtracking steps; a callout at every start
// position checks the clock (every kClockInterval positions, so that short
// searches never read it).
constexpr std::chrono::milliseconds kTimeFloor{100};
constexpr std::chrono::microseconds kTimePerMiB{10'000};
constexpr unsigned kClockInterval = 16;

// Put in front of every pattern: the callout that checks the time.
constexpr std::string_view kStartCallout = "(?C1)";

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

// Rewrites `pattern` for the library: "\s" without VT, and the multi-line
// anchors wherever mode m is on. Inline option settings are followed through
// their groups, so "(?m:...)" and "(?-m)" scope as the library scopes them.
std::string TranslatePattern(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 64);
  std::vector<Modes> outer;
  Modes modes;
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  // Start options "(*NAME)" must stay in front.
  while (i + 2 < n && pattern[i] == '(' && pattern[i + 1] == '*' && pattern[i + 2] >= 'A' &&
         pattern[i + 2] <= 'Z') {
    const std::size_t end = pattern.find(')', i);
    const std::size_t stop = end == std::string_view::npos ? n : end + 1;
    out += pattern.substr(i, stop - i);
    i = stop;
  }
  out += kStartCallout;
  while (i < n) {
    const char c = pattern[i];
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
      std::size_t j = i + 2;
      if (j < n && pattern[j] >= 'a' && pattern[j] <= 'z') {
        outer.push_back(modes);
        out += '(';
        ++i;
        continue;
      }
      const std::size_t end = pattern.find(')', j);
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
      out += c;
      ++i;
    }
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

// A compiled pattern: read-only once built, so engines share it.
struct CompiledPattern {
  pcre2_code* code = nullptr;
  bool jit = false;
  int capture_count = 0;
  // Set when the pattern is plain text: it is then searched for directly,
  // which finds the same matches without the library's cost per match.
  std::optional<std::string> literal;

  ~CompiledPattern() { pcre2_code_free(code); }
};

// The text that `pattern` matches when it is plain text, possibly behind
// "(?s)" or "(?m)", which change nothing for plain text.
std::optional<std::string> PlainText(std::string_view pattern) {
  if (pattern.starts_with("(?")) {
    const std::size_t end = pattern.find(')');
    if (end == std::string_view::npos ||
        pattern.substr(2, end - 2).find_first_not_of("sm") != std::string_view::npos) {
      return std::nullopt;
    }
    pattern.remove_prefix(end + 1);
  }
  if (pattern.empty() || pattern.find_first_of("\\^$.|?*+()[]{}") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(pattern);
}

// Compiles `pattern` in the engine's modes; null when it is invalid.
std::shared_ptr<const CompiledPattern> Compile(std::string_view pattern) {
  const std::string translated = TranslatePattern(pattern);
  pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(
      reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
      PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &error,
      &error_offset, compile_context);
  pcre2_compile_context_free(compile_context);
  if (code == nullptr) {
    return nullptr;
  }
  auto compiled = std::make_shared<CompiledPattern>();
  compiled->code = code;
  std::uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->capture_count = static_cast<int>(captures);
  compiled->literal = PlainText(pattern);
  compiled->jit = !compiled->literal && JitAvailable() &&
                  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  return compiled;
}

// The patterns compiled on this thread, by their text. Extraction uses a few
// dozen fixed patterns, many of them once per results row; compiling (and
// JIT-compiling) each only once keeps a row cheap. The cache is emptied when
// it grows past a bound, so arbitrary patterns cannot make it grow for ever.
constexpr std::size_t kCacheBound = 256;

std::shared_ptr<const CompiledPattern> CachedCompile(std::string_view pattern) {
  thread_local std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>> cache;
  const std::string key(pattern);
  if (const auto found = cache.find(key); found != cache.end()) {
    return found->second;
  }
  auto compiled = Compile(pattern);
  if (cache.size() >= kCacheBound) {
    cache.clear();
  }
  cache.emplace(key, compiled);
  return compiled;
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

// The time limit of the searches that one Exec or ReplaceAll runs.
struct TimeLimit {
  using Clock = std::chrono::steady_clock;
  Clock::duration budget{};
  Clock::time_point deadline{};  // set at the first clock reading
  unsigned calls = 0;

  void Start(std::size_t subject_size) {
    budget = kTimeFloor + std::chrono::duration_cast<Clock::duration>(
                              kTimePerMiB * static_cast<std::int64_t>(subject_size >> 20));
    deadline = Clock::time_point{};
    calls = 0;
  }
};

// Called at each start position; a negative result ends the search.
int CheckTime(pcre2_callout_block*, void* data) {
  auto& limit = *static_cast<TimeLimit*>(data);
  if (++limit.calls % kClockInterval != 0) {
    return 0;
  }
  const auto now = TimeLimit::Clock::now();
  if (limit.deadline == TimeLimit::Clock::time_point{}) {
    limit.deadline = now + limit.budget;
    return 0;
  }
  return now > limit.deadline ? PCRE2_ERROR_CALLOUT : 0;
}

}  // namespace

struct RegexEngine::Impl {
  std::shared_ptr<const CompiledPattern> pattern;
  pcre2_match_data* match_data = nullptr;
  pcre2_match_context* match_context = nullptr;
  int group_count = -1;
  std::vector<std::string> groups;
  TimeLimit time_limit;
  std::size_t match_start = 0;
  std::size_t match_end = 0;

  Impl() {
    match_context = pcre2_match_context_create(nullptr);
    pcre2_set_callout(match_context, &CheckTime, &time_limit);
    pcre2_set_depth_limit(match_context, kDepthLimit);
    pcre2_set_heap_limit(match_context, kHeapLimitKiB);
  }

  ~Impl() {
    Clear();
    pcre2_match_context_free(match_context);
  }

  void Clear() {
    pcre2_match_data_free(match_data);
    match_data = nullptr;
    pattern.reset();
    group_count = -1;
    groups.clear();
  }

  // Prepares the searches on `text`: the step and time limits.
  void Begin(std::string_view text) {
    time_limit.Start(text.size());
    const std::uint64_t limit = kMatchLimitFloor + kMatchLimitPerByte * text.size();
    pcre2_set_match_limit(match_context,
                          static_cast<std::uint32_t>(std::min(limit, kMatchLimitCeiling)));
    if (pattern != nullptr && pattern->jit) {
      pcre2_jit_stack_assign(match_context, nullptr, ThreadJitStack());
    }
  }

  // Searches `text` from `offset`; true on a match, which then runs from
  // `match_start` to `match_end`. A search that hits a limit, or any other
  // error, counts as no match. Begin(text) comes first.
  bool Match(std::string_view text, std::size_t offset) {
    if (pattern == nullptr) {
      return false;
    }
    if (pattern->literal) {
      match_start = text.find(*pattern->literal, offset);
      match_end = match_start + pattern->literal->size();
      return match_start != std::string_view::npos;
    }
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = PCRE2_ERROR_JIT_STACKLIMIT;
    if (pattern->jit) {
      rc = pcre2_jit_match(pattern->code, bytes, text.size(), offset, 0, match_data,
                           match_context);
    }
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      // Without JIT, or when its stack ran out: the interpreter, bounded by
      // its heap limit.
      rc = pcre2_match(pattern->code, bytes, text.size(), offset, PCRE2_NO_JIT, match_data,
                       match_context);
    }
    if (rc < 0) {
      return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
    match_start = ovector[0];
    match_end = std::max(ovector[1], ovector[0]);
    return true;
  }
};

RegexEngine::RegexEngine() : impl_(std::make_unique<Impl>()) {}

RegexEngine::~RegexEngine() = default;

bool RegexEngine::SetPattern(std::string_view pattern) {
  impl_->Clear();
  impl_->pattern = CachedCompile(pattern);
  if (impl_->pattern == nullptr) {
    return false;
  }
  impl_->match_data = pcre2_match_data_create_from_pattern(impl_->pattern->code, nullptr);
  return true;
}

bool RegexEngine::Exec(std::string_view subject) {
  impl_->group_count = -1;
  impl_->groups.clear();
  if (subject.empty()) {
    return false;
  }
  impl_->Begin(subject);
  if (!impl_->Match(subject, 0)) {
    return false;
  }
  // The groups are copied now: the subject need not outlive the call.
  impl_->groups.resize(impl_->pattern->capture_count);
  if (impl_->pattern->capture_count == 0) {
    impl_->group_count = 0;
    return true;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->match_data);
  const std::uint32_t pairs = pcre2_get_ovector_count(impl_->match_data);
  for (int n = 1; n <= impl_->pattern->capture_count && static_cast<std::uint32_t>(n) < pairs; ++n) {
    const PCRE2_SIZE start = ovector[2 * n];
    const PCRE2_SIZE end = ovector[2 * n + 1];
    if (start != PCRE2_UNSET && end != PCRE2_UNSET && end > start) {
      impl_->groups[n - 1].assign(subject.substr(start, end - start));
    }
  }
  impl_->group_count = impl_->pattern->capture_count;
  return true;
}

int RegexEngine::GroupCount() const { return impl_->group_count; }

std::string RegexEngine::Group(int n) const {
  if (n < 1 || static_cast<std::size_t>(n) > impl_->groups.size()) {
    return std::string();
  }
  return impl_->groups[n - 1];
}

std::string RegexEngine::ReplaceAll(std::string_view subject, std::string_view replacement) {
  std::string out;
  if (subject.empty() || impl_->pattern == nullptr) {
    return std::string(subject);
  }
  impl_->Begin(subject);
  if (const auto& literal = impl_->pattern->literal; literal) {
    // Room for the result at once; a search for plain text is cheap.
    std::size_t count = 0;
    for (auto at = subject.find(*literal); at != std::string_view::npos;
         at = subject.find(*literal, at + literal->size())) {
      ++count;
    }
    if (count == 0) {
      return std::string(subject);
    }
    out.reserve(subject.size() + count * replacement.size());
  }
  std::size_t copied = 0;
  std::size_t offset = 0;
  while (offset <= subject.size() && impl_->Match(subject, offset)) {
    const std::size_t start = impl_->match_start;
    const std::size_t end = impl_->match_end;
    if (out.capacity() < subject.size()) {
      out.reserve(subject.size());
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
  if (copied == 0 && out.empty()) {
    return std::string(subject);
  }
  out.append(subject, copied, std::string_view::npos);
  return out;
}

}  // namespace quorvel
