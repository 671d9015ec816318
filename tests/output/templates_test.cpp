/*
 * Tests choosing and loading a report template, adding the charset declaration, rendering a draft,
 * and the built-in templates of each language. Most tests of the built-in template start from
 * SampleContext(), render the English text through RenderBuiltIn() and search the result for exact
 * markup. A test that adds entries to a group then calls SplitColumns() for the columns and
 * AddPluralCategories() for the counts before it renders. The language tests list the tables in
 * the source folder, so a new table is tested without being named here. Two tests also read sample
 * pages from a shared folder, and one of them is skipped without it.
 */
#include "output/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/mustache.h"
#include "report/assemble.h"
#include "report/context.h"
#include "report/milestones.h"
#include "test_support.h"
#include "util/resources.h"
#include "util/strings.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

PageLanguage English() { return LanguageOfCode("en"); }

// The expected lines come from BuiltInTemplateLines() itself, so the loading tests prove which
// template was chosen, not what it says.
TextLines BuiltInLines() { return BuiltInTemplateLines(English()); }

TEST(LoadTemplate, ReadsTheFileOrFallsBackToTheBuiltInTemplate) {
  testing::ScopedTempDir dir;
  // Begins with a UTF-8 byte order mark and ends its lines with CR LF; the "file" case expects
  // lines holding neither.
  const auto crlf = dir.Write("crlf.html", "\xEF\xBB\xBF<p>{{event_name}}</p>\r\n<p>x</p>\r\n");
  const std::string missing = (dir.path() / "missing.html").string();
  // Only the upper case word BUILTIN selects the built-in template by name. "builtin" is opened as
  // a file, so this case relies on the working folder having no file of that name.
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
    // The stale line must be replaced, not added to, and "old" must survive in the message unless
    // opening the file failed.
    TextLines lines = {"stale"};
    std::string message = "old";
    std::ostringstream out;
    LoadTemplate(c.entry, English(), lines, message, out);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(out.str(), c.printed) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(LoadTemplate, FallsBackToTheBuiltInTemplateOfThePageLanguage) {
  const TextLines german = BuiltInTemplateLines(LanguageOfCode("de"));
  // If the German template equalled the English one, the cases below would pass whichever language
  // was used.
  ASSERT_NE(german, BuiltInLines());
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
      {"empty language", "BUILTIN", "", BuiltInLines(), "Using built-in template\n"},
      {"a language without its table", "BUILTIN", nullptr, BuiltInLines(),
       "Using built-in template\n"},
  };
  for (const auto& c : cases) {
    TextLines lines;
    std::string message;
    std::ostringstream out;
    // A null code skips LanguageOfCode() and gives a default PageLanguage, which is a different
    // input from the empty code "". Both must end at the English template.
    const PageLanguage language =
        c.language != nullptr ? LanguageOfCode(c.language) : PageLanguage();
    LoadTemplate(c.entry, language, lines, message, out);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(out.str(), c.printed) << c.name;
  }
}

TEST(WithCharsetDeclaration, PutsTheDeclarationFirstUnlessThereIsOne) {
  // The declaration brings its own line end. A line end after the document type stays in front of
  // it, while "<!doctype html><p>x</p>" has none, so there the declaration joins the first line. A
  // charset given in either form leaves the draft as it was.
  const struct {
    const char* name;
    const char* draft;
    const char* result;
  } cases[] = {
      {"none", "<p>x</p>\n", "<meta charset=\"utf-8\">\n<p>x</p>\n"},
      {"empty", "", "<meta charset=\"utf-8\">\n"},
      {"after the document type", "<!DOCTYPE html>\n<html><p>x</p>",
       "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<html><p>x</p>"},
      {"document type in lower case, same line", "<!doctype html><p>x</p>",
       "<!doctype html><meta charset=\"utf-8\">\n<p>x</p>"},
      {"declared", "<head><meta charset=\"UTF-8\"></head>",
       "<head><meta charset=\"UTF-8\"></head>"},
      {"declared by http-equiv",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithCharsetDeclaration(c.draft), c.result) << c.name;
  }
}

TEST(RenderDraft, GivesTheDraftAsWrittenOrTheTemplateError) {
  Context context = Context::object();
  context["event_name"] = "Riverside & Co";
  // In the first case CR LF counts as one line end and the lone CR as another, so "\r\n\rend"
  // becomes "\n\nend", and a final line end is added. The & in the event name is escaped by the
  // double braces.
  const struct {
    const char* name;
    const char* text;
    const char* draft;  // null when the template does not render
  } cases[] = {
      {"line ends", "<h1>{{event_name}}</h1>\r\n\rend",
       "<meta charset=\"utf-8\">\n<h1>Riverside &amp; Co</h1>\n\nend\n"},
      {"declared", "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n",
       "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n"},
      {"unclosed section", "{{#pb.ready?}}\n<p>PB</p>\n", nullptr},
  };
  for (const auto& c : cases) {
    // Both start as "old" to show what is left alone: a failed render must not touch the draft,
    // and a successful one must not touch the message.
    std::string draft = "old";
    std::string message = "old";
    std::string rendered;
    std::string error;
    // Rendering the text directly first gives the exact error, which RenderDraft() is expected to
    // report after the word "Template ".
    const bool renders = RenderMustache(c.text, context, rendered, error);
    EXPECT_EQ(RenderDraft(c.text, context, draft, message), c.draft != nullptr) << c.name;
    EXPECT_EQ(draft, c.draft != nullptr ? c.draft : "old") << c.name;
    EXPECT_EQ(message, renders ? "old" : "Template " + error) << c.name;
  }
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
  // The same runner stands in two groups, each counted and listed on its own: one for first visits
  // to this event, one for first parkruns ever.
  AddSummaryEntry(context, "first_timer", "Ann SMITH", "24:10");
  AddSummaryEntry(context, "first_parkrun", "Ann SMITH", "24:10");
  AddSummaryEntry(context, "second_parkrun", "Ben JONES", "31:02");
  AddStat(context, "Cara O&#39;BRIEN &amp; Sons", "blast_off", "32:10");
  AddStat(context, "Dev PATEL", "placing_event", "17th");
  AddStat(context, "Dev PATEL", "placing_parkruns", "17th");
  // Of these three, 10 and 500 count as official milestones, so the summary shows 2. The 150 is
  // listed apart, under "And also:".
  AddMilestone(context, "Eve KING", "10", true);
  AddMilestone(context, "Finn LOW", "500", false);
  AddMilestone(context, "Gail MOSS", "150", false);
  // Written out whole, so counts and flags must be kept in step by hand: "count" is the number of
  // gender groups, not of runners. A false "club?" drops the club from the brackets, as in "Finn
  // LOW (16:46, 500th parkrun, new PB)".
  context["first_finishers"] = Context::parse(R"({"list": [
      {"gender": "Male", "list": [
          {"name": "Dev PATEL", "value": "16:28", "club": "Low Fell RC", "club?": true,
           "runs": "242", "runs_ordinal": "242nd", "pb?": false, "first_timer?": true},
          {"name": "Finn LOW", "value": "16:46", "club": "", "club?": false,
           "runs": "500", "runs_ordinal": "500th", "pb?": true, "first_timer?": false}]},
      {"gender": "Female", "list": [
          {"name": "Cara O&#39;BRIEN &amp; Sons", "value": "18:48", "club": "Tri &amp; Run",
           "club?": true, "runs": "17", "runs_ordinal": "17th", "pb?": false,
           "first_timer?": false}]}],
      "count": 2, "ready?": true})");
  context["average_time"] = "27:45";
  context["participants"] = 92;
  context["registered_participants"] = 89;
  // The names already hold character references, and tests expect them unchanged in the report.
  // Escaping them again would turn &#39; into &amp;#39;.
  TextLines volunteers = {"Hana &#39;HAN&#39; LEE", "Ian NG"};
  AddSummaryList(context, "volunteers", volunteers);
  // "pb" is in the list although nothing above adds an entry to it, so the sample also covers a
  // group that is missing.
  for (const char* table : {"volunteers", "pb", "first_timer", "first_parkrun", "second_parkrun"}) {
    SplitColumns(context, table);
  }
  // Plural categories follow from the counts, so this comes after the groups are filled. A test
  // that later adds to "pb" or "milestones" calls it again.
  AddPluralCategories(context, "en-GB");
  return context;
}

// EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
// that returns a string. After a failure the caller still gets whatever was rendered.
std::string RenderBuiltIn(const Context& context) {
  std::string rendered;
  std::string error;
  EXPECT_TRUE(RenderMustache(LinesText(BuiltInLines()), context, rendered, error)) << error;
  return rendered;
}

TEST(BuiltInTemplate, CountsAnEmptyGroupAsZero) {
  const std::string report = RenderBuiltIn(SampleContext());
  // Label and count cell are searched as one piece of markup, which ties the 0 to this row and not
  // to another one.
  EXPECT_NE(report.find("<td style=\"padding: 2px 2em 2px 1.5em;\">personal best time</td>"
                        "<td style=\"padding: 2px 0; text-align: right;\">0</td>"),
            std::string::npos);
  // The row of the summary table stays at zero, but the section with its heading must go.
  EXPECT_EQ(report.find("Personal best times"), std::string::npos);
  EXPECT_EQ(report.find("{{"), std::string::npos);

  Context with_pb = SampleContext();
  AddSummaryEntry(with_pb, "pb", "Jo PARK", "19:59");
  // The new entry changes both the column layout and the count, so both steps are repeated before
  // rendering.
  SplitColumns(with_pb, "pb");
  AddPluralCategories(with_pb, "en-GB");
  const std::string improved = RenderBuiltIn(with_pb);
  EXPECT_NE(improved.find("text-align: right;\">1</td>"), std::string::npos);
  EXPECT_NE(improved.find("One parkrunner logged a new course PB:"), std::string::npos);
  EXPECT_NE(improved.find(">Jo PARK</li>"), std::string::npos);

  Context no_volunteers = SampleContext();
  // Removes the whole group, not just its entries; the count cell must then read 0 and not be left
  // blank.
  no_volunteers.erase("volunteers");
  EXPECT_NE(RenderBuiltIn(no_volunteers)
                .find("<b>Volunteers</b></td><td style=\"padding: 2px 0; text-align: right;\">"
                      "<b>0</b>"),
            std::string::npos);
}

// A word processor keeps paragraphs together, never a table with what follows it:
// the last section's items and the report-by line keep with the footer, and the
// footer's rule is its own border (a rule of its own would be a paragraph that
// can stand alone at the top of a page).
TEST(BuiltInTemplate, KeepsTheClosingLinesWithTheLastSection) {
  Context context = SampleContext();
  AddSummaryEntry(context, "pb", "Jo PARK", "19:59");
  SplitColumns(context, "pb");
  AddPluralCategories(context, "en-GB");
  const std::string report = RenderBuiltIn(context);
  // The style is part of the searched text, so an item without the page-break rule is not found
  // even if the name is there.
  const size_t pb = report.find("<li style=\"page-break-after: avoid;\">Jo PARK</li>");
  const size_t report_by = report.find("page-break-after: avoid;\"><b>Event report:");
  const size_t footer = report.find("page-break-inside: avoid; border-top:");
  // These checks must come before the comparisons: npos is the largest size_t, so a missing footer
  // would pass as standing after the report-by line.
  ASSERT_NE(pb, std::string::npos);
  ASSERT_NE(report_by, std::string::npos);
  ASSERT_NE(footer, std::string::npos);
  EXPECT_LT(pb, report_by);
  EXPECT_LT(report_by, footer);
  // The search starts at the report-by line, so a rule higher up in the report would not fail
  // this.
  EXPECT_EQ(report.find("<hr", report_by), std::string::npos);
}

TEST(BuiltInTemplate, ShowsTheLongDateElseTheDateAsFound) {
  Context context = SampleContext();
  // The sample has no long date at first, so the date is printed just as the page gave it.
  EXPECT_NE(RenderBuiltIn(context).find("Date: <b>2026-11-28</b>"), std::string::npos);
  context["date_iso"] = "2026-11-28";
  context["date_long"] = "Saturday, 28 November 2026";
  const std::string report = RenderBuiltIn(context);
  EXPECT_NE(report.find("event 412: Saturday, 28 November 2026</h1>"), std::string::npos);
  EXPECT_NE(report.find("Date: <b>Saturday, 28 November 2026</b>"), std::string::npos);
  // The context still holds the short form in two fields, so finding it anywhere would mean that
  // some place ignores the long date.
  EXPECT_EQ(report.find("2026-11-28"), std::string::npos);
}

TEST(BuiltInTemplate, HoldsItsPartsInOrder) {
  const TextLines lines = BuiltInLines();
  // A lower bound and not an exact count: the template can be edited freely, while an empty or
  // badly cut one fails.
  EXPECT_GT(lines.size(), 300u);

  const std::string report = RenderBuiltIn(SampleContext());
  // The texts are in page order and show derived wording as well as plain fields: a count of 1
  // reads "the one person", a count of 2 reads "these 2 volunteers", and participants shows 92
  // rather than the 89 registered. New parts must be inserted at their place in the page, since
  // the search below never goes back.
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
      ">First finishers</h2>",
      "<b>Male:</b></td>",
      ">Dev PATEL (16:28, Low Fell RC, 242nd parkrun, first visit)</td>",
      ">Finn LOW (16:46, 500th parkrun, new PB)</td>",
      "<b>Female:</b></td>",
      ">Cara O&#39;BRIEN &amp; Sons (18:48, Tri &amp; Run, 17th parkrun)</td>",
      ">The volunteers</h2>",
      ">Thanks to these 2 volunteers, who made this event happen:</p>",
      ">First-time parkrunners</h2>",
      ">Welcome to the one person who scanned their parkrun barcode for the first time ever:</p>",
      "<li>Ann SMITH</li>",
      ">Welcome back!</h2>",
      ">Welcome to the one person who returned for their second parkrun:</p>",
      "<li>Ben JONES</li>",
      ">Milestones</h2>",
      ">The following 2 parkrunners celebrated milestones at Riverside parkrun:</p>",
      "10 parkruns (juniors) <span style=\"color: gray;\">\xE2\x99\xA5</span>",
      "Eve KING<br>",
      "500 parkruns <span style=\"color: blue;\">\xE2\x99\xA5</span>",
      "Finn LOW<br>",
      ">And also:</p>",
      "<li>150 parkruns: Gail MOSS</li>",
      ">From the results sheet</h2>",
      ">Some interesting numbers from <a "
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
    // Moving on by one character, not by the length of the part, allows two parts to overlap but
    // still demands that each begins after the one before.
    from = at + 1;
  }
  EXPECT_NE(report.find("<li>Hana &#39;HAN&#39; LEE</li>"), std::string::npos);
  // The sample has no data for these sections, so their headings must not be printed either.
  for (const char* absent : {"25 parkruns", "Palindromic time", "Personal best times"}) {
    EXPECT_EQ(report.find(absent), std::string::npos) << absent;
  }
}

// The codes of the language tables, from their file names ("de").
std::vector<std::string> LanguageCodes() {
  std::vector<std::string> codes;
  for (const auto& entry : fs::directory_iterator(testing::SourceDir() / "resources/languages")) {
    if (entry.path().extension() == ".txt") {
      codes.push_back(entry.path().stem().string());
    }
  }
  // A directory is read in no fixed order. Sorting makes the list comparable with the sorted set
  // of languages in DraftsOfEverySharedPage.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The built-in template of `code`.
std::string BuiltInText(const std::string& code) {
  return LinesText(BuiltInTemplateLines(LanguageOfCode(code)));
}

// The keys of a language table, in order.
std::vector<std::string> TableKeys(const std::string& code) {
  std::vector<std::string> keys;
  std::istringstream table(
      testing::ReadFile(testing::SourceDir() / "resources/languages" / (code + ".txt")));
  for (std::string line; std::getline(table, line);) {
    if (!line.empty() && line.front() != '#') {
      // A counted phrase's forms ("pb_intro.one", "pb_intro.few") are one key.
      const std::string key = line.substr(0, std::min(line.find(':'), line.find('.')));
      // The key ends at the first ':' or '.', so "pb_intro.one" and "pb_intro.few" both give
      // "pb_intro". Only the previous key is compared, so the forms of a phrase are merged only
      // while they stand next to each other.
      if (keys.empty() || keys.back() != key) {
        keys.push_back(key);
      }
    }
  }
  return keys;
}

// A table may lack phrases (the English ones stand in), but holds no key the
// English one lacks, and its keys come in the English order. The forms of a
// counted phrase differ with the language's plural rules.
TEST(LanguageTables, EachHoldsTheKeysOfTheEnglishOneInItsOrder) {
  const std::vector<std::string> english = TableKeys("en");
  // Guards against a table that was not read properly: with very few English keys the comparison
  // would mean little.
  ASSERT_GT(english.size(), 50u);
  for (const auto& code : LanguageCodes()) {
    auto next = english.begin();
    for (const auto& key : TableKeys(code)) {
      // The search starts from the last match and never goes back. With English keys a, b, c, a
      // table holding a, c passes, while c, a fails because nothing after c matches a.
      next = std::find(next, english.end(), key);
      ASSERT_NE(next, english.end()) << code << ": " << key;
    }
    // Checks that the code leads to its own table and not to that of another language.
    EXPECT_EQ(LanguageOfCode(code).table->code, code);
  }
}

// The tags of a template, comments and the choice of plural forms left out,
// sorted, each once: every translation of the built-in template uses the fields of the
// English one, in its own order.
std::vector<std::string> MustacheTags(std::string_view text) {
  std::vector<std::string> tags;
  for (auto at = text.find("{{"); at != std::string_view::npos; at = text.find("{{", at)) {
    // A tag with three braces also ends with three. Looking for two would cut "{{{name}}}" to
    // "{{{name}}" and leave a brace behind.
    const std::string_view close = text.substr(at).starts_with("{{{") ? "}}}" : "}}";
    const auto end = text.find(close, at);
    if (end == std::string_view::npos) {
      // An unclosed tag is kept with all the text after it, so it shows up as a difference instead
      // of vanishing from the comparison.
      tags.emplace_back(text.substr(at));
      break;
    }
    const std::string_view tag = text.substr(at, end + close.size() - at);
    // The sections that choose a counted phrase's form differ with the
    // language's plural rules.
    if (!tag.starts_with("{{!") && tag.find(".plural.") == std::string_view::npos &&
        tag.find(".unofficial_plural.") == std::string_view::npos) {
      tags.emplace_back(tag);
    }
    at = end + close.size();
  }
  // Sorting lets translations place the fields in their own order, and std::unique below removes
  // only neighbours that are equal.
  std::sort(tags.begin(), tags.end());
  // A language with more plural forms repeats the fields in each.
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  return tags;
}

// The names of the HTML elements of `html`, in order: "h1 /h1 h2 /h2 p ...".
std::string ElementNames(const std::string& html) {
  std::string names;
  for (auto at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    // The name ends at the first space or '>', so attributes are dropped: "<h1 style=...>" gives
    // "h1" and "</h1>" gives "/h1". With no end found, the rest of the text is taken as the name.
    const auto end = html.find_first_of(" >", at);
    names += html.substr(at + 1, end - at - 1) + " ";
  }
  return names;
}

// Every language's template rendered against one page: the same fields and
// the same markup as the English one, only the words differ.
TEST(BuiltInTemplate, EachLanguageRendersOnePageAsTheEnglishOneDoes) {
  std::ostringstream warnings;
  Context context = SampleContext();
  const auto page = testing::SharedDir() / "pages-intl/en-older-kingsmead.html";
  // Without the shared folder the test still runs, on the sample context built above.
  if (!testing::SharedDir().empty()) {
    // Emptied first so that no field of the sample mixes with the data of the page.
    context = Context::object();
    std::string message;
    ASSERT_TRUE(AssembleReportData(page, context, message, warnings)) << message;
  }
  const std::string english_text = BuiltInText("en");
  std::string english;
  std::string error;
  // All languages are rendered with this one context, so a difference in the element names comes
  // from the templates and not from the data.
  ASSERT_TRUE(RenderMustache(english_text, context, english, error)) << error;
  for (const auto& code : LanguageCodes()) {
    const std::string text = BuiltInText(code);
    EXPECT_EQ(MustacheTags(text), MustacheTags(english_text)) << code;
    EXPECT_EQ(text.find("[["), std::string::npos) << code;
    std::string rendered;
    ASSERT_TRUE(RenderMustache(text, context, rendered, error)) << code << ": " << error;
    // Element names and their order are compared, not words or attributes, so a translation that
    // adds or drops a tag fails here.
    EXPECT_EQ(ElementNames(rendered), ElementNames(english)) << code;
  }
}

// The draft of every shared page in its language: the long date and every
// first finisher's name, a number in every cell of the summary table, and
// the wording each language needs.
TEST(BuiltInTemplate, DraftsOfEverySharedPage) {
  std::ostringstream warnings;
  if (testing::SharedDir().empty()) {
    GTEST_SKIP() << "no sample pages";
  }
  // Texts a language's drafts never hold; "@" stands for the event's name,
  // "#" for any digit.
  const struct {
    const char* language;
    const char* never;
  } wordings[] = {
      {"en", " 1 people"},    {"en", " 1 volunteers"}, {"en", " 1 parkrunners"},
      {"en", "(#)"},          {"en", " X at "},        {"en", "(0) celebrated"},
      {"de", "(#)"},          {"pl", "(#)"},           {"en", " 1 clubs"},
      {"de", "Helfer*innen"}, {"it", " al @"},         {"it", " al #"},
  };
  // Collects the languages met on the pages, for the comparison with the language tables at the
  // end.
  std::set<std::string> languages;
  for (const char* folder : {"pages", "pages-intl"}) {
    for (const auto& entry : fs::directory_iterator(testing::SharedDir() / folder)) {
      if (entry.path().extension() != ".html") {
        continue;
      }
      const std::string page = entry.path().filename().string();
      Context context = Context::object();
      PageLanguage page_language;
      std::string message;
      // A page that yields no report data is passed over, not counted as a failure. If that loses
      // the only page of a language, the last check of the test notices.
      if (!AssembleReportData(entry.path(), context, message, warnings, &page_language)) {
        continue;
      }
      const std::string language = context["language"];
      languages.insert(language);
      TextLines lines;
      std::ostringstream out;
      // The language comes from the page itself, so each draft is written in the language of its
      // event.
      LoadTemplate("BUILTIN", page_language, lines, message, out);
      std::string draft;
      std::string error;
      ASSERT_TRUE(RenderMustache(LinesText(lines), context, draft, error)) << page << error;

      // Stops here if the field is absent, because the next line reads it as a string.
      ASSERT_TRUE(context.contains("date_long")) << page;
      EXPECT_NE(draft.find(context["date_long"].get<std::string>()), std::string::npos) << page;
      // A page may have no first finishers; when it has them, each name in each group must reach
      // the draft.
      if (context.contains("first_finishers")) {
        for (const auto& group : context["first_finishers"]["list"]) {
          for (const auto& entry : group["list"]) {
            EXPECT_NE(draft.find(entry["name"].get<std::string>()), std::string::npos)
                << page << ": " << entry["name"];
          }
        }
      }
      // The summary table: from its heading to its end, a number after every
      // right-aligned cell's start (and its bold).
      const auto start = draft.find("<table", draft.find("<h2", draft.find("</p>")));
      // The start is found in three steps: the end of the first paragraph, the next heading after
      // it, then the next table after that heading.
      const std::string summary = draft.substr(start, draft.find("</table>", start) - start);
      std::size_t cells = 0;
      for (auto at = summary.find("text-align: right;\">"); at != std::string::npos;
           at = summary.find("text-align: right;\">", at + 1)) {
        // 20 is the length of the searched text, so the view begins with the content of the cell.
        std::string_view value = std::string_view(summary).substr(at + 20);
        // Total rows print their number in bold: "<b>92</b>" must be judged by the 9, not by the
        // '<'.
        if (value.starts_with("<b>")) {
          value.remove_prefix(3);
        }
        // The empty test comes first, since front() may not be called on an empty view.
        EXPECT_TRUE(!value.empty() && value.front() >= '0' && value.front() <= '9')
            << page << ": " << value.substr(0, 20);
        ++cells;
      }
      // The loop alone would pass with no cells at all, so the number of cells is fixed too. A row
      // added to the summary table changes it.
      EXPECT_EQ(cells, 10u) << page;
      for (const auto& wording : wordings) {
        if (language != wording.language) {
          continue;
        }
        std::string never = wording.never;
        // Only the first "@" is replaced: for an event named "Riverside parkrun", " al @" becomes
        // " al Riverside parkrun".
        if (const auto at = never.find('@'); at != std::string::npos) {
          never.replace(at, 1, context["event_name"].get<std::string>());
        }
        // "(#)" is tried as "(0)" to "(9)", so a bracketed number of one digit is caught. A text
        // without "#" is simply searched ten times.
        for (char digit = '0'; digit <= '9'; ++digit) {
          std::string text = never;
          if (const auto at = text.find('#'); at != std::string::npos) {
            text[at] = digit;
          }
          EXPECT_EQ(draft.find(text), std::string::npos) << page << ": " << text;
        }
      }
    }
  }
  // A set is held in sorted order, as LanguageCodes() is. Equality means that each table has at
  // least one page that gave a draft, and that no page reported a language without a table.
  EXPECT_EQ(std::vector<std::string>(languages.begin(), languages.end()), LanguageCodes());
}

TEST(BuiltInTemplate, NamesTheReportWriterAndLeavesOutWhatCannotBeFilled) {
  Context context = SampleContext();
  EXPECT_EQ(RenderBuiltIn(context).find(" X at "), std::string::npos);
  context["report_writer"] =
      Context::parse(R"({"list": [{"name": "Ann SMITH"}, {"name": "Bo O&#39;NEIL"}],
                        "count": 2, "ready?": true})");
  const std::string named = RenderBuiltIn(context);
  // Each name is followed by a line break, the last one included, and the reference in the second
  // name is printed as it stands.
  EXPECT_NE(named.find("<b>Event report: Ann SMITH<br>Bo O&#39;NEIL<br></b>"), std::string::npos);
  EXPECT_EQ(named.find("[INSERT NAME HERE]"), std::string::npos);

  // Only unofficial milestones: no count of official ones, none in brackets.
  Context unofficial = SampleContext();
  // The sample's official milestones have to go with the whole group; the one added next is then
  // the only entry.
  unofficial.erase("milestones");
  AddMilestone(unofficial, "Gail MOSS", "150", false);
  AddPluralCategories(unofficial, "en-GB");
  const std::string report = RenderBuiltIn(unofficial);
  EXPECT_EQ(report.find("celebrated milestones"), std::string::npos);
  EXPECT_EQ(report.find("And also"), std::string::npos);
  // A count of one is written as a word, and the sentence differs from the one used when there are
  // official milestones.
  EXPECT_NE(report.find(">One parkrunner reached a round number of parkruns:</p>"),
            std::string::npos);
}

// A counted sentence of the built-in report reads as a sentence of its
// language for each count; with no entry the table, and its sentence, are
// missing.
TEST(BuiltInTemplate, CountsInWordsInEachLanguage) {
  // The counts reach the different plural forms. In Polish 1, 5 and 2 each take their own form,
  // and 22 takes that of 2; in English, German and French the counts above 1 share a form, and
  // Japanese uses one form even for 1.
  const int counts[] = {0, 1, 2, 5, 22};
  // The Polish texts are split into pieces because a hex escape takes in all hex digits that
  // follow it: "\x82" directly before "a" would be read as the single escape \x82a.
  const struct {
    const char* code;
    const char* sentences[5];  // "#" stands for the count
  } rows[] = {
      {"en",
       {"",
        "One parkrunner logged a new course PB:", "The following # people logged a new course PB:",
        "The following # people logged a new course PB:",
        "The following # people logged a new course PB:"}},
      {"de",
       {"", "Eine Person hat auf dieser Strecke eine neue pers\xC3\xB6nliche Bestzeit erzielt:",
        "Diese # Personen haben auf dieser Strecke eine neue pers\xC3\xB6nliche Bestzeit erzielt:",
        "Diese # Personen haben auf dieser Strecke eine neue pers\xC3\xB6nliche Bestzeit erzielt:",
        "Diese # Personen haben auf dieser Strecke eine neue pers\xC3\xB6nliche Bestzeit "
        "erzielt:"}},
      {"fr",
       {"", "Une personne a sign\xC3\xA9 une nouvelle meilleure perf' sur ce parcours&nbsp;:",
        "Ces # personnes ont sign\xC3\xA9 une nouvelle meilleure perf' sur ce parcours&nbsp;:",
        "Ces # personnes ont sign\xC3\xA9 une nouvelle meilleure perf' sur ce parcours&nbsp;:",
        "Ces # personnes ont sign\xC3\xA9 une nouvelle meilleure perf' sur ce parcours&nbsp;:"}},
      {"pl",
       {"",
        "Jedna osoba ustanowi\xC5\x82"
        "a nowy rekord \xC5\xBCyciowy na tej trasie:",
        "# osoby ustanowi\xC5\x82y nowy rekord \xC5\xBCyciowy na tej trasie:",
        "# os\xC3\xB3"
        "b ustanowi\xC5\x82o nowy rekord \xC5\xBCyciowy na tej trasie:",
        "# osoby ustanowi\xC5\x82y nowy rekord \xC5\xBCyciowy na tej trasie:"}},
      {"ja",
       {"", "\xE4\xBB\xA5\xE4\xB8\x8B\xE3\x81\xAE#\xE5\x90\x8D",
        "\xE4\xBB\xA5\xE4\xB8\x8B\xE3\x81\xAE#\xE5\x90\x8D",
        "\xE4\xBB\xA5\xE4\xB8\x8B\xE3\x81\xAE#\xE5\x90\x8D",
        "\xE4\xBB\xA5\xE4\xB8\x8B\xE3\x81\xAE#\xE5\x90\x8D"}},
  };
  for (const auto& row : rows) {
    const PageLanguage language = LanguageOfCode(row.code);
    const std::string text = BuiltInText(row.code);
    // The index ties counts[i] to sentences[i], so the two arrays must keep the same length and
    // order.
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      Context context = SampleContext();
      // A count of 0 adds nothing, so the context has no "pb" group at all in that round.
      for (int entry = 0; entry < counts[i]; ++entry) {
        AddSummaryEntry(context, "pb", "Runner " + std::to_string(entry), "20:00");
      }
      SplitColumns(context, "pb");
      // Uses the locale of the row in place of the "en-GB" that SampleContext() applied: 5 falls
      // into a form of its own only under Polish rules.
      AddPluralCategories(context, language.locale);
      std::string report;
      std::string error;
      ASSERT_TRUE(RenderMustache(text, context, report, error)) << error;
      std::string sentence = row.sentences[i];
      if (const auto at = sentence.find('#'); at != std::string::npos) {
        // The expected text gets the number in digits: "# osoby" becomes "22 osoby" for the last
        // count.
        sentence.replace(at, 1, std::to_string(counts[i]));
      }
      if (sentence.empty()) {
        EXPECT_EQ(report.find("<li>Runner "), std::string::npos) << row.code << ' ' << counts[i];
      } else {
        // The '>' in front demands that the sentence opens its element. Without it, "2 osoby"
        // would also be found inside "22 osoby".
        EXPECT_NE(report.find(">" + sentence), std::string::npos) << row.code << ' ' << counts[i];
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
