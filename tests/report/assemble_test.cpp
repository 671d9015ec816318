#include "report/assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "extract/page_language.h"
#include "extract/regex_engine.h"
#include "extract/row_fields.h"
#include "extract/tabulate.h"
#include "test_support.h"

namespace quorvel {
namespace {

constexpr char kNoHeading[] = "Failed to extract event details from file.";
constexpr char kNoRows[] = "No participant data extracted.";
constexpr char kNoVolunteers[] = "Could not extract volunteers data.";

constexpr char kHead[] =
    "<html><head>\n"
    "<meta name=\"geo.placename\" content=\"Riverside Park, Eastwick\">\n"
    "<link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=9' />\n"
    "</head><body>\n"
    "<h1>Riverside parkrun</h1>\n"
    "<h3><span class=\"format-date\">16/08/2025</span><span>#491</span></h3>\n";

constexpr char kTable[] =
    "<table class=\"Results-table\">\n"
    "<tr><th>Position</th><th>parkrunner</th><th>Gender</th><th>Age Group</th>"
    "<th>Club</th><th>Time</th></tr>\n"
    "<tr class=\"Results-table-row\"><td>1</td><td><a href=\"/p/1\">Ann SMITH</a>"
    "<div>1 parkrun</div></td><td>Female</td><td>VW40-44<div>65.43% age grade</div></td>"
    "<td></td><td>20:02<div>First Timer!</div></td></tr>\n"
    "<tr class=\"Results-table-row\"><td>2</td><td>Unknown</td><td>&nbsp;</td>"
    "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\n"
    "<tr class=\"Results-table-row\"><td>3</td><td><a href=\"/p/3\">Bob JONES</a>"
    "<div>2 parkruns</div></td><td>Male</td><td></td><td></td><td>25:52</td></tr>\n"
    "</table>\n";

constexpr char kVolunteers[] =
    "<p>We are very grateful to the volunteers who made this event happen: "
    "<a href=\"/p/7\">Cy BLACK</a>, <a href=\"/p/8\">Di WHITE</a></p>\n"
    "<p>Email <a href=\"mailto:riverside@parkrun.com\">us</a></p></body></html>\n";

std::string Page() { return std::string(kHead) + kTable + kVolunteers; }

std::string Repeated(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) {
    text += unit;
  }
  return text;
}

// The volunteer names of a context, sorted (they come shuffled).
std::vector<std::string> Volunteers(const Context& context) {
  std::vector<std::string> names;
  if (context.contains("volunteers")) {
    for (const auto& entry : context["volunteers"]["list"]) {
      names.push_back(entry["name"]);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AssembleReportData, FillsTheContextFromThePage) {
  testing::ScopedTempDir dir;
  Context context = Context::object();
  std::string message = "stale";
  ASSERT_TRUE(AssembleReportData(dir.Write("page.html", Page()), context, message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(context["event_name"], "Riverside parkrun");
  EXPECT_EQ(context["place_name"], "Riverside Park");
  EXPECT_EQ(context["email"], "riverside@parkrun.com");
  EXPECT_EQ(context["participants"], 3);
  EXPECT_EQ(context["registered_participants"], 2);
  EXPECT_EQ(context["first_parkrun"]["list"][0]["name"], "Ann SMITH");
  EXPECT_EQ(context["second_parkrun"]["list"][0]["name"], "Bob JONES");
  EXPECT_EQ(Volunteers(context), (std::vector<std::string>{"Cy BLACK", "Di WHITE"}));
  EXPECT_EQ(context["volunteers"]["col1_ready?"], true);
  EXPECT_EQ(context["first_parkrun"]["col1_ready?"], true);
}

TEST(AssembleReportData, LineEndsDoNotMatter) {
  testing::ScopedTempDir dir;
  const std::string lf = Page();
  const std::string crlf = std::regex_replace(lf, std::regex("\n"), "\r\n");
  Context from_lf = Context::object();
  Context from_crlf = Context::object();
  std::string message;
  ASSERT_TRUE(AssembleReportData(dir.Write("lf.html", lf), from_lf, message));
  ASSERT_TRUE(AssembleReportData(dir.Write("crlf.html", crlf), from_crlf, message));
  EXPECT_EQ(Volunteers(from_lf), Volunteers(from_crlf));
  for (Context* context : {&from_lf, &from_crlf}) {
    context->erase("volunteers");
  }
  EXPECT_EQ(from_lf, from_crlf);
}

// A NUL byte carries no character: one between two result rows, or inside a
// cell, costs no finisher and changes nothing of the report.
TEST(AssembleReportData, NulBytesLoseNoRow) {
  testing::ScopedTempDir dir;
  const std::string page = testing::ReadFile(testing::SourceDir() / "examples/latestresults.html");
  const std::string with_nuls =
      std::regex_replace(page, std::regex("(<tr|</td>)"), std::string("\0$1\0", 4));
  ASSERT_GT(with_nuls.size(), page.size() + 200);
  Context clean = Context::object();
  Context soiled = Context::object();
  std::string message;
  ASSERT_TRUE(AssembleReportData(dir.Write("clean.html", page), clean, message));
  ASSERT_TRUE(AssembleReportData(dir.Write("nul.html", with_nuls), soiled, message)) << message;
  EXPECT_EQ(soiled["participants"], 92);
  EXPECT_EQ(Volunteers(clean), Volunteers(soiled));
  for (Context* context : {&clean, &soiled}) {
    context->erase("volunteers");
  }
  EXPECT_EQ(clean, soiled);
}

TEST(AssembleReportData, StopsAtTheFirstFailingStage) {
  struct Case {
    const char* name;
    std::string page;
    const char* message;
    std::vector<std::string> members;  // the context's members afterwards
  } cases[] = {
      {"empty file", "", kNoHeading, {"place_name"}},
      {"no table", std::string(kHead) + kVolunteers, kNoRows,
       {"event_name", "date", "event_number", "event_short_name", "place_name", "link",
        "email"}},
      {"heading row only",
       std::string(kHead) + "<table><tr><th>Position</th></tr></table>" + kVolunteers, kNoRows,
       {"event_name", "date", "event_number", "event_short_name", "place_name", "link",
        "email"}},
      {"no volunteer sentence", std::string(kHead) + kTable, kNoVolunteers, {}},
  };
  testing::ScopedTempDir dir;
  for (const auto& c : cases) {
    Context context = Context::object();
    std::string message;
    EXPECT_FALSE(AssembleReportData(dir.Write("page.html", c.page), context, message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    if (!c.members.empty()) {
      std::vector<std::string> members;
      for (const auto& [key, value] : context.items()) {
        members.push_back(key);
      }
      EXPECT_EQ(members, c.members) << c.name;
    } else {
      EXPECT_TRUE(context.contains("participants")) << c.name;
      EXPECT_FALSE(context.contains("volunteers")) << c.name;
      EXPECT_FALSE(context["first_parkrun"].contains("col1")) << c.name;
    }
  }

  Context context = Context::object();
  std::string message;
  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(AssembleReportData(missing, context, message));
  EXPECT_EQ(message,
            "Unable to open file \"" + missing.string() + "\": No such file or directory");
  EXPECT_TRUE(context.empty());
}

// Hostile input ends with a context, one of the messages or that of a search
// over its limit, never a crash or a hang.
TEST(AssembleReportData, SurvivesHostileInput) {
  constexpr std::size_t kLarge = 20'000'000;
  std::mt19937 random(7);
  std::string noise(1'000'000, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  std::string utf16 = "\xFF\xFE";
  for (const char c : Page()) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string nested;
  for (int i = 0; i < 100'000; ++i) {
    nested += "<table><tr><td>";
  }
  const std::string head_and_table = std::string(kHead) + kTable;
  const auto too_complex = [](std::string_view pattern) {
    return "The page is too complex to read: a search for \"" + std::string(pattern) +
           "\" went over its limit.";
  };
  struct Case {
    const char* name;
    std::string page;
    std::string message;  // "" for success
  } cases[] = {
      {"binary noise", noise, kNoHeading},
      {"invalid UTF-8 and NUL bytes in names",
       std::regex_replace(Page(), std::regex("SMITH|BLACK"), std::string("\xFF\xC3\0 x", 5)),
       ""},
      {"UTF-16 with a byte-order mark", utf16, ""},
      {"repeated heading starts", Repeated("<h1>", kLarge), kNoHeading},
      // Each later heading sends a backtracking search to the end of the page
      // and back.
      {"repeated headings after the event's heading",
       std::string(kHead) + Repeated("<h1>a</h1>", kLarge),
       too_complex("(?mi).*<h1>([^<]+)</h1>.*<span class=\"format-date\">([^<]+)</span>.*"
                   "<span>#(\\d+)")},
      {"repeated table starts", std::string(kHead) + Repeated("<table", kLarge), kNoRows},
      {"repeated row starts",
       std::string(kHead) + "<table>" + Repeated("<tr ", kLarge) + "</table>" + kVolunteers,
       kNoRows},
      {"repeated cell starts", std::string(kHead) + "<table><tr>" + Repeated("<td", kLarge),
       kNoRows},
      {"blank lines in a table",
       std::string(kHead) + "<table>" + Repeated(" \n", kLarge) + "</table>",
       too_complex("(?m)^\\s*<")},
      {"repeated row ends in a table",
       std::string(kHead) + "<table>" + Repeated("</tr>", kLarge) + "x</table>", kNoRows},
      {"repeated volunteer sentences",
       head_and_table + Repeated("volunteers who made this event happen: ", kLarge),
       too_complex("(?i).*volunteers who made this event happen: (.+?)</p>")},
      {"repeated volunteers headings whose paragraphs never end",
       head_and_table +
           Repeated("<h3 class=\"paddedtandb\">x</h3><p class=\"paddedb\"><a>", kLarge),
       too_complex("(?i).*<h3 class=\"paddedtandb\">[^<]*</h3>\\s*<p class=\"paddedb\">(.*?)</p>")},
      {"repeated volunteer rows without an end",
       head_and_table + Repeated("<tr class=\"Volunteers-table-row\" data-name=\"", kLarge),
       too_complex("(?i)(<tr\\s[^>]*>)")},
      {"deeply nested tables", std::string(kHead) + nested + kVolunteers, kNoRows},
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    std::string message;
    bool done = false;
    try {
      done = AssembleReportDataFromText(c.page, context, message);
    } catch (const PatternTooComplex& error) {
      message = error.what();
    }
    EXPECT_EQ(done, c.message.empty()) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

// The shared sample pages: every good page gives a context with all its
// finishers; each malformed page gives the message of its fault.
TEST(AssembleReportData, SamplePages) {
  const auto pages = testing::SharedDir() / "pages";
  std::ifstream manifest(pages / "MANIFEST.txt");
  if (!manifest) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no sample pages");
  }
  const struct {
    const char* fault;
    const char* message;
  } faults[] = {
      {"bad-empty", kNoHeading},           {"bad-noheading", kNoHeading},
      {"bad-h1attr", kNoHeading},          {"bad-notable", kNoRows},
      {"bad-headeronly", kNoRows},         {"bad-novolunteers", kNoVolunteers},
      {"bad-novolunteertable", kNoVolunteers},
  };
  const std::regex line_pattern("(p\\d+-[a-z-]+\\.html): (.*)");
  const std::regex finishers_pattern("finishers (\\d+)");
  std::string line;
  int checked = 0;
  while (std::getline(manifest, line)) {
    std::smatch fields;
    if (!std::regex_match(line, fields, line_pattern)) {
      continue;
    }
    const std::string file = fields[1];
    const std::string features = fields[2];
    Context context = Context::object();
    std::string message;
    const bool done = AssembleReportData(pages / file, context, message);
    std::string expected_message;
    for (const auto& fault : faults) {
      if (file.find(fault.fault) != std::string::npos) {
        expected_message = fault.message;
      }
    }
    EXPECT_EQ(message, expected_message) << file;
    EXPECT_EQ(done, expected_message.empty()) << file;
    if (!done) {
      continue;
    }
    std::smatch finishers;
    ASSERT_TRUE(std::regex_search(features, finishers, finishers_pattern)) << file;
    EXPECT_EQ(context["participants"], std::stoi(finishers[1])) << file;
    // Pages of the 2026 layout name each volunteer in a row of their own.
    const std::string text = testing::ReadFile(pages / file);
    std::size_t rows = 0;
    for (auto at = text.find("Volunteers-table-row\""); at != std::string::npos;
         at = text.find("Volunteers-table-row\"", at + 1)) {
      ++rows;
    }
    ASSERT_TRUE(context.contains("volunteers")) << file;
    if (rows > 0) {
      EXPECT_EQ(context["volunteers"]["count"], rows) << file;
    }
    for (const auto& entry : context["volunteers"]["list"]) {
      EXPECT_EQ(std::string(entry["name"]).find('<'), std::string::npos) << file;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// How many times `pattern` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::regex& pattern) {
  return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                       std::sregex_iterator());
}

// The count of a summary table, 0 when the context has none.
int Count(const Context& context, const char* table) {
  return context.contains(table) ? context[table]["count"].get<int>() : 0;
}

// One page per language in each layout: the report finds what the manifest
// lists, and a J category marks a junior in every language (by the pages'
// own data attributes).
TEST(AssembleReportData, PagesInEveryLanguage) {
  const auto pages = testing::SharedDir() / "pages-intl";
  std::ifstream manifest(pages / "MANIFEST.txt");
  if (!manifest) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no pages in other languages");
  }
  // de-older-kingsmead.html: de-DE, older layout, 105 finishers, 19 new PBs,
  // 6 first timers, 19 volunteers
  const std::regex line_pattern(
      "([a-z0-9-]+\\.html): ([a-z]+)[-A-Za-z]*, [^,]+, (\\d+) finishers, (\\d+) new PBs, "
      "(\\d+) first timers, (\\d+) volunteers");
  const std::regex junior_row("data-agegroup=\"J");
  const std::regex junior_tenth_run("data-agegroup=\"J[^\"]*\"[^>]*data-runs=\"10\"");
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.find(".html: ") == std::string::npos) {
      continue;
    }
    std::smatch fields;
    ASSERT_TRUE(std::regex_search(line, fields, line_pattern)) << line;
    const std::string file = fields[1];
    const std::string text = testing::ReadFile(pages / file);
    Context context = Context::object();
    std::string language;
    std::string message;
    ASSERT_TRUE(AssembleReportData(pages / file, context, language, message))
        << file << ": " << message;
    EXPECT_EQ(language, fields[2]) << file;
    EXPECT_EQ(context["participants"], std::stoi(fields[3])) << file;
    EXPECT_EQ(Count(context, "pb"), std::stoi(fields[4])) << file;
    EXPECT_EQ(Count(context, "first_timer"), std::stoi(fields[5])) << file;
    EXPECT_EQ(Count(context, "volunteers"), std::stoi(fields[6])) << file;

    std::size_t juniors = 0;
    TextLines rows;
    TabulateResults(NormaliseLineEnds(text), "\t", rows);
    for (const auto& row : rows) {
      std::vector<std::string> cells;
      std::stringstream cell_stream(row);
      for (std::string cell; std::getline(cell_stream, cell, '\t');) {
        cells.push_back(cell);
      }
      std::string category;
      std::string grade;
      if (cells.size() >= 4 &&
          ParseAgeCell(cells[3], WordsOfLanguage(language).age_grade_words, category, grade) &&
          category.starts_with('J')) {
        ++juniors;
      }
    }
    EXPECT_EQ(juniors, Occurrences(text, junior_row)) << file;
    const std::size_t tenth_runs = Occurrences(text, junior_tenth_run);
    EXPECT_EQ(context.contains("milestones") && context["milestones"].contains("10")
                  ? context["milestones"]["10"]["count"].get<std::size_t>()
                  : 0,
              tenth_runs)
        << file;
    for (const auto& entry : context["pb"]["list"]) {
      const std::string name = entry["name"];
      EXPECT_TRUE(!name.empty() && name.front() != ' ' && name.back() != ' ') << file << name;
    }
  }
}

}  // namespace
}  // namespace quorvel
