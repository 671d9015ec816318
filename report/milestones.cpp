#include "report/milestones.h"

#include <string>

namespace quorvel {
namespace {

// The sub-table of "milestones" that `run_count` belongs to, or "" when it is
// no milestone. The tenth run counts for juniors only.
std::string MilestoneTable(std::string_view run_count, bool junior) {
  if (run_count == "10") {
    return junior ? "10" : "";
  }
  for (const char* official : {"25", "100", "50", "250", "500"}) {
    if (run_count == official) {
      return official;
    }
  }
  if (run_count.ends_with("50") || run_count.ends_with("00")) {
    return "other";
  }
  return "";
}

}  // namespace

bool AddMilestone(Context& context, std::string_view name, std::string_view run_count,
                  bool junior) {
  const std::string table = MilestoneTable(run_count, junior);
  if (table.empty()) {
    return false;
  }
  if (!context.contains("milestones")) {
    Context milestones = Context::object();
    milestones["count"] = 0;
    milestones["unofficial"] = 0;
    context["milestones"] = std::move(milestones);
  }
  Context& milestones = context["milestones"];
  AppendListEntry(milestones, table, name, run_count);

  const std::string counter = table == "other" ? "unofficial" : "count";
  StoreMember(milestones, counter, milestones[counter].get<int>() + 1);
  StoreMember(milestones, "ready?", true);
  return true;
}

}  // namespace quorvel
