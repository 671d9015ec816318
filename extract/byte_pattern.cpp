#include "extract/byte_pattern.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kUnbounded = SIZE_MAX;

// The clock is asked after this many bytes scanned (and positions tried).
constexpr std::size_t kScanBetweenClockChecks = std::size_t{1} << 20;

using ByteSet = std::array<bool, 256>;

ByteSet SetOf(std::string_view bytes) {
  ByteSet set{};
  for (const char c : bytes) {
    set[static_cast<unsigned char>(c)] = true;
  }
  return set;
}

ByteSet Complement(ByteSet set) {
  for (bool& member : set) {
    member = !member;
  }
  return set;
}

void AddTo(ByteSet& set, const ByteSet& more) {
  for (std::size_t b = 0; b < 256; ++b) {
    set[b] = set[b] || more[b];
  }
}

bool Overlap(const ByteSet& a, const ByteSet& b) {
  for (std::size_t i = 0; i < 256; ++i) {
    if (a[i] && b[i]) {
      return true;
    }
  }
  return false;
}

std::vector<unsigned char> Members(const ByteSet& set) {
  std::vector<unsigned char> members;
  for (std::size_t b = 0; b < 256; ++b) {
    if (set[b]) {
      members.push_back(static_cast<unsigned char>(b));
    }
  }
  return members;
}

// Whitespace here is space, TAB, LF, CR and FF; VT is not.
const ByteSet kSpace = SetOf(" \t\n\r\f");
const ByteSet kDigit = SetOf("0123456789");
const ByteSet kWord = SetOf("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
// The bytes that separate lines for "^" and "$" in multi-line mode.
const ByteSet kSeparator = SetOf("\n\v\f\r");
const ByteSet kAnyByte = Complement(ByteSet{});

bool IsSeparator(unsigned char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Adds the other case of every ASCII letter in `set`.
void AddOtherCases(ByteSet& set) {
  for (unsigned char c = 'a'; c <= 'z'; ++c) {
    const auto upper = static_cast<unsigned char>(c - 'a' + 'A');
    const bool either = set[c] || set[upper];
    set[c] = either;
    set[upper] = either;
  }
}

// How common a byte is in a results page, from the commonest: a search for
// the last place of a text looks for the text's rarest byte.
constexpr std::string_view kCommonFirst =
    " \n\t\"<>=/etaoisrnldcphumgf.:-vby1023w546789k_x,TSCRAPNMDLBEFGHIJKOQUVWXYZ;&#jqz()'%?!@"
    "*+[]{}|^$~`\\\r";

int Rarity(unsigned char c) {
  const std::size_t at = kCommonFirst.find(static_cast<char>(c));
  return at == std::string_view::npos ? 1000 : static_cast<int>(at);
}

enum class Kind {
  kAtom,       // a byte from `set`, between `min` and `max` times
  kToEnd,      // a ".*" that nothing after it can make give back: the rest of the text
  kSkipTo,     // a ".*" followed by more: splits the pattern into segments
  kStart,      // "^"
  kLineStart,  // "^" in multi-line mode
  kEnd,        // "$": the very end
  kLineEnd,    // "$" in multi-line mode
  kOpen,       // "(" of group `group`
  kClose,      // ")" of group `group`
};

struct Item {
  Kind kind = Kind::kAtom;
  ByteSet set{};
  std::size_t min = 1;
  std::size_t max = 1;
  int group = 0;
  // For an unbounded repeat of every byte but one: that byte, found with memchr.
  int stop_byte = -1;
};

using Items = std::vector<Item>;

bool IsDotStar(const Item& item) {
  return item.kind == Kind::kAtom && item.min == 0 && item.max == kUnbounded &&
         item.set == kAnyByte;
}

// Reads the pattern text into branches of items. Fails on anything outside
// the subset, including what the library would reject.
class Parser {
 public:
  explicit Parser(std::string_view pattern) : p_(pattern) {}

  bool Parse(std::vector<Items>& branches, int& groups, bool& multiline) {
    std::size_t& i = i_;
    while (p_.substr(i).starts_with("(?")) {
      std::size_t j = i + 2;
      for (; j < p_.size() && std::string_view("ims").find(p_[j]) != std::string_view::npos; ++j) {
        caseless_ = caseless_ || p_[j] == 'i';
        multiline = multiline || p_[j] == 'm';
      }
      if (j == i + 2 || j >= p_.size() || p_[j] != ')') {
        return false;
      }
      i = j + 1;
    }
    branches.assign(1, Items{});
    std::vector<int> open;
    while (i < p_.size()) {
      Items& items = branches.back();
      const char c = p_[i];
      Item item;
      // Only a quantifier may follow a quantifier ("a{2}*" repeats the pair).
      const bool after_quantifier = quantified_;
      quantified_ = false;
      switch (c) {
        case '\\':
          if (!ParseEscape(/*in_class=*/false, item.set)) {
            return false;
          }
          items.push_back(item);
          break;
        case '[':
          if (!ParseClass(item.set)) {
            return false;
          }
          items.push_back(item);
          break;
        case '.':
          item.set = kAnyByte;
          items.push_back(item);
          ++i;
          break;
        case '(':
          if (i + 1 < p_.size() && (p_[i + 1] == '?' || p_[i + 1] == '*')) {
            return false;
          }
          item.kind = Kind::kOpen;
          item.group = ++groups;
          open.push_back(item.group);
          items.push_back(item);
          ++i;
          break;
        case ')':
          if (open.empty()) {
            return false;
          }
          item.kind = Kind::kClose;
          item.group = open.back();
          open.pop_back();
          items.push_back(item);
          ++i;
          break;
        case '|':
          if (!open.empty()) {
            return false;
          }
          branches.emplace_back();
          ++i;
          break;
        case '^':
          item.kind = multiline ? Kind::kLineStart : Kind::kStart;
          items.push_back(item);
          ++i;
          break;
        case '$':
          item.kind = multiline ? Kind::kLineEnd : Kind::kEnd;
          items.push_back(item);
          ++i;
          break;
        case '*':
        case '+':
        case '?': {
          if (after_quantifier || items.empty() || items.back().kind != Kind::kAtom ||
              items.back().min != 1 || items.back().max != 1) {
            return false;
          }
          quantified_ = true;
          items.back().min = c == '+' ? 1 : 0;
          items.back().max = c == '?' ? 1 : kUnbounded;
          ++i;
          // Lazy and possessive repeats are the library's.
          if (i < p_.size() && (p_[i] == '?' || p_[i] == '+')) {
            return false;
          }
          break;
        }
        case '{': {
          // An exact count, "{n}": the item n times over.
          const std::size_t close = p_.find('}', i);
          const std::string_view digits =
              close == std::string_view::npos ? std::string_view() : p_.substr(i + 1, close - i - 1);
          if (after_quantifier || digits.empty() || digits.size() > 2 ||
              digits.find_first_not_of("0123456789") != std::string_view::npos ||
              items.empty() || items.back().kind != Kind::kAtom || items.back().min != 1 ||
              items.back().max != 1) {
            return false;
          }
          const int count = std::stoi(std::string(digits));
          if (count < 1 || count > 16) {
            return false;
          }
          items.insert(items.end(), static_cast<std::size_t>(count - 1), items.back());
          quantified_ = true;
          i = close + 1;
          if (i < p_.size() && (p_[i] == '?' || p_[i] == '+')) {
            return false;
          }
          break;
        }
        default:
          item.set = Literal(static_cast<unsigned char>(c));
          items.push_back(item);
          ++i;
          break;
      }
    }
    return open.empty();
  }

 private:
  ByteSet Literal(unsigned char c) const {
    ByteSet set{};
    set[c] = true;
    if (caseless_) {
      AddOtherCases(set);
    }
    return set;
  }

  // Reads the escape at p_[i_] ("\"). `single` tells whether it stands for
  // one byte (then in `byte`) rather than a class.
  bool ReadEscape(bool in_class, ByteSet& set, bool& single, unsigned char& byte) {
    if (i_ + 1 >= p_.size()) {
      return false;
    }
    const char kind = p_[i_ + 1];
    single = false;
    switch (kind) {
      case 'd': set = kDigit; break;
      case 'D': set = Complement(kDigit); break;
      case 's': set = kSpace; break;
      case 'S': set = Complement(kSpace); break;
      case 'w': set = kWord; break;
      case 'W': set = Complement(kWord); break;
      case 'n': single = true; byte = '\n'; break;
      case 't': single = true; byte = '\t'; break;
      case 'r': single = true; byte = '\r'; break;
      case 'f': single = true; byte = '\f'; break;
      case 'x': {
        if (i_ + 3 >= p_.size() || !std::isxdigit(static_cast<unsigned char>(p_[i_ + 2])) ||
            !std::isxdigit(static_cast<unsigned char>(p_[i_ + 3]))) {
          return false;
        }
        const auto digit = [](char h) {
          return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10;
        };
        byte = static_cast<unsigned char>(16 * digit(p_[i_ + 2]) + digit(p_[i_ + 3]));
        single = true;
        i_ += 4;
        return true;
      }
      default: {
        const auto k = static_cast<unsigned char>(kind);
        if (std::isalnum(k) || (in_class && kind == 'b')) {
          return false;
        }
        single = true;
        byte = k;
        break;
      }
    }
    i_ += 2;
    return true;
  }

  bool ParseEscape(bool in_class, ByteSet& set) {
    bool single = false;
    unsigned char byte = 0;
    if (!ReadEscape(in_class, set, single, byte)) {
      return false;
    }
    if (single) {
      set = Literal(byte);
    }
    return true;
  }

  bool ParseClass(ByteSet& result) {
    std::size_t& i = i_;
    ++i;
    bool negated = false;
    if (i < p_.size() && p_[i] == '^') {
      negated = true;
      ++i;
    }
    ByteSet set{};
    bool first = true;
    while (true) {
      if (i >= p_.size()) {
        return false;
      }
      const char c = p_[i];
      if (c == ']' && !first) {
        ++i;
        break;
      }
      first = false;
      if (c == '[' && i + 1 < p_.size() && std::string_view(":.=").find(p_[i + 1]) != std::string_view::npos) {
        return false;
      }
      bool single = true;
      unsigned char low = 0;
      ByteSet member{};
      if (c == '\\') {
        if (!ReadEscape(/*in_class=*/true, member, single, low)) {
          return false;
        }
      } else {
        low = static_cast<unsigned char>(c);
        ++i;
      }
      const bool range = i + 1 < p_.size() && p_[i] == '-' && p_[i + 1] != ']';
      if (range && !single) {
        return false;
      }
      if (range) {
        ++i;
        unsigned char high = 0;
        bool high_single = true;
        ByteSet ignored{};
        if (p_[i] == '\\') {
          if (!ReadEscape(/*in_class=*/true, ignored, high_single, high) || !high_single) {
            return false;
          }
        } else {
          high = static_cast<unsigned char>(p_[i]);
          ++i;
        }
        if (high < low) {
          return false;
        }
        for (unsigned b = low; b <= high; ++b) {
          set[b] = true;
        }
      } else if (single) {
        set[low] = true;
      } else {
        AddTo(set, member);
      }
    }
    if (caseless_) {
      AddOtherCases(set);
    }
    result = negated ? Complement(set) : set;
    return true;
  }

  std::string_view p_;
  std::size_t i_ = 0;
  bool caseless_ = false;
  bool quantified_ = false;  // the last item read was a quantifier
};

// True when the repeat `items[at]` never has to give back what it took: the
// rest of its segment cannot begin with a byte it takes, or always matches.
// In the last segment the match may end after the rest; in any other, a ".*"
// follows, which could begin with anything.
bool RepeatIsFinal(const Items& items, std::size_t at, bool last_segment) {
  const ByteSet& taken = items[at].set;
  ByteSet next{};
  for (std::size_t k = at + 1;; ++k) {
    if (k == items.size()) {
      if (!last_segment) {
        return false;
      }
      break;
    }
    const Item& item = items[k];
    if (item.kind == Kind::kOpen || item.kind == Kind::kClose) {
      continue;
    }
    if (item.kind == Kind::kToEnd) {
      return true;
    }
    if (item.kind == Kind::kStart || item.kind == Kind::kLineStart || item.kind == Kind::kSkipTo) {
      return false;
    }
    if (item.kind == Kind::kEnd) {
      break;
    }
    if (item.kind == Kind::kLineEnd) {
      AddTo(next, kSeparator);
      break;
    }
    AddTo(next, item.set);
    if (item.min > 0) {
      break;
    }
  }
  return !Overlap(taken, next);
}

// The set a match of `items` must begin with, when its first byte-taking item
// is not optional; nothing otherwise.
std::optional<ByteSet> FirstSet(const Items& items) {
  for (const Item& item : items) {
    if (item.kind == Kind::kAtom) {
      if (item.min == 0) {
        return std::nullopt;
      }
      return item.set;
    }
    if (item.kind != Kind::kOpen && item.kind != Kind::kClose && item.kind != Kind::kStart &&
        item.kind != Kind::kLineStart) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The first byte-taking item, when nothing but group openings stands before it.
const Item* LeadingItem(const Items& items) {
  for (const Item& item : items) {
    if (item.kind != Kind::kOpen) {
      return &item;
    }
  }
  return nullptr;
}

// How the last start of a segment is looked for: the segment begins with
// `prefix`, fixed bytes (a letter in either case counting as one); its byte at
// `rare` is the one searched for.
struct Lead {
  std::vector<ByteSet> prefix;
  std::size_t rare = 0;
  std::vector<unsigned char> rare_bytes;  // one or two
};

Lead FindLead(const Items& items) {
  Lead lead;
  for (const Item& item : items) {
    if (item.kind == Kind::kOpen || item.kind == Kind::kClose) {
      continue;
    }
    if (item.kind != Kind::kAtom || item.min != 1 || item.max != 1) {
      break;
    }
    const auto members = Members(item.set);
    if (members.empty() || members.size() > 2) {
      break;
    }
    lead.prefix.push_back(item.set);
  }
  int best = INT_MIN;
  for (std::size_t at = 0; at < lead.prefix.size(); ++at) {
    const auto members = Members(lead.prefix[at]);
    // Two bytes cost two searches: a pair counts as its commoner byte, less.
    int score = Rarity(members[0]);
    if (members.size() == 2) {
      score = std::min(score, Rarity(members[1])) - 8;
    }
    if (score > best) {
      best = score;
      lead.rare = at;
      lead.rare_bytes = members;
    }
  }
  return lead;
}

// A part of the pattern between two ".*".
struct Segment {
  Items items;
  Lead lead;
  std::optional<ByteSet> first;
};

bool AtLineStart(const unsigned char* s, std::size_t n, std::size_t pos) {
  if (pos == 0) {
    return true;
  }
  return IsSeparator(s[pos - 1]) && !(s[pos - 1] == '\r' && pos < n && s[pos] == '\n');
}

bool AtLineEnd(const unsigned char* s, std::size_t n, std::size_t pos) {
  if (pos == n) {
    return true;
  }
  return IsSeparator(s[pos]) && !(pos > 0 && s[pos - 1] == '\r' && s[pos] == '\n');
}

// Matches `items` at `pos`, without backtracking; the end of the match, or
// kNone. Group positions go to `spans`.
std::size_t Walk(const Items& items, std::string_view text, std::size_t pos,
                 std::size_t* spans, std::size_t& scanned) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (const Item& item : items) {
    switch (item.kind) {
      case Kind::kAtom:
        if (item.max == 1) {
          if (pos < n && item.set[s[pos]]) {
            ++pos;
          } else if (item.min == 1) {
            return kNone;
          }
        } else {
          const std::size_t from = pos;
          if (item.stop_byte >= 0) {
            const void* stop = std::memchr(s + pos, item.stop_byte, n - pos);
            pos = stop == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - s);
          } else {
            while (pos < n && item.set[s[pos]]) {
              ++pos;
            }
          }
          scanned += pos - from;
          if (pos - from < item.min) {
            return kNone;
          }
        }
        break;
      case Kind::kToEnd:
        pos = n;
        break;
      case Kind::kSkipTo:
        return kNone;  // never inside a segment
      case Kind::kStart:
        if (pos != 0) {
          return kNone;
        }
        break;
      case Kind::kLineStart:
        if (!AtLineStart(s, n, pos)) {
          return kNone;
        }
        break;
      case Kind::kEnd:
        if (pos != n) {
          return kNone;
        }
        break;
      case Kind::kLineEnd:
        if (!AtLineEnd(s, n, pos)) {
          return kNone;
        }
        break;
      case Kind::kOpen:
        spans[2 * item.group] = pos;
        break;
      case Kind::kClose:
        spans[2 * item.group + 1] = pos;
        break;
    }
  }
  return pos;
}

// Writes a replacement result: the kept runs of the text and the
// replacement, in turn. The buffer has room for kSlack bytes beyond the
// result, so that a short run or the replacement is copied as one fixed-size
// block (a few instructions instead of a library call per match). The
// string's earlier content is written over, not cleared first: a string
// that held a longer text has its room already.
class ResultWriter {
 public:
  static constexpr std::size_t kSlack = 32;

  ResultWriter(std::string& out, std::string_view text, std::string_view replacement)
      : out_(out), text_(text), replacement_(replacement) {
    std::memcpy(padded_, replacement.data(), std::min(replacement.size(), kSlack));
  }

  // Room for a result of at most `size` bytes.
  void Reserve(std::size_t size) {
    if (out_.size() < size + kSlack && out_.capacity() < size + kSlack) {
      // Growing would copy the old content first: there is none to keep.
      out_.clear();
    }
    out_.resize(size + kSlack);
    to_ = out_.data();
  }

  bool Started() const { return to_ != nullptr; }

  // The text from where the last match ended up to `from`, then the replacement.
  void Replace(std::size_t from, std::size_t resume) {
    Keep(from);
    if (replacement_.size() <= kSlack) {
      std::memcpy(to_, padded_, kSlack);
    } else {
      std::memcpy(to_, replacement_.data(), replacement_.size());
    }
    to_ += replacement_.size();
    copied_ = resume;
  }

  // Ends the result with the rest of the text.
  void Finish() {
    Keep(text_.size());
    out_.resize(static_cast<std::size_t>(to_ - out_.data()));
  }

 private:
  void Keep(std::size_t until) {
    const std::size_t length = until - copied_;
    if (length <= kSlack && copied_ + kSlack <= text_.size()) {
      std::memcpy(to_, text_.data() + copied_, kSlack);
    } else {
      std::memcpy(to_, text_.data() + copied_, length);
    }
    to_ += length;
  }

  std::string& out_;
  std::string_view text_;
  std::string_view replacement_;
  char padded_[kSlack] = {};
  char* to_ = nullptr;
  std::size_t copied_ = 0;
};

// True when the clock says the search must end; asked every so many bytes.
bool TimeIsUp(ByteSearchState& state) {
  if (state.stopped) {
    return true;
  }
  if (state.scanned < kScanBetweenClockChecks) {
    return false;
  }
  state.scanned = 0;
  state.stopped = state.time_is_up && state.time_is_up();
  return state.stopped;
}

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// A byte b passes a test when (b | mask) == value: one byte exactly (mask 0),
// or an ASCII letter in either case (mask 0x20, the small letter).
struct ByteTest {
  unsigned char mask = 0;
  unsigned char value = 0;
};

// The tests that together pass exactly the bytes of `set`.
std::vector<ByteTest> TestsFor(const ByteSet& set) {
  std::vector<ByteTest> tests;
  ByteSet left = set;
  for (unsigned char c = 'a'; c <= 'z'; ++c) {
    const auto upper = static_cast<unsigned char>(c - 0x20);
    if (left[c] && left[upper]) {
      tests.push_back({0x20, c});
      left[c] = left[upper] = false;
    }
  }
  for (const unsigned char b : Members(left)) {
    tests.push_back({0, b});
  }
  return tests;
}

// Finds start positions 32 at a time: those whose next few bytes each
// belong to the set of bytes a match may hold there.
struct StartScan {
  static constexpr std::size_t kMaxPlaces = 4;
  static constexpr std::size_t kMaxTests = 4;

  // The places after a start that filter (a place that would take many
  // tests filters little and is left out), with their sets and, flattened,
  // their tests: a start passes a place when one of its tests passes.
  std::size_t place_count = 0;
  std::size_t offsets[kMaxPlaces] = {};
  ByteSet sets[kMaxPlaces] = {};
  struct FlatTest {
    std::size_t offset;
    bool first_of_place;
    unsigned char mask;
    unsigned char value;
  };
  std::vector<FlatTest> tests;
  // Each test's mask and value, 32 times over, for the vector compares.
  alignas(32) unsigned char mask_bytes[kMaxPlaces * kMaxTests][32] = {};
  alignas(32) unsigned char value_bytes[kMaxPlaces * kMaxTests][32] = {};
  std::size_t reach = 1;  // bytes a block reads past its end, plus one
  bool avx2 = false;
  // True when every place given was kept: a start is then a match of that many bytes.
  bool exact = false;

  // `allowed` gives the bytes allowed at offsets 0, 1, ... Each place costs
  // its tests on every block: unless `whole` asks for every place, to make
  // the scan exact, the start and the one other place that filters best are
  // kept.
  void Prepare(const std::vector<ByteSet>& allowed, bool whole) {
    avx2 = HasAvx2();
    place_count = 0;
    tests.clear();
    exact = whole && allowed.size() <= kMaxPlaces;
    for (const ByteSet& set : allowed) {
      exact = exact && TestsFor(set).size() <= kMaxTests;
    }
    std::size_t other = 0;  // the best place after the start, if any
    int best = INT_MIN;
    for (std::size_t offset = 1; offset < allowed.size() && offset < kMaxPlaces && !exact; ++offset) {
      const auto tests = TestsFor(allowed[offset]);
      if (tests.empty() || tests.size() > 2) {
        continue;
      }
      // Fewer tests, and rarer bytes, filter better for less.
      int score = 1000;
      for (const ByteTest& test : tests) {
        score = std::min(score, Rarity(test.value));
      }
      score -= 20 * static_cast<int>(tests.size());
      if (score > best) {
        best = score;
        other = offset;
      }
    }
    for (std::size_t offset = 0; offset < allowed.size(); ++offset) {
      const auto tests = TestsFor(allowed[offset]);
      if (offset >= kMaxPlaces || tests.size() > kMaxTests ||
          (!exact && offset != 0 && offset != other)) {
        continue;
      }
      const std::size_t place = place_count++;
      offsets[place] = offset;
      sets[place] = allowed[offset];
      for (std::size_t t = 0; t < tests.size(); ++t) {
        std::memset(mask_bytes[this->tests.size()], tests[t].mask, 32);
        std::memset(value_bytes[this->tests.size()], tests[t].value, 32);
        this->tests.push_back({offset, t == 0, tests[t].mask, tests[t].value});
      }
      reach = offset + 1;
    }
  }

  std::uint32_t ScalarBits(const unsigned char* s, std::size_t n, std::size_t at) const {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 32 && at + k < n; ++k) {
      bool start = true;
      for (std::size_t place = 0; place < place_count; ++place) {
        const std::size_t i = at + k + offsets[place];
        // Past the end, a later place cannot rule the start out: the match
        // may end before it.
        if (i < n && !sets[place][s[i]]) {
          start = false;
          break;
        }
      }
      if (start) {
        bits |= std::uint32_t{1} << k;
      }
    }
    return bits;
  }

#if defined(__SSE2__)
  std::uint32_t Sse2Bits(const unsigned char* s, std::size_t at) const {
    std::uint32_t bits = 0;
    for (std::size_t half = 0; half < 32; half += 16) {
      __m128i all = _mm_set1_epi8(-1);
      __m128i hits = _mm_setzero_si128();
      for (std::size_t t = 0; t < tests.size(); ++t) {
        const FlatTest& test = tests[t];
        if (test.first_of_place && t > 0) {
          all = _mm_and_si128(all, hits);
          hits = _mm_setzero_si128();
        }
        const __m128i here =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + half + test.offset));
        hits = _mm_or_si128(
            hits, _mm_cmpeq_epi8(_mm_or_si128(here, _mm_set1_epi8(static_cast<char>(test.mask))),
                                 _mm_set1_epi8(static_cast<char>(test.value))));
      }
      all = _mm_and_si128(all, hits);
      bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(all)) << half;
    }
    return bits;
  }
#endif

  // From `block` on, while blocks may be read whole (up to `last`), the
  // first block that holds a start; its bits go to `bits`. Returns a block
  // past `last` when none does.
#if defined(__x86_64__)
  __attribute__((target("avx2"))) std::size_t Avx2FindBlock(const unsigned char* s,
                                                             std::size_t block, std::size_t last,
                                                             std::uint32_t& bits) const {
    const std::size_t count = tests.size();
    const auto* masks = reinterpret_cast<const __m256i*>(mask_bytes);
    const auto* values = reinterpret_cast<const __m256i*>(value_bytes);
    if (count == 1) {
      // One test: the commonest case, and the quickest.
      const std::size_t offset = tests[0].offset;
      const __m256i mask = _mm256_load_si256(masks);
      const __m256i value = _mm256_load_si256(values);
      for (; block <= last; block += 32) {
        const __m256i here =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + block + offset));
        const auto found = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_or_si256(here, mask), value)));
        if (found != 0) {
          bits = found;
          return block;
        }
      }
      return block;
    }
    for (; block <= last; block += 32) {
      __m256i all = _mm256_set1_epi8(-1);
      __m256i hits = _mm256_setzero_si256();
      for (std::size_t t = 0; t < count; ++t) {
        if (tests[t].first_of_place && t > 0) {
          all = _mm256_and_si256(all, hits);
          hits = _mm256_setzero_si256();
        }
        const __m256i here =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + block + tests[t].offset));
        hits = _mm256_or_si256(
            hits, _mm256_cmpeq_epi8(_mm256_or_si256(here, _mm256_load_si256(masks + t)),
                                    _mm256_load_si256(values + t)));
      }
      const auto found =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(all, hits)));
      if (found != 0) {
        bits = found;
        return block;
      }
    }
    return block;
  }
#endif

  std::size_t FindBlock(const unsigned char* s, std::size_t block, std::size_t last,
                        std::uint32_t& bits) const {
#if defined(__x86_64__)
    if (avx2) {
      return Avx2FindBlock(s, block, last, bits);
    }
#endif
    for (; block <= last; block += 32) {
#if defined(__SSE2__)
      bits = Sse2Bits(s, block);
#else
      bits = ScalarBits(s, block + 32 + reach, block);
#endif
      if (bits != 0) {
        return block;
      }
    }
    return block;
  }

  // Bit k set when position at + k is a start.
  std::uint32_t Bits(const unsigned char* s, std::size_t n, std::size_t at) const {
    if (at + 32 + reach <= n) {
      std::uint32_t bits = 0;
      return FindBlock(s, at, at, bits) == at ? bits : 0;
    }
    return ScalarBits(s, n, at);
  }

  // The first start at or after `from`, or kNone.
  std::size_t Next(const unsigned char* s, std::size_t n, std::size_t from,
                   ByteSearchState& state) const {
    std::size_t block = from & ~std::size_t{31};
    if (block >= n) {
      return kNone;
    }
    std::uint32_t full = state.block_valid && state.block_at == block ? state.block_bits
                                                                      : Bits(s, n, block);
    std::uint32_t bits = full & (~std::uint32_t{0} << (from - block));
    if (bits == 0) {
      const std::size_t start = block + 32;
      // The blocks that may be read whole, then the rest one by one.
      const std::size_t last = n >= 32 + reach ? n - 32 - reach : 0;
      block = start <= last ? FindBlock(s, start, last, full) : start;
      if (block > last || start > last) {
        for (; block < n; block += 32) {
          full = ScalarBits(s, n, block);
          if (full != 0) {
            break;
          }
        }
      }
      state.scanned += block - start + 32;
      if (block >= n) {
        state.block_valid = false;
        return kNone;
      }
      bits = full;
    }
    state.block_at = block;
    state.block_bits = full;
    state.block_valid = true;
    return block + static_cast<std::size_t>(__builtin_ctz(bits));
  }
};

// The bytes that a match of `items` may hold at each of its first `count`
// offsets; every byte where the match may be shorter than that.
std::vector<ByteSet> BytesAtOffsets(const Items& items, std::size_t count) {
  // The items that may take the next byte, after skipping what takes none.
  const auto close = [&](std::vector<std::size_t> at, bool& may_end) {
    std::vector<std::size_t> out;
    std::vector<bool> done(items.size() + 1, false);
    while (!at.empty()) {
      const std::size_t i = at.back();
      at.pop_back();
      if (done[i]) {
        continue;
      }
      done[i] = true;
      if (i == items.size()) {
        may_end = true;
        continue;
      }
      const Item& item = items[i];
      if (item.kind == Kind::kAtom) {
        out.push_back(i);
        if (item.min == 0) {
          at.push_back(i + 1);
        }
      } else if (item.kind == Kind::kToEnd || item.kind == Kind::kSkipTo) {
        may_end = true;  // anything may follow
      } else {
        at.push_back(i + 1);
      }
    }
    return out;
  };
  std::vector<ByteSet> sets;
  bool may_end = false;
  std::vector<std::size_t> current = close({0}, may_end);
  for (std::size_t offset = 0; offset < count && !may_end; ++offset) {
    ByteSet set{};
    std::vector<std::size_t> next;
    for (const std::size_t i : current) {
      AddTo(set, items[i].set);
      next.push_back(i + 1);
      if (items[i].max == kUnbounded) {
        next.push_back(i);
      }
    }
    sets.push_back(set);
    current = close(next, may_end);
  }
  while (sets.size() < count) {
    sets.push_back(kAnyByte);
  }
  return sets;
}

}  // namespace

void ByteSearchState::Reset() {
  block_valid = false;
  scanned = 0;
  stopped = false;
}

struct BytePattern::Impl {
  int groups = 0;
  // Without ".*" inside: the alternatives, tried in order at each position.
  std::vector<Items> branches;
  std::vector<std::vector<bool>> branch_groups;  // which groups each holds
  // How start positions are skipped to.
  enum class Skip { kEveryPosition, kFirstBytes, kFirstSet, kLineStarts, kTextStart } skip =
      Skip::kEveryPosition;
  ByteSet first{};
  StartScan scan;
  // Set when every start the scan finds is a match of this many bytes.
  std::size_t exact_length = 0;
  // The fewest bytes a match takes.
  std::size_t min_length = 0;
  // With ".*" inside: the segments around them (the first may be empty).
  std::vector<Segment> segments;

  // The next start position at or after `from` worth trying, or kNone.
  std::size_t NextStart(std::string_view text, std::size_t from, ByteSearchState& state) const {
    const std::size_t n = text.size();
    if (from > n) {
      return kNone;
    }
    switch (skip) {
      case Skip::kEveryPosition:
        return from;
      case Skip::kTextStart:
        return from == 0 ? 0 : kNone;
      case Skip::kFirstBytes:
        return scan.Next(reinterpret_cast<const unsigned char*>(text.data()), n, from, state);
      case Skip::kFirstSet: {
        const auto* s = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t at = from;
        while (at < n && !first[s[at]]) {
          ++at;
        }
        state.scanned += at - from;
        return at == n ? kNone : at;
      }
      case Skip::kLineStarts: {
        if (from == 0) {
          return 0;
        }
        const std::size_t separator =
            scan.Next(reinterpret_cast<const unsigned char*>(text.data()), n, from - 1, state);
        return separator == kNone ? kNone : separator + 1;
      }
    }
    return kNone;
  }

  bool SearchBranches(std::string_view text, std::size_t offset, ByteSearchState& state,
                      std::vector<std::size_t>& spans) const {
    for (std::size_t at = NextStart(text, offset, state); at != kNone;
         at = NextStart(text, at + 1, state)) {
      if (TimeIsUp(state)) {
        return false;
      }
      if (exact_length > 0) {
        if (at + exact_length > text.size()) {
          return false;
        }
        spans[0] = at;
        spans[1] = at + exact_length;
        return true;
      }
      ++state.scanned;
      for (std::size_t b = 0; b < branches.size(); ++b) {
        const std::size_t end = Walk(branches[b], text, at, spans.data(), state.scanned);
        if (end != kNone) {
          spans[0] = at;
          spans[1] = end;
          for (int g = 1; g <= groups; ++g) {
            if (!branch_groups[b][g]) {
              spans[2 * g] = spans[2 * g + 1] = kNone;
            }
          }
          return true;
        }
      }
    }
    return false;
  }

  // ReplaceAll for a pattern whose every start is a match of exact_length
  // bytes: the starts are taken block by block, and the result, whose size is
  // known once they are counted, is written in place.
  void ReplaceExact(std::string_view text, std::string_view replacement, std::string& out) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const std::size_t length = exact_length;
    // Visits each match in order; matches do not overlap.
    const auto each_match = [&](auto&& visit) {
      std::size_t next_free = 0;
      const std::size_t last = n >= 32 + scan.reach ? n - 32 - scan.reach : 0;
      for (std::size_t block = 0; block < n; block += 32) {
        std::uint32_t bits = 0;
        if (block <= last && n >= 32 + scan.reach) {
          block = scan.FindBlock(s, block, last, bits);
          if (block > last) {
            bits = block < n ? scan.ScalarBits(s, n, block) : 0;
          }
        } else {
          bits = scan.ScalarBits(s, n, block);
        }
        for (; bits != 0; bits &= bits - 1) {
          const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(bits));
          if (at >= next_free && at + length <= n) {
            visit(at);
            next_free = at + length;
          }
        }
      }
    };
    ResultWriter writer(out, text, replacement);
    if (replacement.size() <= length) {
      // The result is no longer than the text: one pass.
      each_match([&](std::size_t at) {
        if (!writer.Started()) {
          writer.Reserve(n);
        }
        writer.Replace(at, at + length);
      });
    } else {
      std::size_t count = 0;
      each_match([&](std::size_t) { ++count; });
      if (count > 0) {
        writer.Reserve(n - count * length + count * replacement.size());
        each_match([&](std::size_t at) { writer.Replace(at, at + length); });
      }
    }
    if (!writer.Started()) {
      out.assign(text);
      return;
    }
    writer.Finish();
  }

  // The last start in [low, high] where `segment` matches and ends at or
  // before `bound`, its end in `end`; kNone when there is none.
  std::size_t LastStart(const Segment& segment, std::string_view text, std::size_t low,
                        std::size_t high, std::size_t bound, std::size_t& end,
                        ByteSearchState& state, std::vector<std::size_t>& spans) const {
    const auto try_at = [&](std::size_t at) {
      ++state.scanned;
      end = Walk(segment.items, text, at, spans.data(), state.scanned);
      return end != kNone && end <= bound;
    };
    const Lead& lead = segment.lead;
    const char* base = text.data();
    if (!lead.prefix.empty()) {
      // Backwards over the rare byte: for each of its forms, the last place
      // before `limit`, so that each byte of the text is looked at once.
      const std::size_t rare = lead.rare;
      std::size_t found[2] = {kNone, kNone};
      const auto last_before = [&](unsigned char byte, std::size_t limit) -> std::size_t {
        // A start `at` holds the rare byte at at + rare.
        if (limit <= low) {
          return kNone;
        }
        const void* hit = memrchr(base + low + rare, byte, limit - low);
        return hit == nullptr ? kNone
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - base) - rare;
      };
      const std::size_t top = std::min(high + 1, text.size() >= rare ? text.size() - rare : 0);
      for (std::size_t k = 0; k < lead.rare_bytes.size(); ++k) {
        found[k] = last_before(lead.rare_bytes[k], top);
      }
      while (found[0] != kNone || found[1] != kNone) {
        const std::size_t k =
            found[1] == kNone || (found[0] != kNone && found[0] > found[1]) ? 0 : 1;
        const std::size_t at = found[k];
        if (TimeIsUp(state)) {
          return kNone;
        }
        if (try_at(at)) {
          return at;
        }
        found[k] = last_before(lead.rare_bytes[k], at);
      }
      return kNone;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(base);
    for (std::size_t at = std::min(high, text.size()) + 1; at-- > low;) {
      if (TimeIsUp(state)) {
        return kNone;
      }
      if (segment.first && (at == text.size() || !(*segment.first)[s[at]])) {
        continue;
      }
      if (try_at(at)) {
        return at;
      }
    }
    return kNone;
  }

  // ".*" takes as much as it can: each segment after one starts at the last
  // place where it matches and the rest still can. From the last segment
  // backwards, each one's last start bounds where the one before may end;
  // then the first segment is matched at the first start that ends in time.
  bool SearchSegments(std::string_view text, std::size_t offset, ByteSearchState& state,
                      std::vector<std::size_t>& spans) const {
    std::size_t bound = text.size();
    std::size_t match_end = kNone;
    for (std::size_t k = segments.size(); k-- > 1;) {
      std::size_t end = kNone;
      const std::size_t at =
          LastStart(segments[k], text, offset, bound, bound, end, state, spans);
      if (at == kNone) {
        return false;
      }
      if (match_end == kNone) {
        match_end = end;
      }
      bound = at;
    }
    const Segment& head = segments[0];
    for (std::size_t at = offset; at <= bound; ++at) {
      if (TimeIsUp(state)) {
        return false;
      }
      if (head.first && (at == text.size() || !(*head.first)[static_cast<unsigned char>(text[at])])) {
        continue;
      }
      ++state.scanned;
      const std::size_t end = Walk(head.items, text, at, spans.data(), state.scanned);
      if (end != kNone && end <= bound) {
        spans[0] = at;
        spans[1] = match_end;
        return true;
      }
    }
    return false;
  }
};

std::unique_ptr<BytePattern> BytePattern::Compile(std::string_view pattern) {
  auto impl = std::make_unique<Impl>();
  bool multiline = false;
  std::vector<Items> branches;
  if (!Parser(pattern).Parse(branches, impl->groups, multiline)) {
    return nullptr;
  }

  // A ".*" that only group ends, "$" and other ".*" follow takes the rest of
  // the text; any other splits the pattern.
  bool split = false;
  for (Items& items : branches) {
    int depth = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
      Item& item = items[k];
      depth += item.kind == Kind::kOpen ? 1 : item.kind == Kind::kClose ? -1 : 0;
      if (!IsDotStar(item)) {
        continue;
      }
      const bool to_end = std::all_of(items.begin() + static_cast<std::ptrdiff_t>(k) + 1, items.end(),
                                      [](const Item& later) {
                                        return later.kind == Kind::kClose || later.kind == Kind::kEnd ||
                                               later.kind == Kind::kLineEnd || IsDotStar(later);
                                      });
      if (to_end) {
        item.kind = Kind::kToEnd;
      } else if (depth > 0) {
        return nullptr;
      } else {
        item.kind = Kind::kSkipTo;
        split = true;
      }
    }
  }
  if (split && branches.size() > 1) {
    return nullptr;
  }

  std::vector<Items> parts;
  if (split) {
    parts.emplace_back();
    for (const Item& item : branches[0]) {
      if (item.kind == Kind::kSkipTo) {
        parts.emplace_back();
      } else {
        parts.back().push_back(item);
      }
    }
  } else {
    parts = branches;
  }
  for (std::size_t p = 0; p < parts.size(); ++p) {
    Items& items = parts[p];
    const bool last = !split || p + 1 == parts.size();
    for (std::size_t k = 0; k < items.size(); ++k) {
      Item& item = items[k];
      if (item.kind != Kind::kAtom || item.min == item.max) {
        continue;
      }
      if (!RepeatIsFinal(items, k, last)) {
        return nullptr;
      }
      const auto outside = Members(Complement(item.set));
      if (item.max == kUnbounded && outside.size() == 1) {
        item.stop_byte = outside[0];
      }
    }
  }

  if (split) {
    for (Items& items : parts) {
      Segment segment;
      segment.lead = FindLead(items);
      segment.first = FirstSet(items);
      segment.items = std::move(items);
      impl->segments.push_back(std::move(segment));
    }
  } else {
    impl->branches = std::move(parts);
    impl->min_length = kUnbounded;
    for (const Items& items : impl->branches) {
      std::size_t length = 0;
      for (const Item& item : items) {
        length += item.kind == Kind::kAtom ? item.min : 0;
      }
      impl->min_length = std::min(impl->min_length, length);
    }
    for (const Items& items : impl->branches) {
      std::vector<bool> holds(static_cast<std::size_t>(impl->groups) + 1, false);
      for (const Item& item : items) {
        if (item.kind == Kind::kOpen) {
          holds[static_cast<std::size_t>(item.group)] = true;
        }
      }
      impl->branch_groups.push_back(std::move(holds));
    }
    // Start positions: where every alternative's first byte may stand, or
    // where every alternative's "^" may hold.
    bool all_first = true;
    bool all_line_start = true;
    bool all_text_start = true;
    for (const Items& items : impl->branches) {
      const auto first = FirstSet(items);
      if (first) {
        AddTo(impl->first, *first);
      }
      all_first = all_first && first.has_value();
      const Item* lead = LeadingItem(items);
      all_line_start = all_line_start && lead != nullptr && lead->kind == Kind::kLineStart;
      all_text_start = all_text_start && lead != nullptr && lead->kind == Kind::kStart;
    }
    if (all_text_start) {
      impl->skip = Impl::Skip::kTextStart;
    } else if (all_first && TestsFor(impl->first).size() <= StartScan::kMaxTests) {
      impl->skip = Impl::Skip::kFirstBytes;
      // Plain bytes only, a few of them: the scan alone finds the matches.
      const Items& only = impl->branches[0];
      const bool fixed = impl->branches.size() == 1 && only.size() <= StartScan::kMaxPlaces &&
                         std::all_of(only.begin(), only.end(), [](const Item& item) {
                           return item.kind == Kind::kAtom && item.min == 1 && item.max == 1;
                         });
      std::vector<ByteSet> sets(fixed ? only.size() : StartScan::kMaxPlaces, ByteSet{});
      for (const Items& items : impl->branches) {
        const auto more = BytesAtOffsets(items, sets.size());
        for (std::size_t k = 0; k < sets.size(); ++k) {
          AddTo(sets[k], more[k]);
        }
      }
      impl->scan.Prepare(sets, fixed);
      if (fixed && impl->scan.exact) {
        impl->exact_length = only.size();
      }
    } else if (all_first) {
      impl->skip = Impl::Skip::kFirstSet;
    } else if (all_line_start) {
      impl->skip = Impl::Skip::kLineStarts;
      impl->scan.Prepare({kSeparator}, /*whole=*/true);
    }
  }
  return std::unique_ptr<BytePattern>(new BytePattern(std::move(impl)));
}

BytePattern::BytePattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BytePattern::~BytePattern() = default;

int BytePattern::CaptureCount() const { return impl_->groups; }

bool BytePattern::Search(std::string_view text, std::size_t offset, ByteSearchState& state,
                         std::vector<std::size_t>& spans) const {
  spans.assign(2 * (static_cast<std::size_t>(impl_->groups) + 1), kNone);
  if (offset > text.size() || state.stopped) {
    return false;
  }
  return impl_->segments.empty() ? impl_->SearchBranches(text, offset, state, spans)
                                 : impl_->SearchSegments(text, offset, state, spans);
}

bool BytePattern::ReplacesDirectly(std::size_t replacement_size) const {
  const Impl& impl = *impl_;
  return impl.exact_length > 0 ||
         (impl.segments.empty() && impl.min_length > 0 && impl.min_length >= replacement_size);
}

void BytePattern::ReplaceAll(std::string_view text, std::string_view replacement,
                             ByteSearchState& state, std::string& out) const {
  const Impl& impl = *impl_;
  if (impl.exact_length > 0) {
    impl.ReplaceExact(text, replacement, out);
    return;
  }
  // No match is shorter than the replacement: the result fits in the text's
  // size and is written in place, sized once.
  std::vector<std::size_t> spans(2 * (static_cast<std::size_t>(impl.groups) + 1), kNone);
  ResultWriter writer(out, text, replacement);
  std::size_t offset = 0;
  while (!state.stopped && impl.SearchBranches(text, offset, state, spans)) {
    if (!writer.Started()) {
      writer.Reserve(text.size());
    }
    writer.Replace(spans[0], spans[1]);
    offset = spans[1];
  }
  if (!writer.Started()) {
    out.assign(text);
    return;
  }
  writer.Finish();
}

}  // namespace quorvel
