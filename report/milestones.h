// T-shirt milestones: official (10 for juniors; 25, 50, 100, 250, 500) and
// unofficial (any other run count ending in 50 or 00).
#pragma once

#include <string_view>

#include "report/context.h"

namespace quorvel {

// Records the finisher under "milestones" when `run_count` is a milestone;
// returns false, changing nothing, when it is not.
bool AddMilestone(Context& context, std::string_view name, std::string_view run_count, bool junior);

}  // namespace quorvel
