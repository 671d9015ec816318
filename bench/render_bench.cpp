// Rendering the built-in template against the context of a very large event:
// 1,500 finishers and 100 volunteers, with full groups, statistics and
// milestones.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "extract/page_language.h"
#include "output/mustache.h"
#include "output/templates.h"
#include "report/context.h"
#include "report/milestones.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

constexpr int kFinishers = 1500;
constexpr int kVolunteers = 100;

// Names hold character references in their text: number 7 gives "Runner O&#39;NUMBER7 &amp; Co".
std::string Name(int number) {
  return "Runner O&#39;NUMBER" + std::to_string(number) + " &amp; Co";
}

// Counts `number` seconds on from 16:00, so every finisher has a different time. Finisher 1500
// gets 960 + 1500 = 2460 seconds, "41:00"; the form with hours starts at number 2640 ("1:00:00"),
// beyond kFinishers.
std::string Time(int number) {
  const int seconds = 16 * 60 + number;
  const int hours = seconds / 3600;
  char text[16];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  }
  return text;
}

// Divisors of the finisher number decide who joins which group, so the data is the same in every
// run: 300 personal bests, 214 first timers, 65 first and 51 second parkruns, 166 statistics and
// 60 milestones. A finisher can be in several groups: number 35 is in both "pb" and "first_timer".
Context LargeEventContext() {
  Context context = Context::object();
  context["event_name"] = "Riverside parkrun";
  context["date"] = "2026-11-28";
  context["event_number"] = "412";
  context["event_short_name"] = "Riverside";
  context["place_name"] = "Riverside Country Park";
  context["link"] = {{"results", "https://www.parkrun.org.uk/riverside/results/412/"},
                     {"ready?", true}};
  const char* statistics[] = {"blast_off",          "placing_event", "placing_parkruns",
                              "sequence",           "palindrome",    "minutes_match_seconds",
                              "minutes_no_seconds", "age_grade"};
  const char* milestones[] = {"10", "25", "50", "100", "250", "500", "150"};
  for (int finisher = 1; finisher <= kFinishers; ++finisher) {
    const std::string name = Name(finisher);
    const std::string time = Time(finisher);
    if (finisher % 5 == 0) {
      AddSummaryEntry(context, "pb", name, time);
    }
    if (finisher % 7 == 0) {
      AddSummaryEntry(context, "first_timer", name, time);
    }
    if (finisher % 23 == 0) {
      AddSummaryEntry(context, "first_parkrun", name, time);
    }
    if (finisher % 29 == 0) {
      AddSummaryEntry(context, "second_parkrun", name, time);
    }
    if (finisher % 9 == 0) {
      // finisher / 9 counts up by one at each hit, so the eight statistics take turns: finisher 9
      // gets index 1, finisher 72 gets 8 % 8 = 0.
      AddStat(context, name, statistics[finisher / 9 % 8], time);
    }
    if (finisher % 25 == 0) {
      AddMilestone(context, name, milestones[finisher / 25 % 7], true);
    }
  }
  context["average_time"] = "31:24";
  context["participants"] = kFinishers;
  context["registered_participants"] = kFinishers - 12;
  TextLines volunteers;
  for (int volunteer = 1; volunteer <= kVolunteers; ++volunteer) {
    volunteers.push_back("Volunteer " + std::to_string(volunteer));
  }
  AddSummaryList(context, "volunteers", volunteers);
  // Runs after the loops above, when all five lists hold their final entries.
  for (const char* table : {"volunteers", "pb", "first_timer", "first_parkrun", "second_parkrun"}) {
    SplitColumns(context, table);
  }
  return context;
}

// The template text and the context are built before the loop, so the timing covers RenderMustache
// alone.
void BM_RenderBuiltInTemplate(benchmark::State& state) {
  const TextLines lines = BuiltInTemplateLines(LanguageOfCode("en"));
  const std::string template_text = LinesText(lines);
  const Context context = LargeEventContext();
  std::string output;
  std::string error;
  for (auto _ : state) {
    if (!RenderMustache(template_text, context, output, error)) {
      // SkipWithError does not leave a range-based loop by itself, hence the break.
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(output);
  }
  // The size of the last rendering, reported beside the time.
  state.counters["bytes"] = static_cast<double>(output.size());
}
BENCHMARK(BM_RenderBuiltInTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
