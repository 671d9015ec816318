#include "extract/row_fields.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "extract/page_language.h"
#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// The engine of one fixed pattern, compiled once per thread: every results
// row runs each of them.
class CellPattern {
 public:
  CellPattern() = default;
  explicit CellPattern(std::string_view pattern) { engine_.SetPattern(pattern); }

  void SetPattern(std::string_view pattern) { engine_.SetPattern(pattern); }

  // Runs the pattern on `cell`; true when it matched with all `groups`
  // capturing groups, which `engine()` then holds.
  bool Match(std::string_view cell, int groups) {
    return engine_.Exec(cell) && engine_.GroupCount() == groups;
  }

  const RegexEngine& engine() const { return engine_; }

 private:
  RegexEngine engine_;
};

void Clear(std::initializer_list<std::string*> outputs) {
  for (std::string* output : outputs) {
    output->clear();
  }
}

// `text` as a browser shows it: no whitespace at either end, and one space
// for each run of whitespace inside (the line break and indentation of a
// name wrapped in the markup).
std::string ShownText(std::string_view text) {
  constexpr std::string_view kWhitespace = " \t\n\r\f\v";
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = text.find_first_not_of(kWhitespace);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(kWhitespace, at), text.size());
    if (!shown.empty()) {
      shown += ' ';
    }
    shown.append(text.substr(at, end - at));
    at = text.find_first_not_of(kWhitespace, end);
  }
  return shown;
}

// The two age-cell patterns for one language's words, compiled again only
// when the words change (a page has one language).
struct AgePatterns {
  std::string words;
  CellPattern with_range;
  CellPattern single_age;
  bool ready = false;

  void Use(std::string_view age_grade_words) {
    if (ready && words == age_grade_words) {
      return;
    }
    words = age_grade_words;
    const std::string tail = " " + LiteralPattern(words) + ".*$";
    with_range.SetPattern("^([A-Z]{2}[0-9]{2}-[0-9]{2})([^-%]+%)" + tail);
    single_age.SetPattern("^([A-Z]{2}[0-9]{2})([^-%]+%)" + tail);
    ready = true;
  }
};

}  // namespace

bool ParseNameCell(std::string_view cell, std::string& name, std::string& run_count) {
  Clear({&name, &run_count});
  // Ann SMITH123 parkruns
  thread_local CellPattern pattern("^([^0-9]+)([0-9]+).*$");
  if (!pattern.Match(cell, 2)) {
    return false;
  }
  const RegexEngine& engine = pattern.engine();
  name = ShownText(engine.Group(1));
  run_count = engine.Group(2);
  return true;
}

bool ParseTimeCell(std::string_view cell, std::string& hours, std::string& minutes,
                   std::string& seconds, std::string& note) {
  Clear({&hours, &minutes, &seconds, &note});
  // 23:45New PB!   or   1:02:03First Timer!
  thread_local CellPattern pattern("^([0-9]{0,2}):?([0-9]{2}):([0-9]{2})(.*)$");
  if (!pattern.Match(cell, 4)) {
    return false;
  }
  const RegexEngine& engine = pattern.engine();
  hours = engine.Group(1);
  minutes = engine.Group(2);
  seconds = engine.Group(3);
  note = engine.Group(4);
  return true;
}

bool ParseAgeCell(std::string_view cell, std::string_view age_grade_words, std::string& category,
                  std::string& grade) {
  Clear({&category, &grade});
  // VM40-4465.43% age grade   or, for the youngest juniors,   JW1051.20% age grade
  thread_local AgePatterns patterns;
  patterns.Use(age_grade_words);
  const bool ranged = patterns.with_range.Match(cell, 2);
  if (!ranged && !patterns.single_age.Match(cell, 2)) {
    return false;
  }
  const RegexEngine& engine = (ranged ? patterns.with_range : patterns.single_age).engine();
  category = engine.Group(1);
  grade = engine.Group(2);
  return true;
}

bool ParseGenderCell(std::string_view cell, std::string& gender) {
  Clear({&gender});
  // Male29   or, in the 2026 layout, the word on a line of its own before the
  // place within the gender:   Male 1/33
  thread_local CellPattern pattern("^\\s*([^\\s0-9]+)");
  if (!pattern.Match(cell, 1)) {
    return false;
  }
  gender = pattern.engine().Group(1);
  return true;
}

std::string FormatTime(std::string_view hours, std::string_view minutes, std::string_view seconds) {
  std::string text;
  if (!hours.empty()) {
    text.append(hours).append(":");
  }
  text.append(minutes).append(":").append(seconds);
  return text;
}

std::string FormatTimeNumbers(int hours, int minutes, int seconds) {
  char minutes_text[16];
  char seconds_text[16];
  std::snprintf(minutes_text, sizeof minutes_text, "%.2d", minutes);
  std::snprintf(seconds_text, sizeof seconds_text, "%.2d", seconds);
  return FormatTime(hours > 0 ? std::to_string(hours) : "", minutes_text, seconds_text);
}

}  // namespace quorvel
