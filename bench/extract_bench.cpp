// From a saved results page to the complete context: AssembleReportData on
// generated pages of the older layout (one line per row) and of the 2026
// layout (rows spread over indented lines, a volunteers table); and the
// whole batch job, RunReportJob, on the same pages.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "output/report_job.h"
#include "report/assemble.h"

namespace quorvel {
namespace {

// Head, Row and Tail each branch on this value and must be given the same one for a page to be
// consistent. Its number (0 or 1) also goes into the temporary file name in BM_AssembleReportData.
enum class Layout { kOlder, k2026 };

// Row and Tail index this with a literal % 6, so the entry count and those literals must change
// together. The entity and the two-byte UTF-8 letter make the pages carry escaped and non-ASCII
// text. The space after \xA9 ends the hex escape, which would otherwise take in following hex
// digits.
constexpr const char* kNames[] = {"Ann SMITH", "Bob O&#39;BRIEN", "Chlo\xC3\xA9 DAVIES",
                                  "Dan JONES", "Eve TAYLOR",      "Jean-Luc MARTIN"};
// Indexed with a literal % 5 in Row, so position 7 gets the entry at index 2, "JM10".
constexpr const char* kCategories[] = {"VW40-44", "SM25-29", "JM10", "VM50-54", "SW30-34"};

// Gives a finish time that depends only on the position, from 15:00 up to 1:14:59, starting over
// after 3600 finishers. Times under an hour have no hour part, so a page of 2700 or more finishers
// holds both forms.
std::string TimeText(int finisher) {
  const int seconds = 15 * 60 + finisher % 3600;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  // The hour is a single digit here, so skipping two characters drops exactly "0:". Finisher 1 has
  // 901 seconds, formatted "0:15:01" and returned as "15:01"; finisher 2700 has 3600 seconds and
  // keeps "1:00:00". The result is copied into the returned string before the local buffer goes
  // away.
  return seconds >= 3600 ? text : text + 2;
}

// Builds everything before the first result row and stops inside the open table body, so that Page
// can append rows directly and Tail can close it. The document head is common to both layouts;
// they part at the results header.
std::string Head(Layout layout) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en-GB\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>results | Riverside parkrun | parkrun</title>\n"
      "<meta name=\"geo.placename\" content=\"Riverside Park, Eastwick\">\n"
      "<link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />\n"
      "<link rel='stylesheet' href='https://www.parkrun.org.uk/riverside/style.css?ver=5.8' />\n"
      "</head>\n<body class=\"page-results\">\n<main>\n";
  if (layout == Layout::kOlder) {
    head +=
        "<div class=\"Results-header\">\n<h1>Riverside parkrun</h1>\n"
        "<h3><span class=\"format-date\">16/08/2025</span><span class=\"spacer\">|</span>"
        "<span>#491</span></h3>\n</div>\n"
        "<table class=\"Results-table Results-table--compact js-ResultsTable\">"
        "<thead><tr class=\"Results-table-row-header\"><th>Position</th><th>parkrunner</th>"
        "<th>Gender</th><th>Age Group</th><th>Club</th><th>Time</th></tr></thead>\n"
        "<tbody class=\"js-ResultsTbody\">\n";
  } else {
    // Besides the indentation, this layout writes the date as year-month-day where the older one
    // has day/month/year, puts spaces and line breaks around the header's parts, and gives the
    // column headings classes.
    head +=
        "  <div class=\"Results-header\">\n    <h1>Riverside parkrun</h1>\n    <h3>\n"
        "      <span class=\"format-date\">2026-08-16</span><span class=\"spacer\"> | </span>\n"
        "        <span>#491</span>\n    </h3>\n  </div>\n\n"
        "  <table class=\"Results-table Results-table--compact js-ResultsTable\">\n"
        "    <thead>\n      <tr class=\"Results-table-thead\">\n"
        "        <th class=\"Results-table-th Results-table-th--position\">Position</th>\n"
        "        <th class=\"Results-table-th Results-table-th--name\">parkrunner</th>\n"
        "        <th class=\"Results-table-th Results-table-th--gender\">Gender</th>\n"
        "        <th class=\"Results-table-th Results-table-th--ageGroup\">Age Group</th>\n"
        "        <th class=\"Results-table-th Results-table-th--club\">Club</th>\n"
        "        <th class=\"Results-table-th Results-table-th--time\">Time</th>\n"
        "      </tr>\n    </thead>\n    <tbody class=\"js-ResultsTbody\">\n\n";
  }
  return head;
}

// Builds one finisher's row wholly from the position, without randomness, so a given page size has
// the same bytes on each run and timings stay comparable. The values repeat with different
// periods, which varies the combinations from row to row.
std::string Row(Layout layout, int position) {
  const std::string p = std::to_string(position);
  const std::string name = kNames[position % 6];
  // The multiplication and remainder come before the addition, so the count stays within 1 to 400:
  // position 100 gives 700 % 400 + 1 = 301.
  const std::string runs = std::to_string(1 + position * 7 % 400);
  const std::string category = kCategories[position % 5];
  // The whole part runs from 40 to 89: position 60 gives "50.12%".
  const std::string grade = std::to_string(40 + position % 50) + ".12%";
  const std::string time = TimeText(position);
  const std::string note = position % 4 == 0 ? "New PB!" : "PB 25:30";
  // The number differs for each position, from 100037 for the first row to 470000 for row 10000,
  // so no two finishers on a page share a link.
  const std::string link =
      "https://www.parkrun.org.uk/riverside/parkrunner/" + std::to_string(100000 + position * 37);
  // Both branches carry the name, age group, position, runs, grade and note twice, in the row's
  // data attributes and in its cells, while the time stands only in a cell. A change to one of
  // these values has to reach both places.
  if (layout == Layout::kOlder) {
    return "<tr class=\"Results-table-row\" data-name=\"" + name + "\" data-agegroup=\"" +
           category +
           "\" data-club=\"\" data-gender=\"Female\" "
           "data-position=\"" +
           p + "\" data-runs=\"" + runs +
           "\" data-vols=\"3\" "
           "data-agegrade=\"" +
           grade + "\" data-achievement=\"" + note +
           "\">"
           "<td class=\"Results-table-td Results-table-td--position\">" +
           p +
           "</td>"
           "<td class=\"Results-table-td Results-table-td--name\"><div class=\"compact\">"
           "<a href=\"" +
           link + "\">" + name + "</a></div><div class=\"detailed\">" + runs +
           " parkruns<span class=\"Results-tablet\"> | <a href=\"https://www.parkrun.org.uk/"
           "riverside/club/20/\">Harriers of the Vale</a></span></div></td>"
           "<td class=\"Results-table-td Results-table-td--gender\">Female<div "
           "class=\"detailed\">" +
           p +
           "</div></td>"
           "<td class=\"Results-table-td Results-table-td--ageGroup\"><a href=\"https://www."
           "parkrun.org.uk/riverside/results/agecategorytable/?ageCat=" +
           category + "\">" + category + "</a><div class=\"detailed\">" + grade +
           " age grade</div></td>"
           "<td class=\"Results-table-td Results-table-td--club\"><a href=\"https://www."
           "parkrun.org.uk/riverside/club/20/\">Harriers of the Vale</a></td>"
           "<td class=\"Results-table-td Results-table-td--time\"><div class=\"compact\">" +
           time + "</div><div class=\"detailed\">" + note + "</div></td></tr>\n";
  }
  // The same finisher spread over many indented lines, with additional nested elements and an
  // empty club cell. The page is therefore much larger for the same number of finishers, which
  // matters when comparing milliseconds between the layouts.
  return "          <tr class=\"Results-table-row\"\n"
         "              data-name=\"" +
         name +
         "\"\n"
         "              data-agegroup=\"" +
         category +
         "\"\n"
         "              data-club=\"\"\n              data-groups=\"\"\n"
         "              data-gender=\"Female\"\n"
         "              data-position=\"" +
         p +
         "\"\n"
         "              data-runs=\"" +
         runs +
         "\"\n              data-vols=\"10\"\n"
         "              data-agegrade=\"" +
         grade +
         "\"\n"
         "              data-achievement=\"" +
         note +
         "\">\n\n"
         "            <td class=\"Results-table-td Results-table-td--position\">" +
         p +
         "</td>\n"
         "            <td class=\"Results-table-td Results-table-td--name\">\n"
         "              <div class=\"compact\" translate=\"no\"><a href=\"" +
         link + "\" target=\"_top\">" + name +
         "</a></div>\n"
         "              <div class=\"detailed\">\n                " +
         runs +
         " parkruns\n\n"
         "                  <span class=\"Results-tablet Results-tablet--inline\">\n"
         "                    <span class=\"spacer\"> | </span>\n"
         "                    <span class=\"Results-table--F\">Female</span>\n"
         "                    " +
         p +
         "/<span class=\"Results-table--genderCount\">292</span>\n"
         "                  </span>\n\n"
         "                    <span class=\"spacer\"> | </span>\n"
         "                    <a href=\"https://parkrun.me/milestone-clubs\" \n"
         "                    class=\"milestone-r50 Results-table--clubIcon "
         "Results-table--50club\">50\n                </a>\n\n"
         "              </div>\n              <div class=\"Results-tablet\">\n"
         "                <div class=\"detailed\">\n                  " +
         category +
         "\n"
         "                  <span class=\"spacer\"> | </span>" +
         grade +
         " age grade\n"
         "                </div>\n              </div>\n\n            </td>\n\n"
         "            <td class=\"Results-table-td Results-table-td--gender\">\n"
         "              <div class=\"compact\">\n                Female\n              </div>\n"
         "                <div class=\"detailed\">" +
         p +
         "/<span class=\"Results-table--genderCount\">292</span></div>\n            </td>\n\n"
         "            <td class=\"Results-table-td Results-table-td--ageGroup\">\n"
         "              <div class=\"compact\">" +
         category +
         "</div>\n"
         "              <div class=\"detailed\">" +
         grade +
         " age grade</div>\n"
         "            </td>\n\n"
         "            <td class=\"Results-table-td Results-table-td--club\">\n"
         "              \n            </td>\n\n"
         "            <td class=\"Results-table-td Results-table-td--time\">\n"
         "              <div class=\"compact\" translate=\"no\">" +
         time +
         "</div>\n"
         "              <div class=\"detailed\">\n"
         "                <span class=\"Results-table--red\">" +
         note +
         "</span>\n"
         "                \n                \n              </div>\n            </td>\n\n"
         "          </tr>\n";
}

// Closes the table body that Head left open and adds 30 volunteers, whatever the number of
// finishers. Their link numbers, 5000 to 5029, lie below those of the finishers.
std::string Tail(Layout layout) {
  if (layout == Layout::kOlder) {
    std::string tail =
        "</tbody>\n</table>\n<div class=\"Results-volunteers\">\n<p class=\"paddedb\">We are "
        "very grateful to the volunteers who made this event happen: ";
    // The older layout lists volunteers as links in one sentence, so the separator goes before
    // each entry except the first, leaving no trailing comma.
    for (int i = 0; i < 30; ++i) {
      tail += std::string(i > 0 ? ", " : "") +
              "<a href=\"https://www.parkrun.org.uk/"
              "riverside/parkrunner/" +
              std::to_string(5000 + i) + "\">" + kNames[i % 6] + "</a>";
    }
    return tail +
           "</p>\n</div>\n</main>\n<p>Questions? Email <a href=\"mailto:riverside@parkrun.com\">"
           "riverside@parkrun.com</a></p>\n</body>\n</html>\n";
  }
  std::string tail =
      "    </tbody>\n  </table>\n</div>\n\n<div class=\"Volunteers\">\n"
      "    <h3 id=\"volunteers-table\">Thanks to the volunteers</h3>\n"
      "    <p>We are very grateful to the volunteers who made this event happen:</p>\n"
      "    <table class=\"Volunteers-table Volunteers-table--compact js-VolunteersTable\">\n"
      "      <tbody class=\"js-VolunteersTbody\">\n";
  // Here each volunteer is a table row with the name both in an attribute and in a link, and the
  // link is relative to the site instead of a full address.
  for (int i = 0; i < 30; ++i) {
    tail += std::string("          <tr class=\"Volunteers-table-row\" data-name=\"") +
            kNames[i % 6] +
            "\" data-club=\"\" data-role=\"Timekeeper,\">\n"
            "            <td class=\"Volunteers-table-td Volunteers-table-td--name\">\n"
            "              <div class=\"compact\"><a href=\"/riverside/parkrunner/" +
            std::to_string(5000 + i) + "\">" + kNames[i % 6] +
            "</a></div>\n"
            "            </td>\n            <td>\n              <div class=\"compact\">\n"
            "                Timekeeper<br/>\n              </div>\n            </td>\n"
            "          </tr>\n";
  }
  return tail + "      </tbody>\n    </table>\n  </div>\n</main>\n</body>\n</html>\n";
}

// Positions start at 1 and run without gaps, so the page holds exactly the requested number of
// rows; BM_AssembleReportData relies on this when it checks the participant count. With 0
// finishers the table body is empty.
std::string Page(Layout layout, int finishers) {
  std::string page = Head(layout);
  for (int position = 1; position <= finishers; ++position) {
    page += Row(layout, position);
  }
  return page + Tail(layout);
}

// Times reading and extracting one page file into a fresh context. The page is generated and
// written once, outside the timed loop, so only AssembleReportData, the setup of its arguments and
// the check of its result are measured.
void BM_AssembleReportData(benchmark::State& state, Layout layout) {
  const int finishers = static_cast<int>(state.range(0));
  // The layout and size in the name keep the cases apart, as in "quorvel-bench-0-2500.html" for
  // the older layout with 2500 finishers.
  const auto path = std::filesystem::temp_directory_path() /
                    ("quorvel-bench-" + std::to_string(static_cast<int>(layout)) + "-" +
                     std::to_string(finishers) + ".html");
  const std::string page = Page(layout, finishers);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before anything reads it. Binary mode keeps its size equal to page.size(), which the
  // throughput below counts on.
  std::ofstream(path, std::ios::binary) << page;
  const auto assemble = [&] {
    Context context = Context::object();
    std::string message;
    // A stream without a buffer discards what is written to it, so warnings cost no terminal
    // output during timing.
    std::ostream no_warnings(nullptr);
    // The count is compared as well as the return value, so an extraction that drops rows is
    // reported as an error and not as a fast result.
    if (!AssembleReportData(path, context, message, no_warnings) ||
        context["participants"] != finishers) {
      state.SkipWithError(message.empty() ? "wrong participant count" : message.c_str());
      return false;
    }
    // Makes the context count as used, so that the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(context);
    return true;
  };
  // Once before timing: the first run's page faults are the system's cost of
  // fresh memory, not the extraction's.
  assemble();
  // SkipWithError only marks the benchmark as failed and does not leave the loop, hence the
  // explicit break.
  for (auto _ : state) {
    if (!assemble()) {
      break;
    }
  }
  // Throughput is counted in bytes of HTML read, the page size times the iterations, which lets
  // pages of different sizes and layouts be compared. The counter gives the size in units of a
  // million bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
  std::error_code error;
  // The overload with an error code does not throw, so a failed cleanup cannot end the remaining
  // benchmarks.
  std::filesystem::remove(path, error);
}

// A whole batch job in the process: page to draft with the built-in template,
// no office suite on the path (the conversion is the suite's time, not ours).
void BM_RunReportJob(benchmark::State& state, Layout layout) {
  const int finishers = static_cast<int>(state.range(0));
  // The process id keeps two benchmark processes running at once out of each other's files. The
  // cases within one process share this folder, and each removes it at its end.
  const auto folder =
      std::filesystem::temp_directory_path() / ("quorvel-bench-job-" + std::to_string(::getpid()));
  const auto page_path = folder / "latestresults.html";
  const auto output = folder / "out";
  std::filesystem::create_directories(output);
  std::ofstream(page_path, std::ios::binary) << Page(layout, finishers);
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (folder / "no-programs").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  // Takes the job's progress text in memory, so that writing to a terminal does not enter the
  // timing.
  std::ostringstream progress;
  const auto run_job = [&] {
    std::string message;
    if (!RunReportJob(page_path.string(), "", output.string() + "/", message, {false, &progress})) {
      state.SkipWithError(message.c_str());
      return false;
    }
    return true;
  };
  // Gives each timed job an empty output folder and an empty progress buffer; otherwise files and
  // text would pile up and later iterations would measure different conditions.
  const auto clear_output = [&] {
    std::filesystem::remove_all(output);
    std::filesystem::create_directories(output);
    progress.str("");
  };
  // Once before timing, as above.
  run_job();
  clear_output();
  for (auto _ : state) {
    if (!run_job()) {
      break;
    }
    // Deleting and recreating the folder is kept out of the measured time. The clock must run
    // again before the next iteration begins.
    state.PauseTiming();
    clear_output();
    state.ResumeTiming();
  }
  ::setenv("PATH", saved_path.c_str(), 1);
  // The folder goes only after the loop, since each job reads the page stored in it.
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// The word after the function names the case in the report, as in
// "BM_AssembleReportData/older/2500", and the last argument is passed on as the layout. Each Arg
// is a number of finishers, read through state.range(0); two sizes four times apart show whether
// the time grows in proportion to the page.
BENCHMARK_CAPTURE(BM_AssembleReportData, older, Layout::kOlder)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssembleReportData, layout2026, Layout::k2026)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunReportJob, older, Layout::kOlder)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunReportJob, layout2026, Layout::k2026)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Writes the four pages into a folder that must already exist, since it is not created here. It
// stops at the first failure and leaves the files written before it in place.
bool WritePages(const std::filesystem::path& folder) {
  // The first pair is spelled out to give the list its element type; the second can then be plain
  // braces.
  for (const auto& [layout, name] : {std::pair{Layout::kOlder, "older"}, {Layout::k2026, "2026"}}) {
    for (const int finishers : {2500, 10000}) {
      std::ofstream file(folder / (std::string(name) + "-" + std::to_string(finishers) + ".html"),
                         std::ios::binary);
      file << Page(layout, finishers);
      // Flushing before the test brings out write errors still held in the buffer, such as a full
      // disk. A file that could not be opened fails here too.
      if (!file.flush()) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace quorvel

// "--write-pages FOLDER" writes the generated pages that the benchmarks read
// (older-2500.html, 2026-2500.html, older-10000.html, 2026-10000.html) for
// measuring whole runs of the program; otherwise the benchmarks run.
int main(int argc, char** argv) {
  // Exactly one folder must follow the option; with any other number of arguments the benchmarks
  // run instead.
  if (argc == 3 && std::string_view(argv[1]) == "--write-pages") {
    return quorvel::WritePages(argv[2]) ? 0 : 1;
  }
  // Takes the library's own flags out of the arguments, so it has to come before the run for
  // filters and output options to have effect.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
