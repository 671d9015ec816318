/*
 * Turns the volunteer rows into up to four tables of the context, in separate passes that each
 * keep row order. Roles are gathered in a local array and stored at the end of their pass; the
 * other tables grow in the context one name at a time. A table without entries is not created, so
 * its key is absent.
 */
#include "report/volunteer_tables.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace quorvel {
namespace {

// The credits that make a volunteer milestone.
constexpr std::int32_t kCreditMilestones[] = {25, 50, 100, 250, 500};

// Appends {name} to the list of the counted table `table` of `context`
// (created when absent), then stores its "count" and "ready?".
void AppendName(Context& context, const char* table, const std::string& name) {
  if (!context.contains(table)) {
    context[table] = Context{{"list", Context::array()}};
  }
  Context& counted = context[table];
  counted["list"].push_back(Context{{"name", name}});
  // Taken from the list after the append, so the stored count matches it on every call.
  const auto count = static_cast<std::int32_t>(counted["list"].size());
  StoreMember(counted, "count", count);
  StoreMember(counted, "ready?", true);
}

bool IsCreditMilestone(std::int32_t credits) {
  for (const std::int32_t milestone : kCreditMilestones) {
    if (credits == milestone) {
      return true;
    }
  }
  return false;
}

}  // namespace

void AddVolunteerTables(Context& context, const std::vector<VolunteerRow>& rows,
                        const PageWords& words) {
  Context roles = Context::array();
  // Maps a role to its position in `roles`, which stays valid as the array grows. With rows A
  // (Timer, Marshal) and B (Marshal), Marshal gets 1, and B joins A in entry 1.
  std::unordered_map<std::string, std::size_t> role_index;
  for (const auto& row : rows) {
    for (const auto& role : row.roles) {
      const auto [found, added] = role_index.try_emplace(role, roles.size());
      if (added) {
        roles.push_back(Context{{"role", role}, {"list", Context::array()}});
      }
      roles[found->second]["list"].push_back(Context{{"name", row.name}});
    }
  }
  if (!roles.empty()) {
    // Counted before the array is moved into the table.
    const auto count = static_cast<std::int32_t>(roles.size());
    StoreMember(context, "volunteer_roles",
                Context{{"list", std::move(roles)}, {"count", count}, {"ready?", true}});
  }
  for (const auto& row : rows) {
    if (IsCreditMilestone(row.credits)) {
      AppendListEntry(context, "volunteer_milestones", row.name, std::to_string(row.credits));
    }
  }
  for (const auto& row : rows) {
    if (row.credits == 1) {
      AppendName(context, "first_time_volunteers", row.name);
    }
  }
  // This return ends the whole function, so a table added below it would be lost for such
  // languages.
  if (words.report_writer_role.empty()) {
    return;
  }
  for (const auto& row : rows) {
    for (const auto& role : row.roles) {
      if (role == words.report_writer_role) {
        AppendName(context, "report_writer", row.name);
        // One match is enough: a row naming the role twice still adds its volunteer once.
        break;
      }
    }
  }
}

}  // namespace quorvel
