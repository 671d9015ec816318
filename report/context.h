// The template context: one JSON object per job, and the operations through
// which lists of names enter it, keeping "count" and "ready?" current.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/event_details.h"
#include "report/context_tree.h"
#include "util/text_lines.h"

namespace quorvel {

// Adds the event's details to `context`, in this order: event_name, date,
// event_number, event_short_name, "junior_event?" (true, and only at an
// event whose name ends in "junior parkrun"), place_name, the "link" table
// and email.
// Without the event's heading only place_name and email; email only when the
// page has one. "link" holds every address and "ready?" true, or only
// "ready?" false when the home address is not known.
void AddEventDetails(Context& context, const EventDetails& details);

// Stores `value` under `member` of `object`, removing it first, so that an
// updated member moves to the end.
void StoreMember(Context& object, const std::string& member, Context value);

// Appends {name, value} to the end of the counted list `table` of `parent`
// (created with the single member "list" when absent), then stores its
// "count" and "ready?".
void AppendListEntry(Context& parent, const std::string& table, std::string_view name,
                     std::string_view value);

// Appends {name, value} to the sub-table `statistic` of "stats" and raises
// "stats.count". Returns false, changing nothing, when `statistic` is empty.
bool AddStat(Context& context, std::string_view name, std::string_view statistic,
             std::string_view value);

// Inserts {name, value} at the front of the root table `table`.
bool AddSummaryEntry(Context& context, std::string_view table, std::string_view name,
                     std::string_view value);

// The same as AddSummaryEntry for each of `entries` (name, value) in turn,
// with one insertion: the last of them ends up first.
void AddSummaryEntries(Context& context, std::string_view table,
                       const std::vector<std::pair<std::string, std::string>>& entries);

// Shuffles `names` in place (Fisher-Yates, seeded once per run from the
// clock) and adds each with an empty value through AddSummaryEntry. An empty
// list adds nothing. Returns true when every name was added.
bool AddSummaryList(Context& context, std::string_view table, TextLines& names);

// Stores under `member` of `object` the plural category that `count` takes
// in `locale` (see PluralCategory) as an object with one member, the
// category and "?" ({"few?": true}), for templates to choose a phrase's
// form on.
void StorePlural(Context& object, const std::string& member, std::int64_t count,
                 std::string_view locale);

// Gives every table at the root of `context` that has a "count" the plural
// category of it as "plural", "milestones" that of "unofficial" as
// "unofficial_plural", and "visitors" that of "parkruns" as
// "parkruns_plural", in `locale`.
void AddPluralCategories(Context& context, std::string_view locale);

// Deals the entries of the root table `table` into "col1".."col3" with their
// "colN_ready?" flags: one column up to 5 entries, two up to 8, then three.
// Does nothing when the table is absent or holds no entry.
void SplitColumns(Context& context, std::string_view table);

}  // namespace quorvel
