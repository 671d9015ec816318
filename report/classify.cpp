#include "report/classify.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "extract/row_fields.h"
#include "report/locale_forms.h"
#include "report/milestones.h"

namespace quorvel {
namespace {

// The results rows' cell separator.
constexpr char kSeparator = '\t';

// The first `kCount` cells of a row; a cell the row lacks reads as empty.
template <std::size_t kCount>
std::array<std::string_view, kCount> Cells(std::string_view row) {
  std::array<std::string_view, kCount> cells;
  for (std::string_view& cell : cells) {
    const auto separator = row.find(kSeparator);
    cell = row.substr(0, separator);
    if (separator == std::string_view::npos) {
      break;
    }
    row.remove_prefix(separator + 1);
  }
  return cells;
}

// The value of `text` when it is a whole number in the 32-bit signed range:
// an optional sign, then decimal digits only (no spaces, no other bases). The
// heading row has no numeric position.
std::optional<std::int32_t> PositionValue(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // from_chars takes a leading "-" but not a "+".
  if (text.front() == '+') {
    text.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The value of a clock field of at most two digits ("" reads as 0).
int ClockField(std::string_view digits) {
  int value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
  }
  return value;
}

// What a results row tells about its finisher.
struct Finisher {
  std::string position;
  std::int32_t position_value = 0;
  std::string name, run_count;
  std::string gender;
  std::string club;
  std::string hours, minutes, seconds, note;
  std::string category, grade;
  bool junior = false;
  std::string time;
  // The finish time in seconds; -1 when the row has no readable time.
  std::int64_t total_seconds = -1;
};

Finisher ReadFinisher(std::string_view row, std::int32_t position, const PageWords& words) {
  Finisher f;
  const auto cells = Cells<6>(row);
  f.position = std::string(cells[0]);
  f.position_value = position;
  ParseNameCell(cells[1], f.name, f.run_count);
  ParseGenderCell(cells[2], f.gender);
  ParseClubCell(cells[4], f.club);
  ParseTimeCell(cells[5], f.hours, f.minutes, f.seconds, f.note);
  ParseAgeCell(cells[3], words.age_grade_words, f.category, f.grade);
  f.junior = f.category.starts_with('J');
  if (!f.minutes.empty() && !f.seconds.empty()) {
    const int hours = ClockField(f.hours);
    const int minutes = ClockField(f.minutes);
    const int seconds = ClockField(f.seconds);
    if (hours <= 23 && minutes <= 59 && seconds <= 59) {
      f.total_seconds = hours * 3600 + minutes * 60 + seconds;
    } else {
      // Beyond the clock only on a malformed page: the time cell counts as
      // unreadable, note included, so the row enters no time statistic,
      // no group that needs a time, and not the average.
      f.hours.clear();
      f.minutes.clear();
      f.seconds.clear();
      f.note.clear();
    }
  }
  f.time = FormatTime(f.hours, f.minutes, f.seconds);
  return f;
}

// `event_number` is absent when the context holds none. Placings are written
// as ordinals of the page's `language`.
void AddStatistics(Context& context, const Finisher& f,
                   const std::optional<std::string>& event_number, const PageLanguage& language) {
  const auto add = [&](std::string_view statistic, std::string_view value) {
    AddStat(context, f.name, statistic, value);
  };
  const auto clock = [&](std::string_view minutes, std::string_view seconds) {
    return f.minutes == minutes && f.seconds == seconds;
  };
  if (f.position == f.run_count) {
    add("placing_parkruns", PlacingOrdinal(f.position, language));
  }
  if (event_number && f.position == *event_number && !f.name.empty()) {
    add("placing_event", PlacingOrdinal(f.position, language));
  }
  if (f.seconds == "00") {
    add("minutes_no_seconds", f.time);
  }
  if (!f.seconds.empty() && f.minutes == f.seconds) {
    add("minutes_match_seconds", f.time);
  }
  if (f.hours.empty() && f.seconds.size() == 2 && f.minutes.size() == 2 &&
      f.minutes[0] == f.seconds[1] && f.minutes[1] == f.seconds[0]) {
    add("palindrome", f.time);
  }
  if (clock("32", "10")) {
    add("blast_off", f.time);
  }
  if (clock("43", "21")) {
    add("blast_off", f.time);
  }
  if (clock("12", "34")) {
    add("sequence", f.time);
  }
  if (clock("23", "45")) {
    add("sequence", f.time);
  }
  if (clock("34", "56")) {
    add("sequence", f.time);
  }
  if (f.grade.size() > 6 || f.grade.starts_with('8') || f.grade.starts_with('9')) {
    add("age_grade", f.grade);
  }
}

// The entries of the summary tables, in page order, that wait to be added
// at the front of their lists all at once: added one by one, each would move
// the whole list.
struct PendingGroups {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  Entries pb, first_timer, first_parkrun, second_parkrun;

  void AddTo(Context& context) const {
    AddSummaryEntries(context, "pb", pb);
    AddSummaryEntries(context, "first_timer", first_timer);
    AddSummaryEntries(context, "first_parkrun", first_parkrun);
    AddSummaryEntries(context, "second_parkrun", second_parkrun);
  }
};

// The first entry of a table is added at once, so that the table takes its
// place among the context's members when it first has an entry.
void AddGroupEntry(Context& context, const char* table, PendingGroups::Entries& pending,
                   const Finisher& f) {
  if (!context.contains(table)) {
    AddSummaryEntry(context, table, f.name, f.time);
  } else {
    pending.emplace_back(f.name, f.time);
  }
}

// What a row's note marks.
struct Achievements {
  bool pb = false;
  bool first_timer = false;
};

Achievements AddGroups(Context& context, const Finisher& f, const PageWords& words,
                       PendingGroups& pending) {
  Achievements achieved;
  if (f.note.starts_with(words.new_pb_note)) {
    AddGroupEntry(context, "pb", pending.pb, f);
    achieved.pb = true;
  }
  if (f.note.starts_with(words.first_timer_note)) {
    AddGroupEntry(context, "first_timer", pending.first_timer, f);
    achieved.first_timer = true;
  }
  if (f.run_count == "1") {
    AddGroupEntry(context, "first_parkrun", pending.first_parkrun, f);
  }
  if (f.run_count == "2") {
    AddGroupEntry(context, "second_parkrun", pending.second_parkrun, f);
  }
  return achieved;
}

// The run count `digits` as a number; 0 when it is none (or too large).
std::int64_t RunCount(std::string_view digits) {
  std::int64_t value = 0;
  if (digits.empty() || digits.size() > 9) {
    return 0;
  }
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
  }
  return value;
}

// The visitors (first timers here with more than one parkrun), the clubs
// and the juniors among the finishers.
class Tallies {
 public:
  static constexpr std::size_t kClubsListed = 3;

  void Consider(const Finisher& f, const Achievements& achieved) {
    if (f.junior) {
      ++juniors_;
    }
    if (!f.club.empty()) {
      const auto [found, added] = club_index_.try_emplace(f.club, clubs_.size());
      if (added) {
        clubs_.push_back(Club{f.club, 0});
      }
      ++clubs_[found->second].finishers;
    }
    if (achieved.first_timer && !f.name.empty()) {
      if (const std::int64_t runs = RunCount(f.run_count); runs > 1) {
        visitors_.emplace_back(f.name, f.run_count);
        visitor_parkruns_ += runs;
      }
    }
  }

  // Adds "visitors", "clubs" and "juniors" to `context`, each only when it
  // has something to count.
  void AddTo(Context& context) const {
    for (const auto& [name, runs] : visitors_) {
      AppendListEntry(context, "visitors", name, runs);
    }
    if (!visitors_.empty()) {
      StoreMember(context["visitors"], "parkruns", visitor_parkruns_);
    }
    if (!clubs_.empty()) {
      std::vector<const Club*> ranked;
      for (const auto& club : clubs_) {
        ranked.push_back(&club);
      }
      std::stable_sort(ranked.begin(), ranked.end(),
                       [](const Club* a, const Club* b) { return a->finishers > b->finishers; });
      ranked.resize(std::min(ranked.size(), kClubsListed));
      Context list = Context::array();
      for (const Club* club : ranked) {
        list.push_back(Context{{"name", club->name}, {"value", std::to_string(club->finishers)}});
      }
      Context table = Context::object();
      table["list"] = std::move(list);
      table["count"] = static_cast<std::int32_t>(clubs_.size());
      table["ready?"] = true;
      StoreMember(context, "clubs", std::move(table));
    }
    if (juniors_ > 0) {
      StoreMember(context, "juniors", Context{{"count", juniors_}, {"ready?", true}});
    }
  }

 private:
  struct Club {
    std::string name;
    std::int32_t finishers;
  };
  std::vector<std::pair<std::string, std::string>> visitors_;  // name, run count
  std::int64_t visitor_parkruns_ = 0;
  std::vector<Club> clubs_;  // in the order of their first finisher
  std::unordered_map<std::string, std::size_t> club_index_;
  std::int32_t juniors_ = 0;
};

// The first three finishers of each gender word, by position.
class FirstFinishers {
 public:
  static constexpr std::size_t kPerGender = 3;

  // Takes `f` among the first of its gender when it has a gender word, a
  // name and a time, and comes early enough; `pb` and `first_timer` tell
  // whether the row's note marks those achievements.
  void Consider(const Finisher& f, bool pb, bool first_timer) {
    if (f.gender.empty() || f.name.empty() || f.total_seconds < 0) {
      return;
    }
    // Looked up by word: a page may hold as many words as rows.
    const auto [found, added] = group_of_gender_.try_emplace(f.gender, groups_.size());
    if (added) {
      groups_.push_back(Group{f.gender, {}});
    }
    auto& entries = groups_[found->second].entries;
    // After the entries of the same position: rows keep their order.
    const auto at = std::upper_bound(
        entries.begin(), entries.end(), f.position_value,
        [](std::int32_t position, const Entry& entry) { return position < entry.position; });
    if (at - entries.begin() < static_cast<std::ptrdiff_t>(kPerGender)) {
      entries.insert(at,
                     Entry{f.position_value, f.name, f.time, f.club, f.run_count, pb, first_timer});
      if (entries.size() > kPerGender) {
        entries.pop_back();
      }
    }
  }

  // Adds "first_finishers" to `context` when a group has an entry: its "list"
  // of {"gender", "list"} groups in the order of their first finisher, whose
  // lists hold list entries ({"name", "value"}) with what else the row
  // tells (club, runs as a placing of `language`, new PB, first visit), then
  // "count" (the number of groups) and "ready?".
  void AddTo(Context& context, const PageLanguage& language) const {
    if (groups_.empty()) {
      return;
    }
    std::vector<const Group*> order;
    for (const auto& group : groups_) {
      order.push_back(&group);
    }
    std::stable_sort(order.begin(), order.end(), [](const Group* a, const Group* b) {
      return a->entries.front().position < b->entries.front().position;
    });
    Context list = Context::array();
    for (const Group* group : order) {
      Context entries = Context::array();
      for (const auto& entry : group->entries) {
        entries.push_back(Context{{"name", entry.name},
                                  {"value", entry.time},
                                  {"club", entry.club},
                                  {"club?", !entry.club.empty()},
                                  {"runs", entry.runs},
                                  {"runs_ordinal", PlacingOrdinal(entry.runs, language)},
                                  {"pb?", entry.pb},
                                  {"first_timer?", entry.first_timer}});
      }
      list.push_back(Context{{"gender", group->gender}, {"list", std::move(entries)}});
    }
    Context table = Context::object();
    const auto count = static_cast<std::int32_t>(list.size());
    table["list"] = std::move(list);
    table["count"] = count;
    table["ready?"] = count > 0;
    StoreMember(context, "first_finishers", std::move(table));
  }

 private:
  struct Entry {
    std::int32_t position;
    std::string name;
    std::string time;
    std::string club;
    std::string runs;
    bool pb;
    bool first_timer;
  };
  struct Group {
    std::string gender;
    std::vector<Entry> entries;  // at most kPerGender, by position
  };
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::size_t> group_of_gender_;  // index in groups_
};

}  // namespace

bool ClassifyResults(const TextLines& rows, const EventDetails& details,
                     const PageLanguage& language, Context& context, std::string& message) {
  const PageWords& words = language.words;
  std::int32_t participants = 0;
  std::int32_t registered = 0;
  std::int64_t total_seconds = 0;
  const std::optional<std::string> event_number =
      details.event_number.empty() ? std::nullopt
                                   : std::optional<std::string>(details.event_number);

  PendingGroups pending;
  FirstFinishers first_finishers;
  Tallies tallies;
  const MilestoneSet milestone_set =
      IsJuniorEvent(details.event_name) ? MilestoneSet::kJuniorParkrun : MilestoneSet::kParkrun;
  for (const auto& row : rows) {
    const auto position = PositionValue(Cells<1>(row)[0]);
    if (!position) {
      continue;
    }
    ++participants;
    const Finisher finisher = ReadFinisher(row, *position, words);
    if (finisher.total_seconds >= 0) {
      ++registered;
      total_seconds += finisher.total_seconds;
    }
    AddStatistics(context, finisher, event_number, language);
    const Achievements achieved = AddGroups(context, finisher, words, pending);
    AddMilestone(context, finisher.name, finisher.run_count, finisher.junior, milestone_set);
    first_finishers.Consider(finisher, achieved.pb, achieved.first_timer);
    tallies.Consider(finisher, achieved);
  }

  pending.AddTo(context);
  first_finishers.AddTo(context, language);
  SortUnofficialMilestones(context);
  tallies.AddTo(context);

  if (participants == 0) {
    message = "No participant data extracted.";
    return false;
  }
  if (registered > 0) {
    // The average to the nearest millisecond (a half rounds up), then cut to
    // whole seconds.
    const std::int64_t average_ms = (total_seconds * 2000 + registered) / (2 * registered);
    const auto average = static_cast<int>(average_ms / 1000);
    StoreMember(context, "average_time",
                FormatTimeNumbers(average / 3600, average / 60 % 60, average % 60));
  }
  StoreMember(context, "participants", participants);
  StoreMember(context, "registered_participants", registered);
  return true;
}

}  // namespace quorvel
