// T-shirt milestones: official (10 for juniors; 25, 50, 100, 250, 500) and
// unofficial (any other run count ending in 50 or 00); at junior parkrun
// events the junior ones (11, 21, 50, 100, 250).
#pragma once

#include <string_view>

#include "report/context.h"

namespace quorvel {

// The milestones an event celebrates.
enum class MilestoneSet {
  kParkrun,        // 10 (juniors only), 25, 50, 100, 250, 500
  kJuniorParkrun,  // 11, 21, 50, 100, 250: half marathon, marathon, ultra marathon
};

// Whether `event_name` names a junior parkrun event: it ends in "junior
// parkrun" (any ASCII case, blanks around it aside), the name these events
// carry in every language.
bool IsJuniorEvent(std::string_view event_name);

// Records the finisher under "milestones" when `run_count` is a milestone of
// `set`; returns false, changing nothing, when it is not. An official one
// raises "count" and stores "official?" true; an unofficial one (any other
// run count ending in 50 or 00) goes to "other" and raises "unofficial".
bool AddMilestone(Context& context, std::string_view name, std::string_view run_count, bool junior,
                  MilestoneSet set = MilestoneSet::kParkrun);

// Orders "milestones.other.list" by run count, finishers of one count in
// the order they were added. Does nothing when there is no such list.
void SortUnofficialMilestones(Context& context);

}  // namespace quorvel
