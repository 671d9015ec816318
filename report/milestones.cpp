/*
 * Matches run counts as text against fixed lists and files each finisher who hits one under
 * "milestones" in the page's context. The name MilestoneTable returns steers AddMilestone: it is
 * the key of the list, and it decides which of the two tallies goes up. SortUnofficialMilestones
 * works on what those calls left behind, so it belongs after the last of them.
 */
#include "report/milestones.h"

#include <algorithm>
#include <string>

#include "util/strings.h"

namespace quorvel {
namespace {

// The sub-table of "milestones" that `run_count` belongs to, or "" when it is
// no milestone. The tenth run counts for juniors only.
std::string MilestoneTable(std::string_view run_count, bool junior, MilestoneSet set) {
  if (set == MilestoneSet::kJuniorParkrun) {
    for (const char* official : {"11", "21", "50", "100", "250"}) {
      if (run_count == official) {
        return official;
      }
    }
  } else {
    if (run_count == "10") {
      return junior ? "10" : "";
    }
    for (const char* official : {"25", "100", "50", "250", "500"}) {
      if (run_count == official) {
        return official;
      }
    }
  }
  // Reached only by counts the official list did not take: at a junior event "500" lands here as
  // unofficial, while "25" is no milestone.
  if (run_count.ends_with("50") || run_count.ends_with("00")) {
    return "other";
  }
  return "";
}

// A run count of digits as a number for ordering: longer is larger.
bool FewerRuns(std::string_view a, std::string_view b) {
  // Leading zeros go first, so that length can stand for magnitude; a text of zeros alone becomes
  // empty and sorts lowest.
  const auto digits = [](std::string_view text) {
    return text.substr(std::min(text.find_first_not_of('0'), text.size()));
  };
  a = digits(a);
  b = digits(b);
  // "150" comes before "1000" by length, where plain text order would reverse them; at equal
  // length text order is numeric order.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

bool IsJuniorEvent(std::string_view event_name) {
  constexpr std::string_view kSuffix = "junior parkrun";
  const auto end = event_name.find_last_not_of(" \t\r\n\f\v");
  if (end == std::string_view::npos) {
    return false;
  }
  const std::string name = AsciiLower(event_name.substr(0, end + 1));
  if (!name.ends_with(kSuffix)) {
    return false;
  }
  // A word of its own: "Riverside junior parkrun", not "Riversidejunior parkrun".
  const std::size_t before = name.size() - kSuffix.size();
  // Testing for 0 first keeps the index from running below the start when the name is the suffix
  // alone.
  return before == 0 || name[before - 1] == ' ';
}

bool AddMilestone(Context& context, std::string_view name, std::string_view run_count, bool junior,
                  MilestoneSet set) {
  const std::string table = MilestoneTable(run_count, junior, set);
  if (table.empty()) {
    return false;
  }
  // Both tallies start at zero together, because the increment below reads the old value as an
  // int.
  if (!context.contains("milestones")) {
    Context milestones = Context::object();
    milestones["count"] = 0;
    milestones["unofficial"] = 0;
    context["milestones"] = std::move(milestones);
  }
  Context& milestones = context["milestones"];
  AppendListEntry(milestones, table, name, run_count);

  const bool official = table != "other";
  const std::string counter = official ? "count" : "unofficial";
  StoreMember(milestones, counter, milestones[counter].get<int>() + 1);
  if (official) {
    StoreMember(milestones, "official?", true);
  }
  StoreMember(milestones, "ready?", true);
  return true;
}

void SortUnofficialMilestones(Context& context) {
  if (!context.contains("milestones") || !context["milestones"].contains("other")) {
    return;
  }
  auto& list = context["milestones"]["other"]["list"].get_ref<Context::array_t&>();
  std::stable_sort(list.begin(), list.end(), [](const Context& a, const Context& b) {
    return FewerRuns(a["value"].get_ref<const std::string&>(),
                     b["value"].get_ref<const std::string&>());
  });
}

}  // namespace quorvel
