#include "output/templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/mustache.h"
#include "report/context.h"
#include "report/milestones.h"
#include "test_support.h"
#include "util/resources.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TextLines BuiltInLines() {
  TextLines lines;
  EXPECT_TRUE(LoadResourceLines("REPORT-TEMPLATE", lines));
  return lines;
}

// Where drafts go; soffice is kept off PATH so that nothing is converted.
class RenderTemplatesTest : public ::testing::Test {
 protected:
  testing::ScopedTempDir dir_;
  testing::ScopedTempDir empty_bin_;
  testing::ScopedEnv path_{"PATH", empty_bin_.path().c_str()};

  std::string Output(const char* name) const { return (dir_.path() / name).string(); }
};

TEST(LoadTemplate, ReadsTheFileOrFallsBackToTheBuiltInTemplate) {
  testing::ScopedTempDir dir;
  const auto crlf = dir.Write("crlf.html", "\xEF\xBB\xBF<p>{{event_name}}</p>\r\n<p>x</p>\r\n");
  const std::string missing = (dir.path() / "missing.html").string();
  const struct {
    const char* name;
    std::string entry;
    TextLines lines;
    std::string printed;
    std::string message;
  } cases[] = {
      {"empty entry", "", BuiltInLines(), "Using built-in template\n", "old"},
      {"the word", "BUILTIN", BuiltInLines(), "Using built-in template\n", "old"},
      {"file",
       crlf.string(),
       {"<p>{{event_name}}</p>", "<p>x</p>"},
       "Reading template from: " + crlf.string() + "\n",
       "old"},
      {"lower case word is a file", "builtin", BuiltInLines(),
       "Reading template from: builtin\nUsing built-in template\n",
       "Unable to open file \"builtin\": No such file or directory"},
      {"unreadable file", missing, BuiltInLines(),
       "Reading template from: " + missing + "\nUsing built-in template\n",
       "Unable to open file \"" + missing + "\": No such file or directory"},
      {"folder", dir.path().string(), BuiltInLines(),
       "Reading template from: " + dir.path().string() + "\nUsing built-in template\n",
       "Unable to open file \"" + dir.path().string() + "\": Is a directory"},
  };
  for (const auto& c : cases) {
    TextLines lines = {"stale"};
    std::string message = "old";
    std::ostringstream out;
    EXPECT_TRUE(LoadTemplate(c.entry, lines, message, out)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(out.str(), c.printed) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(LoadTemplate, FallsBackToTheBuiltInTemplateOfThePageLanguage) {
  TextLines german;
  ASSERT_TRUE(LoadResourceLines("REPORT-TEMPLATE-DE", german));
  const std::string missing = "/nonexistent/template.html";
  const struct {
    const char* name;
    std::string entry;
    const char* language;
    TextLines lines;
    std::string printed;
  } cases[] = {
      {"empty entry", "", "de", german, "Using built-in template\n"},
      {"the word", "BUILTIN", "de", german, "Using built-in template\n"},
      {"unreadable file", missing, "de", german,
       "Reading template from: " + missing + "\nUsing built-in template\n"},
      {"English", "BUILTIN", "en", BuiltInLines(), "Using built-in template\n"},
      {"a language without a template", "BUILTIN", "lt", BuiltInLines(),
       "Using built-in template\n"},
      {"no language", "BUILTIN", "", BuiltInLines(), "Using built-in template\n"},
  };
  for (const auto& c : cases) {
    TextLines lines;
    std::string message;
    std::ostringstream out;
    EXPECT_TRUE(LoadTemplate(c.entry, c.language, lines, message, out)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(out.str(), c.printed) << c.name;
  }
}

TEST_F(RenderTemplatesTest, AnEmptyListWritesAndPrintsNothing) {
  std::string message = "old";
  std::ostringstream out;
  EXPECT_FALSE(RenderTemplates({}, Output("report.html"), Context::object(), message, out));
  EXPECT_EQ(message, "");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(RenderTemplatesTest, WritesOneDraftPerTemplateWithLineFeeds) {
  const auto first = dir_.Write("t/first.html", "\xEF\xBB\xBF<h1>{{event_name}}</h1>\r\n\r\n");
  const auto second = dir_.Write("t/second.html", "{{#pb.ready?}}\rPB\r{{/pb.ready?}}\rend");
  Context context = Context::object();
  context["event_name"] = "Riverside & Co";

  std::string message;
  std::ostringstream out;
  ASSERT_TRUE(RenderTemplates({first.string(), second.string()}, Output("report.html"), context,
                              message, out));
  EXPECT_EQ(message, Output("report.html") + "\n" + Output("report_00001.html") + "\n");
  EXPECT_EQ(out.str(), "Reading template from: " + first.string() +
                           "\nReading template from: " + second.string() + "\n");
  EXPECT_EQ(testing::ReadFile(Output("report.html")), "<h1>Riverside &amp; Co</h1>\n\n");
  EXPECT_EQ(testing::ReadFile(Output("report_00001.html")), "end\n");
}

TEST_F(RenderTemplatesTest, ReportsTheFirstFailureOnly) {
  const auto good = dir_.Write("t/good.html", "<p>{{event_name}}</p>");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"object in a variable", "<a href=\"{{link}}\">"},
      {"unclosed section", "{{#pb.ready?}}\n<p>PB</p>\n"},
      {"closing tag without section", "{{/pb.ready?}}"},
  };
  Context context = Context::object();
  context["event_name"] = "Riverside parkrun";
  context["link"] = {{"ready?", false}};
  for (const auto& c : cases) {
    testing::ScopedTempDir out_dir;
    const auto bad = dir_.Write("t/bad.html", c.text);
    std::string rendered;
    std::string error;
    ASSERT_FALSE(RenderMustache(c.text, context, rendered, error)) << c.name;

    std::string message;
    std::ostringstream out;
    EXPECT_FALSE(RenderTemplates({good.string(), bad.string(), good.string()},
                                 (out_dir.path() / "r.html").string(), context, message, out))
        << c.name;
    EXPECT_EQ(message, "Template " + error) << c.name;
    EXPECT_EQ(out.str(), "Reading template from: " + good.string() +
                             "\nReading template from: " + bad.string() + "\n")
        << c.name;
    EXPECT_EQ(testing::ReadFile(out_dir.path() / "r.html"), "<p>Riverside parkrun</p>\n") << c.name;
    EXPECT_FALSE(fs::exists(out_dir.path() / "r_00001.html")) << c.name;
  }
}

TEST_F(RenderTemplatesTest, PassesOnTheWritingError) {
  const std::string output = Output("gone/report.html");
  std::string message;
  std::ostringstream out;
  EXPECT_FALSE(RenderTemplates({"BUILTIN"}, output, Context::object(), message, out));
  EXPECT_EQ(message, "Unable to create file \"" + output + "\": No such file or directory");
}

// A context as a small event leaves it: page texts hold character references.
Context SampleContext() {
  Context context = Context::object();
  context["event_name"] = "Riverside parkrun";
  context["date"] = "2026-11-28";
  context["event_number"] = "412";
  context["event_short_name"] = "Riverside";
  context["place_name"] = "Riverside Country Park";
  context["link"] = {{"results", "https://www.parkrun.org.uk/riverside/results/412/"},
                     {"ready?", true}};
  AddSummaryEntry(context, "first_timer", "Ann SMITH", "24:10");
  AddSummaryEntry(context, "first_parkrun", "Ann SMITH", "24:10");
  AddSummaryEntry(context, "second_parkrun", "Ben JONES", "31:02");
  AddStat(context, "Cara O&#39;BRIEN &amp; Sons", "blast_off", "32:10");
  AddStat(context, "Dev PATEL", "placing_event", "17th");
  AddStat(context, "Dev PATEL", "placing_parkruns", "17th");
  AddMilestone(context, "Eve KING", "10", true);
  AddMilestone(context, "Finn LOW", "500", false);
  AddMilestone(context, "Gail MOSS", "150", false);
  context["average_time"] = "27:45";
  context["participants"] = 92;
  context["registered_participants"] = 89;
  TextLines volunteers = {"Hana &#39;HAN&#39; LEE", "Ian NG"};
  AddSummaryList(context, "volunteers", volunteers);
  for (const char* table : {"volunteers", "pb", "first_timer", "first_parkrun", "second_parkrun"}) {
    SplitColumns(context, table);
  }
  return context;
}

std::string RenderBuiltIn(const Context& context) {
  std::string rendered;
  std::string error;
  EXPECT_TRUE(RenderMustache(LinesText(BuiltInLines()), context, rendered, error)) << error;
  return rendered;
}

TEST(BuiltInTemplate, ShowsNoPersonalBestsWhenThereAreNone) {
  const std::string report = RenderBuiltIn(SampleContext());
  EXPECT_NE(report.find("<td style=\"padding: 2px 2em 2px 1.5em;\">personal best time</td>"
                        "<td style=\"padding: 2px 0; text-align: right;\"></td>"),
            std::string::npos);
  EXPECT_EQ(report.find("Personal best times"), std::string::npos);
  EXPECT_EQ(report.find("{{"), std::string::npos);

  Context with_pb = SampleContext();
  AddSummaryEntry(with_pb, "pb", "Jo PARK", "19:59");
  SplitColumns(with_pb, "pb");
  const std::string improved = RenderBuiltIn(with_pb);
  EXPECT_NE(improved.find("text-align: right;\">1</td>"), std::string::npos);
  EXPECT_NE(improved.find("The following 1 people logged a new course PB:"), std::string::npos);
  EXPECT_NE(improved.find("<li>Jo PARK</li>"), std::string::npos);
}

TEST(BuiltInTemplate, HoldsItsPartsInOrder) {
  const TextLines lines = BuiltInLines();
  EXPECT_EQ(lines.size(), 320u);
  EXPECT_EQ(testing::ReadFile(testing::SourceDir() / "resources/REPORT-TEMPLATE.html"),
            LinesText(lines));

  const std::string report = RenderBuiltIn(SampleContext());
  const char* parts[] = {
      "<h1 style=\"font-size: 18pt; color: #3c2f6b; margin: 0 0 0.6em 0;\">Riverside parkrun - "
      "event 412: 2026-11-28</h1>",
      "Event: <b>Riverside parkrun</b><br>",
      "Event number: <b>412</b><br>",
      "Date: <b>2026-11-28</b>",
      ">Results Summary</h2>",
      "<b>Participants</b></td><td style=\"padding: 2px 0; text-align: right;\"><b>92</b>",
      "first time at Riverside parkrun</td><td style=\"padding: 2px 0; text-align: right;\">1<",
      "official milestone</td><td style=\"padding: 2px 0; text-align: right;\">2<",
      "<b>Volunteers</b></td><td style=\"padding: 2px 0; text-align: right;\"><b>2</b>",
      ">The volunteers</h2>",
      "<p>Thanks to these 2 volunteers:</p>",
      ">First-time parkrunners</h2>",
      "<p>Welcome to the 1 people who scanned their parkrun barcode for the first time ever:</p>",
      "<li>Ann SMITH</li>",
      ">Welcome back!</h2>",
      "<p>Welcome to the 1 people who returned for their second parkrun:</p>",
      "<li>Ben JONES</li>",
      ">Milestones</h2>",
      "<p>The following 2 parkrunners celebrated milestones at Riverside parkrun:</p>",
      "10 parkruns (juniors) <span style=\"color: gray;\">\xE2\x99\xA5</span>",
      "Eve KING (X at Riverside)<br>",
      "500 parkruns <span style=\"color: blue;\">\xE2\x99\xA5</span>",
      "Finn LOW (X at Riverside)<br>",
      "<p>And also:</p>",
      "<li>150 parkruns: Gail MOSS</li>",
      ">From the results sheet</h2>",
      "<p>Some interesting numbers from <a "
      "href=\"https://www.parkrun.org.uk/riverside/results/412/\" target=\"_blank\">the "
      "results</a>:</p>",
      ">Blast off!</th>",
      ">32:10</td><td style=\"padding: 1px 0;\">Cara O&#39;BRIEN &amp; Sons</td>",
      ">Same here!</th>",
      ">17th in event number 412</td>",
      ">Place = parkruns</th>",
      ">17th in 17th parkrun</td>",
      ">Average finish time (registered parkrunners)</th>",
      ">27:45</td>",
      "<b>Event report: [INSERT NAME HERE]</b>",
      "Have we made any mistakes above? Please tell us so that we can correct them.<br>",
      "Contributions for the weekly event report are always welcome.<br>",
      "\"Report Writer\" is a volunteer role\xE2\x80\x94let us know if you want to have a go at "
      "writing a report.",
  };
  std::size_t from = 0;
  for (const char* part : parts) {
    const auto at = report.find(part, from);
    ASSERT_NE(at, std::string::npos) << part;
    from = at + 1;
  }
  EXPECT_NE(report.find("<li>Hana &#39;HAN&#39; LEE</li>"), std::string::npos);
  for (const char* absent : {"25 parkruns", "Palindromic time", "Personal best times"}) {
    EXPECT_EQ(report.find(absent), std::string::npos) << absent;
  }
}

// The tags of a template in order, comments left out: the skeleton that every
// translation of the built-in template must keep.
std::vector<std::string> MustacheTags(std::string_view text) {
  std::vector<std::string> tags;
  for (auto at = text.find("{{"); at != std::string_view::npos; at = text.find("{{", at)) {
    const std::string_view close = text.substr(at).starts_with("{{{") ? "}}}" : "}}";
    const auto end = text.find(close, at);
    if (end == std::string_view::npos) {
      tags.emplace_back(text.substr(at));
      break;
    }
    const std::string_view tag = text.substr(at, end + close.size() - at);
    if (!tag.starts_with("{{!")) {
      tags.emplace_back(tag);
    }
    at = end + close.size();
  }
  return tags;
}

TEST(BuiltInTemplate, EachLanguageKeepsTheTagsOfTheEnglishOne) {
  const std::vector<std::string> english = MustacheTags(LinesText(BuiltInLines()));
  ASSERT_GT(english.size(), 100u);
  for (const char* language : {"DE", "DA", "NB", "SV", "FI", "PL", "NL", "IT", "JA", "FR"}) {
    const std::string name = std::string("REPORT-TEMPLATE-") + language;
    TextLines lines;
    ASSERT_TRUE(LoadResourceLines(name, lines)) << name;
    const std::string text = LinesText(lines);
    EXPECT_EQ(MustacheTags(text), english) << name;

    std::string rendered;
    std::string error;
    EXPECT_TRUE(RenderMustache(text, SampleContext(), rendered, error)) << name << ": " << error;
  }
}

}  // namespace
}  // namespace quorvel
