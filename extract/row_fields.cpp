#include "extract/row_fields.h"

#include <cstdio>
#include <initializer_list>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// Gives `engine` the pattern and runs it on `cell`; true when it matched with
// all `groups` capturing groups.
bool MatchCell(RegexEngine& engine, std::string_view pattern, std::string_view cell, int groups) {
  return engine.SetPattern(pattern) && engine.Exec(cell) && engine.GroupCount() == groups;
}

void Clear(std::initializer_list<std::string*> outputs) {
  for (std::string* output : outputs) {
    output->clear();
  }
}

}  // namespace

bool ParseNameCell(std::string_view cell, std::string& name, std::string& run_count) {
  Clear({&name, &run_count});
  // Ann SMITH123 parkruns
  RegexEngine engine;
  if (!MatchCell(engine, "^([^0-9]+)([0-9]+).*$", cell, 2)) {
    return false;
  }
  name = engine.Group(1);
  run_count = engine.Group(2);
  return true;
}

bool ParseTimeCell(std::string_view cell, std::string& hours, std::string& minutes,
                   std::string& seconds, std::string& note) {
  Clear({&hours, &minutes, &seconds, &note});
  // 23:45New PB!   or   1:02:03First Timer!
  RegexEngine engine;
  if (!MatchCell(engine, "^([0-9]{0,2}):?([0-9]{2}):([0-9]{2})(.*)$", cell, 4)) {
    return false;
  }
  hours = engine.Group(1);
  minutes = engine.Group(2);
  seconds = engine.Group(3);
  note = engine.Group(4);
  return true;
}

bool ParseAgeCell(std::string_view cell, std::string& category, std::string& grade) {
  Clear({&category, &grade});
  RegexEngine engine;
  // VM40-4465.43% age grade   or, for the youngest juniors,   JW1051.20% age grade
  if (!MatchCell(engine, "^([A-Z]{2}[0-9]{2}-[0-9]{2})([^-%]+%) age grade.*$", cell, 2) &&
      !MatchCell(engine, "^([A-Z]{2}[0-9]{2})([^-%]+%) age grade.*$", cell, 2)) {
    return false;
  }
  category = engine.Group(1);
  grade = engine.Group(2);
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
