#include "extract/regex_engine.h"

#include "extract/byte_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <functional>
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

struct CompiledPattern;

// How a pattern ".*R" is matched without backtracking over the whole subject.
// With dot-all on, ".*R" matches when R matches at some position, and the
// match is the one of R at the last such position (found there as R finds
// it), running from the start of the subject to R's end. Every match of R
// begins with `lead`, so only the positions holding it are tried, last first.
struct LastMatchSearch {
  std::shared_ptr<const CompiledPattern> rest;  // R, anchored
  std::string lead;                             // not empty
  bool caseless = false;                        // ASCII letters in any case
};

// A compiled pattern: read-only once built, so engines share it.
struct CompiledPattern {
  pcre2_code* code = nullptr;
  bool jit = false;
  int capture_count = 0;
  // Set when the pattern is ".*R" as above; Exec then takes that way.
  std::optional<LastMatchSearch> last_match;
  // Set when the engine matches the pattern itself, byte by byte; then the
  // way above is not needed.
  std::unique_ptr<BytePattern> native;

  ~CompiledPattern() { pcre2_code_free(code); }
};

// Returns the index after the character class that starts at `pattern[i]`
// ("["), or the pattern's size when it is not closed.
std::size_t SkipClass(std::string_view pattern, std::size_t i) {
  std::string ignored;
  return CopyClass(pattern, i, ignored);
}

// True when `rest` has an alternative at its top level, or a construct whose
// meaning depends on where the whole match started or that refers to the
// whole pattern; such a pattern keeps the library's own search.
bool RestUnsuitable(std::string_view rest) {
  for (const std::string_view construct : {"\\G", "\\K", "\\g", "(?R", "(?0", "(?&",
                                           "(?P>", "(*", "(?C"}) {
    if (rest.find(construct) != std::string_view::npos) {
      return true;
    }
  }
  int depth = 0;
  std::size_t i = 0;
  while (i < rest.size()) {
    const char c = rest[i];
    if (c == '\\' && i + 1 < rest.size() && rest[i + 1] == 'Q') {
      const std::size_t end = rest.find("\\E", i + 2);
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else if (c == '\\') {
      i += 2;
    } else if (c == '[') {
      i = SkipClass(rest, i);
    } else {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (c == '|' && depth == 0) {
        return true;
      }
      ++i;
    }
  }
  return false;
}

// Splits a pattern of the form ".*R", behind inline settings of the modes i,
// m and s only (dot-all stays on, and extended syntax, which would change how
// R reads, stays off), into those settings and R, with the plain text that
// begins R. Nothing when the pattern has another form, the ".*" is lazy or
// possessive, or R begins with no plain text.
struct DotStarSplit {
  std::string settings;
  std::string_view rest;
  std::string lead;
  bool caseless = false;
};

std::optional<DotStarSplit> SplitLeadingDotStar(std::string_view pattern) {
  DotStarSplit split;
  std::size_t i = 0;
  while (pattern.substr(i).starts_with("(?")) {
    const std::size_t end = pattern.find_first_not_of("ims", i + 2);
    if (end == std::string_view::npos || end == i + 2 || pattern[end] != ')') {
      return std::nullopt;
    }
    const std::string_view letters = pattern.substr(i + 2, end - i - 2);
    split.caseless = split.caseless || letters.find('i') != std::string_view::npos;
    split.settings += pattern.substr(i, end + 1 - i);
    i = end + 1;
  }
  if (pattern.substr(i, 2) != ".*") {
    return std::nullopt;
  }
  split.rest = pattern.substr(i + 2);
  if (split.rest.empty() || std::string_view("?+*{").find(split.rest[0]) != std::string_view::npos ||
      RestUnsuitable(split.rest)) {
    return std::nullopt;
  }
  std::size_t lead = split.rest.find_first_of("\\^$.|?*+()[]{}");
  if (lead == std::string_view::npos) {
    lead = split.rest.size();
  } else if (lead > 0 && std::string_view("?*+{").find(split.rest[lead]) != std::string_view::npos) {
    // A quantifier applies to the character before it, which may be absent.
    --lead;
  }
  if (lead == 0) {
    return std::nullopt;
  }
  split.lead = split.rest.substr(0, lead);
  return split;
}

// Compiles `pattern` in the engine's modes; null when it is invalid. An
// anchored pattern only matches at the start offset it is given.
std::shared_ptr<const CompiledPattern> Compile(std::string_view pattern, bool anchored = false) {
  const std::string translated = TranslatePattern(pattern);
  pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(
      reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
      PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP |
          (anchored ? PCRE2_ANCHORED : 0),
      &error, &error_offset, compile_context);
  pcre2_compile_context_free(compile_context);
  if (code == nullptr) {
    return nullptr;
  }
  auto compiled = std::make_shared<CompiledPattern>();
  compiled->code = code;
  std::uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->capture_count = static_cast<int>(captures);
  if (!anchored) {
    compiled->native = BytePattern::Compile(pattern);
    if (compiled->native != nullptr &&
        compiled->native->CaptureCount() != compiled->capture_count) {
      compiled->native.reset();
    }
  }
  if (!anchored && compiled->native == nullptr) {
    if (const auto split = SplitLeadingDotStar(pattern)) {
      auto rest = Compile(split->settings + std::string(split->rest), /*anchored=*/true);
      if (rest != nullptr && rest->capture_count == compiled->capture_count) {
        compiled->last_match = LastMatchSearch{std::move(rest), split->lead, split->caseless};
      }
    }
  }
  compiled->jit = compiled->native == nullptr && JitAvailable() &&
                  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  return compiled;
}

// The patterns compiled on this thread, by their text. Extraction uses a few
// dozen fixed patterns, many of them once per results row; compiling (and
// JIT-compiling) each only once keeps a row cheap. The cache is emptied when
// it grows past a bound, so arbitrary patterns cannot make it grow for ever.
constexpr std::size_t kCacheBound = 256;

std::shared_ptr<const CompiledPattern> CachedCompile(std::string_view pattern) {
  // Looked up by the pattern's text without copying it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  thread_local std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>, Hash,
                                  std::equal_to<>>
      cache;
  if (const auto found = cache.find(pattern); found != cache.end()) {
    return found->second;
  }
  auto compiled = Compile(pattern);
  if (cache.size() >= kCacheBound) {
    cache.clear();
  }
  cache.emplace(std::string(pattern), compiled);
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

  // True when the time is up; the first reading starts the clock.
  bool Passed() {
    const auto now = Clock::now();
    if (deadline == Clock::time_point{}) {
      deadline = now + budget;
      return false;
    }
    return now > deadline;
  }
};

// Called at each start position; a negative result ends the search.
int CheckTime(pcre2_callout_block*, void* data) {
  auto& limit = *static_cast<TimeLimit*>(data);
  if (++limit.calls % kClockInterval != 0) {
    return 0;
  }
  return limit.Passed() ? PCRE2_ERROR_CALLOUT : 0;
}

constexpr std::size_t kNone = std::string_view::npos;

// The ASCII letter `c` in the other case; any other byte as it is. Caseless
// matching here knows no other letters.
char OtherCase(char c) {
  if (c >= 'a' && c <= 'z') {
    return static_cast<char>(c - 'a' + 'A');
  }
  if (c >= 'A' && c <= 'Z') {
    return static_cast<char>(c - 'A' + 'a');
  }
  return c;
}

// The last position before `limit` in `text` that holds `c`, or kNone.
std::size_t LastByteBefore(std::string_view text, char c, std::size_t limit) {
  const void* found = memrchr(text.data(), c, limit);
  return found == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(found) -
                                                             text.data());
}

// The first position at or after `from` where `text` holds `literal` (not
// empty), or kNone. The C library's searches are far quicker than a generic
// one for the thousands of matches a page gives.
std::size_t FindLiteral(std::string_view text, std::string_view literal, std::size_t from) {
  if (from >= text.size()) {
    return kNone;
  }
  const char* base = text.data();
  const void* found =
      literal.size() == 1
          ? std::memchr(base + from, literal[0], text.size() - from)
          : memmem(base + from, text.size() - from, literal.data(), literal.size());
  return found == nullptr ? kNone
                          : static_cast<std::size_t>(static_cast<const char*>(found) - base);
}

// True when `text` is `lead`, in any case of its ASCII letters.
bool HoldsLead(std::string_view text, std::string_view lead) {
  for (std::size_t i = 0; i < lead.size(); ++i) {
    if (text[i] != lead[i] && text[i] != OtherCase(lead[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

struct RegexEngine::Impl {
  std::shared_ptr<const CompiledPattern> pattern;
  pcre2_match_data* match_data = nullptr;
  pcre2_match_context* match_context = nullptr;
  int group_count = -1;
  std::vector<std::string> groups;
  TimeLimit time_limit;
  ByteSearchState native_state;
  // The last native match: its start and end, then each group's.
  std::vector<std::size_t> spans;
  std::size_t match_start = 0;
  std::size_t match_end = 0;

  Impl() {
    native_state.time_is_up = [this] { return time_limit.Passed(); };
  }

  // The library's matching state, made when a pattern first needs it.
  void PrepareLibrary() {
    if (match_context == nullptr) {
      match_context = pcre2_match_context_create(nullptr);
      pcre2_set_callout(match_context, &CheckTime, &time_limit);
      pcre2_set_depth_limit(match_context, kDepthLimit);
      pcre2_set_heap_limit(match_context, kHeapLimitKiB);
    }
    if (match_data == nullptr) {
      match_data = pcre2_match_data_create_from_pattern(pattern->code, nullptr);
    }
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
    native_state.Reset();
    if (pattern->native) {
      return;
    }
    PrepareLibrary();
    const std::uint64_t limit = kMatchLimitFloor + kMatchLimitPerByte * text.size();
    pcre2_set_match_limit(match_context,
                          static_cast<std::uint32_t>(std::min(limit, kMatchLimitCeiling)));
    if (JitAvailable()) {
      pcre2_jit_stack_assign(match_context, nullptr, ThreadJitStack());
    }
  }

  // Runs `code` on `text` from `offset`; the library's result code.
  int Run(const CompiledPattern& code, std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = PCRE2_ERROR_JIT_STACKLIMIT;
    if (code.jit) {
      rc = pcre2_jit_match(code.code, bytes, text.size(), offset, 0, match_data, match_context);
    }
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      // Without JIT, or when its stack ran out: the interpreter, bounded by
      // its heap limit.
      rc = pcre2_match(code.code, bytes, text.size(), offset, PCRE2_NO_JIT, match_data,
                       match_context);
    }
    return rc;
  }

  // Searches `text` from `offset`; true on a match, which then runs from
  // `match_start` to `match_end`. A search that hits a limit, or any other
  // error, counts as no match. Begin(text) comes first.
  bool Match(std::string_view text, std::size_t offset) {
    if (pattern == nullptr) {
      return false;
    }
    if (pattern->native) {
      if (!pattern->native->Search(text, offset, native_state, spans)) {
        return false;
      }
      match_start = spans[0];
      match_end = spans[1];
      return true;
    }
    if (Run(*pattern, text, offset) < 0) {
      return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
    match_start = ovector[0];
    match_end = std::max(ovector[1], ovector[0]);
    return true;
  }

  // Tries R of `search` at `at`: true on a match (from 0 to R's end), false
  // when a limit ended the search, nothing when the search goes on.
  std::optional<bool> TryRest(const LastMatchSearch& search, std::string_view text,
                              std::size_t at) {
    const int rc = Run(*search.rest, text, at);
    if (rc >= 0) {
      match_start = 0;
      match_end = pcre2_get_ovector_pointer(match_data)[1];
      return true;
    }
    if (rc != PCRE2_ERROR_NOMATCH) {
      return false;
    }
    return std::nullopt;
  }

  // Searches all of `text` for the pattern ".*R" of `search`: R is tried at
  // each position holding its lead, from the last to the first, and the first
  // success is the match, from 0 to R's end. Each try has the step limit of
  // the whole text; the time limit covers all of them, and a try that hits a
  // limit ends the search as a failed match. Begin(text) comes first.
  bool MatchLast(const LastMatchSearch& search, std::string_view text) {
    const std::string& lead = search.lead;
    if (text.size() < lead.size()) {
      return false;
    }
    if (!search.caseless) {
      // Every occurrence at once, found forwards (the quickest search for
      // plain text), then tried last first.
      std::vector<std::size_t> occurrences;
      for (auto at = FindLiteral(text, lead, 0); at != kNone; at = FindLiteral(text, lead, at + 1)) {
        occurrences.push_back(at);
      }
      for (auto at = occurrences.rbegin(); at != occurrences.rend(); ++at) {
        if (const std::optional<bool> found = TryRest(search, text, *at)) {
          return *found;
        }
      }
      return false;
    }
    const char first = lead[0];
    const char other = OtherCase(first);
    // In any case: backwards over the two forms of the first byte. Candidates
    // lie before `limit`; the last position of each form is kept, so that
    // each byte is looked at once.
    const std::size_t limit = text.size() - lead.size() + 1;
    std::size_t first_at = LastByteBefore(text, first, limit);
    std::size_t other_at = other == first ? kNone : LastByteBefore(text, other, limit);
    while (first_at != kNone || other_at != kNone) {
      const bool take_first = other_at == kNone || (first_at != kNone && first_at > other_at);
      const std::size_t at = take_first ? first_at : other_at;
      if (HoldsLead(text.substr(at, lead.size()), lead)) {
        if (const std::optional<bool> found = TryRest(search, text, at)) {
          return *found;
        }
      }
      if (take_first) {
        first_at = LastByteBefore(text, first, at);
      } else {
        other_at = LastByteBefore(text, other, at);
      }
    }
    return false;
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
  return true;
}

bool RegexEngine::Exec(std::string_view subject) {
  impl_->group_count = -1;
  if (subject.empty() || impl_->pattern == nullptr) {
    return false;
  }
  impl_->Begin(subject);
  const auto& pattern = impl_->pattern;
  const bool found = pattern->last_match
                         ? impl_->MatchLast(*pattern->last_match, subject)
                         : impl_->Match(subject, 0);
  if (!found) {
    return false;
  }
  // The groups are copied now: the subject need not outlive the call. Their
  // strings are kept from match to match, with the room they had.
  impl_->groups.resize(impl_->pattern->capture_count);
  if (impl_->pattern->capture_count == 0) {
    impl_->group_count = 0;
    return true;
  }
  const bool native = pattern->native != nullptr;
  const PCRE2_SIZE* ovector =
      native ? impl_->spans.data() : pcre2_get_ovector_pointer(impl_->match_data);
  const std::uint32_t pairs = native ? static_cast<std::uint32_t>(impl_->spans.size() / 2)
                                     : pcre2_get_ovector_count(impl_->match_data);
  for (int n = 1; n <= impl_->pattern->capture_count && static_cast<std::uint32_t>(n) < pairs; ++n) {
    const PCRE2_SIZE start = ovector[2 * n];
    const PCRE2_SIZE end = ovector[2 * n + 1];
    if (start != PCRE2_UNSET && end != PCRE2_UNSET && end > start) {
      impl_->groups[n - 1].assign(subject.substr(start, end - start));
    } else {
      impl_->groups[n - 1].clear();
    }
  }
  impl_->group_count = impl_->pattern->capture_count;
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
  if (subject.empty() || impl_->pattern == nullptr) {
    out.assign(subject);
    return;
  }
  impl_->Begin(subject);
  if (const auto& native = impl_->pattern->native;
      native != nullptr && native->ReplacesDirectly(replacement.size())) {
    native->ReplaceAll(subject, replacement, impl_->native_state, out);
    return;
  }
  out.clear();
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
  out.append(subject, copied, std::string_view::npos);
}

}  // namespace quorvel
