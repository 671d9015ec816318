/*
 * Builds the ordered JSON tree that templates read. List entries enter through CountedList, which
 * finds or creates a table, and StoreCount then recomputes its flags from the list itself.
 * AddPluralCategories and SplitColumns derive members from tables already filled, so they belong
 * after the last insertion; entries added later would leave plurals and columns stale. Apart from
 * the caller's context, the only state kept between calls is the random generator behind
 * AddSummaryList.
 */
#include "report/context.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

#include "report/milestones.h"
#include "report/plural_rules.h"

namespace quorvel {
namespace {

// The one generator of the run: seeded on first use from the clock and the
// system's entropy source, so two runs over the same page shuffle differently.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // seed_seq keeps the low 32 bits of each value, so the clock contributes its fast-changing
    // half.
    std::seed_seq seed{static_cast<std::uint64_t>(ticks), static_cast<std::uint64_t>(device()),
                       static_cast<std::uint64_t>(device())};
    return std::mt19937_64(seed);
  }();
  return generator;
}

Context ListEntry(std::string_view name, std::string_view value) {
  Context entry = Context::object();
  entry["name"] = std::string(name);
  entry["value"] = std::string(value);
  return entry;
}

// The counted list `name` of `parent`, created with an empty "list" when absent.
Context& CountedList(Context& parent, const std::string& name) {
  if (!parent.contains(name)) {
    Context table = Context::object();
    table["list"] = Context::array();
    parent[name] = std::move(table);
  }
  // An ordered object keeps its members in a vector, so this reference holds only until `parent`
  // gains or loses a member. Changes inside the returned table leave it valid.
  return parent[name];
}

// Brings "count" and "ready?" in line with the entries of "list".
void StoreCount(Context& table) {
  // Counting the list afresh, rather than adding one, lets the same helper serve appends, front
  // insertions and bulk insertions.
  const auto count = static_cast<int>(table["list"].size());
  StoreMember(table, "count", count);
  StoreMember(table, "ready?", count > 0);
}

}  // namespace

void AddEventDetails(Context& context, const EventDetails& details) {
  if (details.found) {
    context["event_name"] = details.event_name;
    context["date"] = details.date;
    context["event_number"] = details.event_number;
    context["event_short_name"] = details.event_short_name;
    if (IsJuniorEvent(details.event_name)) {
      context["junior_event?"] = true;
    }
  }
  context["place_name"] = details.place_name;
  if (details.found) {
    const EventLinks& links = details.link;
    Context link = Context::object();
    // The home address decides for the whole set; the other addresses are copied without a check
    // of their own.
    if (!links.home.empty()) {
      link["home"] = links.home;
      link["results"] = links.results;
      link["latest_results"] = links.latest_results;
      link["history"] = links.history;
      link["search"] = links.search;
      link["age_category_records"] = links.age_category_records;
      link["roster"] = links.roster;
      link["course"] = links.course;
      link["wiki"] = links.wiki;
      link["new_run_club"] = links.new_run_club;
      link["new_volunteer_club"] = links.new_volunteer_club;
    }
    link["ready?"] = !links.home.empty();
    context["link"] = std::move(link);
  }
  if (!details.email.empty()) {
    context["email"] = details.email;
  }
}

// `value` is taken by value, so an argument that lives inside `object` is copied before the erase
// can destroy it. Without the erase, assigning to an existing member would keep its old position.
void StoreMember(Context& object, const std::string& member, Context value) {
  object.erase(member);
  object[member] = std::move(value);
}

void AppendListEntry(Context& parent, const std::string& table, std::string_view name,
                     std::string_view value) {
  Context& counted = CountedList(parent, table);
  counted["list"].push_back(ListEntry(name, value));
  StoreCount(counted);
}

bool AddStat(Context& context, std::string_view name, std::string_view statistic,
             std::string_view value) {
  if (statistic.empty()) {
    return false;
  }
  if (!context.contains("stats")) {
    Context stats = Context::object();
    // The starting zero is needed because the count is read back as an int below, which throws on
    // a null member.
    stats["count"] = 0;
    context["stats"] = std::move(stats);
  }
  Context& stats = context["stats"];
  // This total runs across all statistics: two entries under one and one under another give 3
  // here, while their own tables hold 2 and 1.
  const int count = stats["count"].get<int>() + 1;
  StoreMember(stats, "count", count);
  StoreMember(stats, "ready?", count > 0);

  AppendListEntry(stats, std::string(statistic), name, value);
  return true;
}

bool AddSummaryEntry(Context& context, std::string_view table, std::string_view name,
                     std::string_view value) {
  Context& summary = CountedList(context, std::string(table));
  Context& list = summary["list"];
  list.insert(list.begin(), ListEntry(name, value));
  StoreCount(summary);
  return true;
}

void AddSummaryEntries(Context& context, std::string_view table,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
  // Leaving early keeps an empty table from being created.
  if (entries.empty()) {
    return;
  }
  Context& summary = CountedList(context, std::string(table));
  // The underlying vector accepts a range of moved elements, so the existing entries shift once
  // instead of once per new entry.
  auto& list = summary["list"].get_ref<Context::array_t&>();
  std::vector<Context> front;
  front.reserve(entries.size());
  // Walking backwards gives the order of repeated front insertions: A, B, C added to a list
  // holding X yields C, B, A, X.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    front.push_back(ListEntry(entry->first, entry->second));
  }
  list.insert(list.begin(), std::make_move_iterator(front.begin()),
              std::make_move_iterator(front.end()));
  StoreCount(summary);
}

bool AddSummaryList(Context& context, std::string_view table, TextLines& names) {
  auto& generator = Generator();
  // The test sees `i` before the decrement and the body after it: three names give i = 2, then 1.
  // With no name or one, the body never runs.
  for (std::size_t i = names.size(); i-- > 1;) {
    std::uniform_int_distribution<std::size_t> draw(0, i);
    std::swap(names[i], names[draw(generator)]);
  }
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(names.size());
  for (const auto& name : names) {
    entries.emplace_back(name, "");
  }
  AddSummaryEntries(context, table, entries);
  return true;
}

void StorePlural(Context& object, const std::string& member, std::int64_t count,
                 std::string_view locale) {
  // The double braces make a one-member object, since the library reads a list of string-first
  // pairs as an object.
  StoreMember(object, member, Context{{PluralCategory(count, locale) + "?", true}});
}

void AddPluralCategories(Context& context, std::string_view locale) {
  for (auto& [name, table] : context.items()) {
    // Only tables directly at the root are visited, so "stats" gets a plural but its sub-tables do
    // not. StorePlural adds to the table and not to `context`, which keeps the iteration valid.
    if (table.is_object() && table.contains("count") && table["count"].is_number_integer()) {
      StorePlural(table, "plural", table["count"].get<std::int64_t>(), locale);
    }
  }
  const auto store = [&](const char* table, const char* count, const char* plural) {
    if (context.contains(table) && context[table].contains(count)) {
      StorePlural(context[table], plural, context[table][count].get<std::int64_t>(), locale);
    }
  };
  store("milestones", "unofficial", "unofficial_plural");
  store("visitors", "parkruns", "parkruns_plural");
}

void SplitColumns(Context& context, std::string_view table) {
  const std::string table_name(table);
  if (!context.contains(table_name)) {
    return;
  }
  Context& summary = context[table_name];
  if (!summary.is_object() || !summary.contains("list") || !summary["list"].is_array()) {
    return;
  }
  const Context& list = summary["list"];
  const std::size_t entries = list.size();
  // A column flag promises entries, so an empty list gets no column at all.
  if (entries == 0) {
    return;
  }
  if (entries <= 5) {
    StoreMember(summary, "col1", list);
    StoreMember(summary, "col1_ready?", true);
    return;
  }
  // Entries are dealt in turn, so reading across the columns keeps the list order: six entries put
  // the 1st, 3rd and 5th in "col1" and the rest in "col2".
  const std::size_t columns = entries <= 8 ? 2 : 3;
  for (std::size_t k = 0; k < entries; ++k) {
    const std::string column = "col" + std::to_string(k % columns + 1);
    // A column that already exists is appended to, so the table must not have been split before.
    if (!summary.contains(column)) {
      summary[column] = Context::array();
    }
    // The list is looked up again because adding columns to `summary` can move its members, which
    // would leave the earlier `list` reference dangling.
    summary[column].push_back(summary["list"][k]);
    StoreMember(summary, column + "_ready?", true);
  }
}

}  // namespace quorvel
