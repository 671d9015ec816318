// What the volunteers table of a page (2026 layout) tells beyond the names:
// who did which role, volunteer milestones, first-time volunteers and the
// run report's writer.
#pragma once

#include <vector>

#include "extract/page_language.h"
#include "extract/volunteers.h"
#include "report/context.h"

namespace quorvel {

// Adds to `context`, each only when it has an entry:
// "volunteer_roles": {list: [{role, list: [{name}]}], count, ready?}, the
//   roles in order of first appearance in `rows`, their volunteers in row
//   order (one with two roles under both);
// "volunteer_milestones": the volunteers whose credits are 25, 50, 100, 250
//   or 500, as {name, value: credits}, with count and ready?;
// "first_time_volunteers": those with one credit, {list: [{name}], count,
//   ready?};
// "report_writer": those whose role is `words`' report writer role, in the
//   same shape; never when the words name no such role.
void AddVolunteerTables(Context& context, const std::vector<VolunteerRow>& rows,
                        const PageWords& words);

}  // namespace quorvel
