/*
 * Runs saved results pages through the report assembly and checks the context, message and
 * warnings that come out. Pages are put together from three markup pieces, taken from the example
 * page or read from the shared samples, then given to AssembleReportData or to its forms for bytes
 * and text. Success returns true with an empty message; a failure returns false with a message and
 * leaves in the context what earlier stages had filled. Volunteers come shuffled, so the tests
 * sort or erase them before they compare. For the shared pages, helpers read the markup a second
 * time with plain string searches to get the expected first finishers. Tests on shared data skip
 * when that data is absent.
 */
#include "report/assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "extract/page_language.h"
#include "extract/page_text.h"
#include "extract/regex_engine.h"
#include "extract/row_fields.h"
#include "extract/tabulate.h"
#include "extract/wrong_file.h"
#include "test_support.h"

namespace quorvel {
namespace {

// The messages for a page that is a results page but lacks one part. The tests compare them in
// full, so a new wording in the assembly has to be repeated here.
constexpr char kNoHeading[] = "Failed to extract event details from file.";
constexpr char kNoRows[] = "No participant data extracted.";
constexpr char kNoVolunteers[] = "Could not extract volunteers data.";

// The page up to the event heading, with the body left open so that a table, volunteers or faulty
// markup can follow. The place is expected without its town: "Riverside Park, Eastwick" gives
// "Riverside Park".
constexpr char kHead[] =
    "<html><head>\n"
    "<meta name=\"geo.placename\" content=\"Riverside Park, Eastwick\">\n"
    "<link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=9' />\n"
    "</head><body>\n"
    "<h1>Riverside parkrun</h1>\n"
    "<h3><span class=\"format-date\">16/08/2025</span><span>#491</span></h3>\n";

// Three finishers, each for another path: Ann with one parkrun, an Unknown whose cells hold
// nothing but &nbsp;, and Bob with two parkruns and an empty age group. That makes three
// participants, two of them registered.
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

// The volunteers as one sentence of links, and the contact address as a mailto link. This piece
// closes the document; some tests still append text after it to see that what follows changes
// nothing.
constexpr char kVolunteers[] =
    "<p>We are very grateful to the volunteers who made this event happen: "
    "<a href=\"/p/7\">Cy BLACK</a>, <a href=\"/p/8\">Di WHITE</a></p>\n"
    "<p>Email <a href=\"mailto:riverside@parkrun.com\">us</a></p></body></html>\n";

std::string Page() { return std::string(kHead) + kTable + kVolunteers; }

// Appends whole units until the text has at least `size` bytes, so it can run over by up to one
// unit less a byte: "<td" for 20,000,000 gives 6,666,667 units and 20,000,001 bytes. `unit` must
// not be empty, or the loop would not end.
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
  // A context without volunteers gives an empty list, so a comparison with a filled one fails in
  // the expectation and not here.
  if (context.contains("volunteers")) {
    for (const auto& entry : context["volunteers"]["list"]) {
      names.push_back(entry["name"]);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The plain case: a complete small page passes through each stage, and one or two members from
// each part of the page are checked.
TEST(AssembleReportData, FillsTheContextFromThePage) {
  std::ostringstream warnings;
  testing::ScopedTempDir dir;
  Context context = Context::object();
  // The message starts with old text because a successful run has to clear it; callers can then
  // take an empty message as success.
  std::string message = "stale";
  ASSERT_TRUE(AssembleReportData(dir.Write("page.html", Page()), context, message, warnings));
  EXPECT_EQ(message, "");
  EXPECT_EQ(context["event_name"], "Riverside parkrun");
  EXPECT_EQ(context["place_name"], "Riverside Park");
  EXPECT_EQ(context["email"], "riverside@parkrun.com");
  // The Unknown row counts as a participant but not as a registered one, hence 3 and 2.
  EXPECT_EQ(context["participants"], 3);
  EXPECT_EQ(context["registered_participants"], 2);
  // The group comes from the run count under the name: "1 parkrun" puts Ann here, "2 parkruns"
  // puts Bob in the next group.
  EXPECT_EQ(context["first_parkrun"]["list"][0]["name"], "Ann SMITH");
  EXPECT_EQ(context["second_parkrun"]["list"][0]["name"], "Bob JONES");
  EXPECT_EQ(Volunteers(context), (std::vector<std::string>{"Cy BLACK", "Di WHITE"}));
  EXPECT_EQ(context["volunteers"]["col1_ready?"], true);
  EXPECT_EQ(context["first_parkrun"]["col1_ready?"], true);
}

// The same page with LF and with CRLF line ends must give equal contexts, so no stage may let a
// carriage return into a value or depend on a bare line feed.
TEST(AssembleReportData, LineEndsDoNotMatter) {
  std::ostringstream warnings;
  testing::ScopedTempDir dir;
  const std::string lf = Page();
  const std::string crlf = std::regex_replace(lf, std::regex("\n"), "\r\n");
  Context from_lf = Context::object();
  Context from_crlf = Context::object();
  std::string message;
  ASSERT_TRUE(AssembleReportData(dir.Write("lf.html", lf), from_lf, message, warnings));
  ASSERT_TRUE(AssembleReportData(dir.Write("crlf.html", crlf), from_crlf, message, warnings));
  EXPECT_EQ(Volunteers(from_lf), Volunteers(from_crlf));
  // The order of the volunteers differs from run to run. They were compared sorted just above and
  // have to go before the two contexts are compared as wholes.
  for (Context* context : {&from_lf, &from_crlf}) {
    context->erase("volunteers");
  }
  EXPECT_EQ(from_lf, from_crlf);
}

// A NUL byte carries no character: one between two result rows, or inside a
// cell, costs no finisher and changes nothing of the report.
TEST(AssembleReportData, NulBytesLoseNoRow) {
  std::ostringstream warnings;
  testing::ScopedTempDir dir;
  const std::string page = testing::ReadFile(testing::SourceDir() / "examples/latestresults.html");
  // The replacement needs its explicit length of 4, since a string made from the bare literal
  // would end at the leading NUL and be empty. Each row start and each cell end gets one NUL
  // before it and one after it.
  const std::string with_nuls =
      std::regex_replace(page, std::regex("(<tr|</td>)"), std::string("\0$1\0", 4));
  // Each match adds two bytes, so more than 200 extra bytes means over 100 changed places. Without
  // this check, an example page with other markup could leave the two inputs equal and the test
  // would prove nothing.
  ASSERT_GT(with_nuls.size(), page.size() + 200);
  Context clean = Context::object();
  Context soiled = Context::object();
  std::string message;
  ASSERT_TRUE(AssembleReportData(dir.Write("clean.html", page), clean, message, warnings));
  ASSERT_TRUE(AssembleReportData(dir.Write("nul.html", with_nuls), soiled, message, warnings))
      << message;
  // An absolute count besides the comparison below: were rows lost from both pages alike,
  // comparing the two contexts would not show it.
  EXPECT_EQ(soiled["participants"], 92);
  EXPECT_EQ(Volunteers(clean), Volunteers(soiled));
  for (Context* context : {&clean, &soiled}) {
    context->erase("volunteers");
  }
  EXPECT_EQ(clean, soiled);
}

// The stages run in the order event, rows, volunteers. Each case breaks one of them and checks
// both the message and how far the context was filled, because a failed run keeps the members of
// the stages before it.
TEST(AssembleReportData, StopsAtTheFirstFailingStage) {
  std::ostringstream warnings;
  struct Case {
    const char* name;
    std::string page;
    const char* message;
    std::vector<std::string> members;  // the context's members afterwards
  } cases[] = {
      {"no table",
       std::string(kHead) + kVolunteers,
       kNoRows,
       {"event_name", "date", "event_number", "event_short_name", "place_name", "link", "email",
        "language", "date_iso", "date_long"}},
      {"heading row only",
       std::string(kHead) + "<table><tr><th>Position</th></tr></table>" + kVolunteers,
       kNoRows,
       {"event_name", "date", "event_number", "event_short_name", "place_name", "link", "email",
        "language", "date_iso", "date_long"}},
      {"no volunteer sentence", std::string(kHead) + kTable, kNoVolunteers, {}},
  };
  testing::ScopedTempDir dir;
  for (const auto& c : cases) {
    Context context = Context::object();
    std::string message;
    EXPECT_FALSE(AssembleReportData(dir.Write("page.html", c.page), context, message, warnings))
        << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    // An empty member list marks the case that got past the rows. Its context holds many members
    // by then, so only a few telling ones are checked.
    if (!c.members.empty()) {
      std::vector<std::string> members;
      // The members are taken in the context's own order and the vectors compare position by
      // position. The expected lists therefore fix the order too: the language and the two derived
      // dates come after the email.
      for (const auto& [key, value] : context.items()) {
        members.push_back(key);
      }
      EXPECT_EQ(members, c.members) << c.name;
    } else {
      // The finishers were counted and grouped before the volunteers failed, but the groups have
      // not yet been split into columns: "col1" is absent although "first_parkrun" is there.
      EXPECT_TRUE(context.contains("participants")) << c.name;
      EXPECT_FALSE(context.contains("volunteers")) << c.name;
      EXPECT_FALSE(context["first_parkrun"].contains("col1")) << c.name;
    }
  }

  Context context = Context::object();
  std::string message;
  // A file that cannot be opened fails before any stage runs, so the context stays empty. The
  // message carries the path and the system's own error text.
  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(AssembleReportData(missing, context, message, warnings));
  EXPECT_EQ(message, "Unable to open file \"" + missing.string() + "\": No such file or directory");
  EXPECT_TRUE(context.empty());
}

// The example page in other encodings, and saved as a web archive, gives the
// context of its UTF-8 original.
TEST(AssembleReportData, ReadsThePageInItsEncodingOrArchive) {
  std::ostringstream warnings;
  testing::ScopedTempDir dir;
  // Without its byte-order mark, which would decide the encoding.
  const std::string page =
      testing::ReadFile(testing::SourceDir() / "examples/latestresults.html").substr(3);
  const std::string utf8_meta = "<meta charset=\"utf-8\">";
  // If the example page no longer held this exact tag, `declaring` would return it unchanged and
  // the cases with another charset would still claim UTF-8.
  ASSERT_NE(page.find(utf8_meta), std::string::npos);
  // Swaps the page's charset tag for `meta`. The tag itself serves as the pattern, which works
  // because it holds no character with a special meaning in a regular expression.
  const auto declaring = [&](const std::string& meta) {
    return std::regex_replace(page, std::regex(utf8_meta), meta);
  };
  Context original = Context::object();
  std::string message;
  ASSERT_TRUE(AssembleReportData(dir.Write("page.html", page), original, message, warnings))
      << message;
  const std::string dumped = original.dump();
  // The two bytes are an accented letter in UTF-8. A page of plain ASCII has the same bytes in
  // windows-1252, Latin-1 and UTF-8, so those cases would pass even if the encoding were ignored.
  // The dump is taken while the volunteers are still in, so an accent in any name will do.
  ASSERT_NE(dumped.find("\xC3\xA1"), std::string::npos) << "a name with an accent";
  const std::vector<std::string> volunteers = Volunteers(original);
  original.erase("volunteers");

  // The first two cases declare the encoding they are saved in. The UTF-16 ones keep the utf-8 tag
  // and have no mark, so the encoding has to show from the bytes themselves. The archive of a
  // Latin-1 page also holds a page that still says utf-8, and that claim has to give way to the
  // archive's.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"windows-1252, charset attribute",
       testing::Recode(declaring("<meta charset=\"windows-1252\">"), "CP1252")},
      {"Latin-1, content type",
       testing::Recode(declaring("<meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=ISO-8859-1\">"),
                       "ISO-8859-1")},
      {"UTF-16 LE without a mark", testing::Recode(page, "UTF-16LE")},
      {"UTF-16 BE without a mark", testing::Recode(page, "UTF-16BE")},
      {"web archive, quoted-printable", testing::WebArchive(page, "quoted-printable")},
      {"web archive, base64", testing::WebArchive(page, "base64")},
      {"web archive of a Latin-1 page",
       testing::WebArchive(testing::Recode(page, "ISO-8859-1"), "quoted-printable", "iso-8859-1")},
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    ASSERT_TRUE(AssembleReportData(dir.Write("other.html", c.bytes), context, message, warnings))
        << c.name << ": " << message;
    EXPECT_EQ(Volunteers(context), volunteers) << c.name;
    context.erase("volunteers");
    EXPECT_EQ(context, original) << c.name;

    // The same bytes without a file must give the same context; the name passed along may not
    // leave a trace in it. The volunteers are dropped again because this second run shuffles them
    // anew.
    Context from_bytes = Context::object();
    ASSERT_TRUE(AssembleReportDataFromBytes(c.bytes, "other.html", from_bytes, message, warnings))
        << c.name << ": " << message;
    from_bytes.erase("volunteers");
    EXPECT_EQ(from_bytes, original) << c.name;
  }
}

// A file that is no results page gets a message naming what it is and what
// to save instead; a page that is one keeps the message of what it lacks.
TEST(AssembleReportData, NamesAFileThatIsNoResultsPage) {
  std::ostringstream warnings;
  testing::ScopedTempDir dir;
  // Starts with a space because it follows the full stop of the sentence that says what the file
  // is.
  const std::string advice =
      " Open your event's latest results page in the browser and save it as \"Web page, HTML "
      "only\".";
  // The last three cases mark the border. A page with neither results table nor event heading is
  // named as the wrong kind of file, even if it comes from parkrun; a page with just one of the
  // two counts as a results page and gets the message for the part it lacks.
  const struct {
    const char* name;
    std::string bytes;
    std::string what;  // after the file's name; empty: `message` as it is
    std::string message;
  } cases[] = {
      {"empty file", "", "is empty.", ""},
      {"PNG renamed", testing::ReadFile(testing::SourceDir() / "resources/APP-ICON.png"),
       "is a PNG image, not a web page.", ""},
      {"PDF", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n",
       "is a PDF document, not a web page.", ""},
      {"web address", "https://www.parkrun.org.uk/riverside/results/latestresults/\n",
       "holds only a web address, not a saved page.", ""},
      {"parkrun page that is not a results page",
       "<html><head><meta name=\"geo.placename\" content=\"Riverside Park\"></head><body>\n"
       "<h1>Course</h1>\n<p>Two laps of the lake.</p>\n"
       "<p>Email <a href=\"mailto:riverside@parkrun.com\">us</a></p></body></html>\n",
       "is not a results page: it has no results table and no event heading.", ""},
      {"results without the event heading", std::string("<html><body>") + kTable + kVolunteers, "",
       kNoHeading},
      {"the event heading without results", std::string(kHead) + kVolunteers, "", kNoRows},
  };
  for (const auto& c : cases) {
    const auto file = dir.Write("page.html", c.bytes);
    Context context = Context::object();
    std::string message;
    EXPECT_FALSE(AssembleReportData(file, context, message, warnings)) << c.name;
    // The expected text is the quoted path, the finding and the advice, such as "…/page.html" is
    // empty. Open your event's latest results page… A case without a finding expects its own
    // message as it stands, with no file name in it.
    EXPECT_EQ(message, c.what.empty() ? c.message : "\"" + file.string() + "\" " + c.what + advice)
        << c.name;

    // The bytes alone are named by the name given.
    Context from_bytes = Context::object();
    EXPECT_FALSE(AssembleReportDataFromBytes(c.bytes, "saved.html", from_bytes, message, warnings))
        << c.name;
    EXPECT_EQ(message, c.what.empty() ? c.message : "\"saved.html\" " + c.what + advice) << c.name;
  }
}

// Hostile input ends with a context, one of the messages or that of a search
// over its limit, never a crash or a hang.
TEST(AssembleReportData, SurvivesHostileInput) {
  // Twenty million bytes: a search whose work grows with the length alone gets through them
  // quickly, while one that starts over at each repeat would look like a hang.
  constexpr std::size_t kLarge = 20'000'000;
  // The fixed seed gives the same noise in each run and on each platform, since the standard
  // defines this generator's output. A failure can thus be repeated.
  std::mt19937 random(7);
  std::string noise(1'000'000, '\0');
  for (char& byte : noise) {
    // Keeps the low eight bits of each number, so the noise can hold any byte value, NUL and bytes
    // that are invalid in UTF-8 among them.
    byte = static_cast<char>(random());
  }
  // Little-endian UTF-16 made by hand: the mark FF FE, then each byte followed by a zero byte.
  // This is right only because the small page is pure ASCII.
  std::string utf16 = "\xFF\xFE";
  for (const char c : Page()) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string nested;
  // 100,000 levels of 15 bytes each, none of them closed. A reader that called itself for each
  // level would go that deep on the stack.
  for (int i = 0; i < 100'000; ++i) {
    nested += "<table><tr><td>";
  }
  const std::string head_and_table = std::string(kHead) + kTable;
  // Enough to go over any limit many times if the search had none.
  constexpr std::size_t kBound = 2'000'000;
  // Taken from the code under test, so the expected patterns below follow a change of it. Their
  // other parts are written out and must match the searches of the extraction letter for letter,
  // because the message quotes the pattern.
  const std::string tag(kTagInsidePattern);
  // Builds the whole message of a search that was stopped, with the pattern in quotes. A case
  // thereby also says which search gives up, and not just that one did.
  const auto too_complex = [](std::string_view pattern) {
    return "The page is too complex to read: a search for \"" + std::string(pattern) +
           "\" went over its limit.";
  };
  // Text is named "page" in the message for a wrong file.
  const std::string not_results_page = WrongFileMessage("page", kIsNoResultsPage);
  // Cases that expect one of the plain messages or success must be read to the end; those built
  // with `too_complex` must stop at the limit. The event name shows why one is needed: with
  // 2,000,000 spaces before "xparkrun", the pattern can start its run of spaces at each of them
  // and fails each time at the x, about 2,000,000 × 2,000,000 / 2 = 2,000,000,000,000 steps.
  struct Case {
    const char* name;
    std::string page;
    std::string message;  // "" for success
  } cases[] = {
      {"binary noise", noise, not_results_page},
      {"invalid UTF-8 and NUL bytes in names",
       std::regex_replace(Page(), std::regex("SMITH|BLACK"), std::string("\xFF\xC3\0 x", 5)), ""},
      {"UTF-16 with a byte-order mark", utf16, ""},
      {"repeated heading starts", Repeated("<h1>", kLarge), not_results_page},
      // Headings, dates and short links after the event's own are passed over
      // in one reading of the page.
      {"repeated headings after the event's heading",
       std::string(kHead) + Repeated("<h1>a</h1>", kLarge), kNoRows},
      {"repeated headings and dates after the page",
       Page() + Repeated("<h1>a</h1><span class=\"format-date\">b</span>", kLarge), ""},
      {"160,000 words \"shortlink\" after the page", Page() + Repeated("shortlink ", 1'600'000),
       ""},
      {"repeated table starts", std::string(kHead) + Repeated("<table", kLarge), kNoRows},
      {"repeated row starts",
       std::string(kHead) + "<table>" + Repeated("<tr ", kLarge) + "</table>" + kVolunteers,
       kNoRows},
      {"repeated cell starts", std::string(kHead) + "<table><tr>" + Repeated("<td", kLarge),
       kNoRows},
      {"blank lines in a table",
       std::string(kHead) + "<table>" + Repeated(" \n", kLarge) + "</table>", kNoRows},
      {"repeated row ends in a table",
       std::string(kHead) + "<table>" + Repeated("</tr>", kLarge) + "x</table>", kNoRows},
      {"repeated volunteer sentences",
       head_and_table + Repeated("volunteers who made this event happen: ", kLarge),
       too_complex("(?i).*volunteers who made this event happen: (.+?)</p>")},
      {"repeated volunteers headings whose paragraphs never end",
       head_and_table +
           Repeated("<h3 class=\"paddedtandb\">x</h3><p class=\"paddedb\"><a>", kLarge),
       too_complex("(?i).*<h3 class=\"paddedtandb\">[^<]*</h3>\\s*<p class=\"paddedb\">(.*?)</p>")},
      // No row start has its ">": each search for one ends at once.
      {"repeated volunteer rows without an end",
       head_and_table + Repeated("<tr class=\"Volunteers-table-row\" data-name=\"", kLarge),
       kNoVolunteers},
      // Each remaining pattern that can be made to search without end, on a
      // page made for it, ends at its limit.
      {"an event name of spaces before a word ending in \"parkrun\"",
       "<h1>a" + std::string(kBound, ' ') +
           "xparkrun</h1><span class=\"format-date\">b</span>"
           "<span>#1</span>" +
           kTable + kVolunteers,
       too_complex("^(.*)\\s+parkrun$")},
      {"closing cell tags whose quotes pair across them",
       std::string(kHead) + "<table>" + Repeated("</td'", kBound) + ">x<b></table>" + kVolunteers,
       too_complex("(?im)^<t[dh]" + tag + ">|</?t[dh]" + tag + ">$")},
      {"volunteer row starts whose quotes pair across them",
       head_and_table + "<tr class=\"Volunteers-table-row\" " + Repeated("<tr \"", kBound) + "'>",
       too_complex("(?i)(<tr\\s" + tag + ">)")},
      {"volunteer links that never end",
       head_and_table + "<h3 class=\"paddedtandb\">x</h3><p class=\"paddedb\">" +
           Repeated("<a>x", kBound) + "</p>",
       too_complex("(?i)(<a(?:\\s" + tag + ")?>(.*?)</a>)")},
      {"tag starts without an end among the volunteer names",
       head_and_table + "<p>We are very grateful to the volunteers who made this event happen: " +
           Repeated("<a ", kBound) + "</p>",
       too_complex("(?i) *<" + tag + "> *")},
      {"deeply nested tables", std::string(kHead) + nested + kVolunteers, kNoRows},
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    std::string message;
    bool done = false;
    // A search over its limit leaves the assembly as an exception, while the other failures return
    // false. Taking the exception's text as the message lets both kinds be checked by the same two
    // expectations; `done` keeps its false because the assignment never happens.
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
  std::ostringstream warnings;
  const auto pages = testing::SharedDir() / "pages";
  std::ifstream manifest(pages / "MANIFEST.txt");
  if (!manifest) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no sample pages");
  }
  // The fault is read from the file's name. No entry is contained in another one, not even the two
  // about volunteers, so at most one matches and the order does not matter.
  const struct {
    const char* fault;
    const char* message;
  } faults[] = {
      {"bad-noheading", kNoHeading},
      {"bad-h1attr", kNoHeading},
      {"bad-notable", kNoRows},
      {"bad-headeronly", kNoRows},
      {"bad-novolunteers", kNoVolunteers},
      {"bad-novolunteertable", kNoVolunteers},
  };
  // Matched against the whole line, so other lines of the manifest are passed over. The first
  // group is the file name, such as p011-oldmill-bad-noheading.html, the second the list of its
  // features.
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
    const bool done = AssembleReportData(pages / file, context, message, warnings);
    std::string expected_message;
    for (const auto& fault : faults) {
      if (file.find(fault.fault) != std::string::npos) {
        expected_message = fault.message;
      }
    }
    // Kept out of the table because this message names the file and so differs from page to page.
    if (file.find("bad-empty") != std::string::npos) {
      expected_message = WrongFileMessage((pages / file).string(), kIsEmpty);
    }
    EXPECT_EQ(message, expected_message) << file;
    EXPECT_EQ(done, expected_message.empty()) << file;
    // A faulty page has nothing more to check, and its features need not name a number of
    // finishers.
    if (!done) {
      continue;
    }
    std::smatch finishers;
    ASSERT_TRUE(std::regex_search(features, finishers, finishers_pattern)) << file;
    EXPECT_EQ(context["participants"], std::stoi(finishers[1])) << file;
    // Pages of the 2026 layout name each volunteer in a row of their own.
    const std::string text = testing::ReadFile(pages / file);
    // Counts the class name with its closing quote, so a longer class name that merely starts the
    // same way is not taken for a row. The count stays 0 for the older layout, where there is
    // nothing to compare with.
    std::size_t rows = 0;
    for (auto at = text.find("Volunteers-table-row\""); at != std::string::npos;
         at = text.find("Volunteers-table-row\"", at + 1)) {
      ++rows;
    }
    ASSERT_TRUE(context.contains("volunteers")) << file;
    if (rows > 0) {
      EXPECT_EQ(context["volunteers"]["count"], rows) << file;
    }
    // Volunteer names are cut out of markup; a "<" left in one means that a tag was not removed.
    for (const auto& entry : context["volunteers"]["list"]) {
      EXPECT_EQ(std::string(entry["name"]).find('<'), std::string::npos) << file;
    }
    ++checked;
  }
  // `checked` grows only for good pages that went through all the checks. A manifest whose lines
  // no longer fit the pattern would otherwise pass without reading a page.
  EXPECT_GT(checked, 0);
}

// How many times `pattern` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::regex& pattern) {
  // Walks the matches from the start of the text to its end and counts the steps. Matches do not
  // overlap, which makes no difference for the patterns used here.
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
  std::ostringstream warnings;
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
  // [^>]* keeps both attributes within one start tag, so a junior's category cannot pair with the
  // runs of the next row. The closing quote after 10 keeps out 100 and 105. The pattern relies on
  // data-agegroup standing before data-runs.
  const std::regex junior_tenth_run("data-agegroup=\"J[^\"]*\"[^>]*data-runs=\"10\"");
  std::string line;
  while (std::getline(manifest, line)) {
    // Only lines that do not name a page are skipped. One that does but fails the pattern stops
    // the test, so a change in the manifest's form cannot silently drop a language.
    if (line.find(".html: ") == std::string::npos) {
      continue;
    }
    std::smatch fields;
    ASSERT_TRUE(std::regex_search(line, fields, line_pattern)) << line;
    const std::string file = fields[1];
    const std::string text = testing::ReadFile(pages / file);
    Context context = Context::object();
    std::string message;
    ASSERT_TRUE(AssembleReportData(pages / file, context, message, warnings))
        << file << ": " << message;
    const std::string language = context["language"];
    // The manifest's "de-DE" is captured as "de", the rest being matched outside the group,
    // because the context holds the language without its region.
    EXPECT_EQ(language, fields[2]) << file;
    EXPECT_EQ(context["participants"], std::stoi(fields[3])) << file;
    EXPECT_EQ(Count(context, "pb"), std::stoi(fields[4])) << file;
    EXPECT_EQ(Count(context, "first_timer"), std::stoi(fields[5])) << file;
    EXPECT_EQ(Count(context, "volunteers"), std::stoi(fields[6])) << file;

    std::size_t juniors = 0;
    TextLines rows;
    // Tabulates the page a second time, apart from the report, to get at the raw age cells. Each
    // row becomes one line with tabs between its cells.
    TabulateResults(NormaliseLineEnds(text), "\t", rows);
    for (const auto& row : rows) {
      std::vector<std::string> cells;
      std::stringstream cell_stream(row);
      // A trailing empty cell is not delivered by getline, so a row can come out shorter than the
      // table is wide; hence the size check before the fourth cell is used.
      for (std::string cell; std::getline(cell_stream, cell, '\t');) {
        cells.push_back(cell);
      }
      std::string category;
      std::string grade;
      // Reads the age cell with the grade words of the language the report found, so wrong words
      // for one language show up as a junior count that differs from the page's own attributes.
      if (cells.size() >= 4 &&
          ParseAgeCell(cells[3], LanguageOfCode(language).words.age_grade_words, category, grade) &&
          category.starts_with('J')) {
        ++juniors;
      }
    }
    EXPECT_EQ(juniors, Occurrences(text, junior_row)) << file;
    const std::size_t tenth_runs = Occurrences(text, junior_tenth_run);
    // The milestone of 10 counts juniors alone: it must equal the juniors with ten runs, so an
    // adult's tenth run would make it too high. A page without any has no such member, which
    // stands for 0.
    EXPECT_EQ(context.contains("milestones") && context["milestones"].contains("10")
                  ? context["milestones"]["10"]["count"].get<std::size_t>()
                  : 0,
              tenth_runs)
        << file;
    for (const auto& entry : context["pb"]["list"]) {
      // Names must be filled and have no space at either end, as would remain if the words around
      // a name were cut off carelessly.
      const std::string name = entry["name"];
      EXPECT_TRUE(!name.empty() && name.front() != ' ' && name.back() != ' ') << file << name;
    }
  }
}

// The text of a page's markup with the character references that the
// shared pages use in names turned into characters, so that a name from a
// data attribute and one from a table cell compare.
std::string Decoded(std::string text) {
  // The ampersand has to come last. In "&amp;lt;" the other references find nothing, then &amp;
  // turns it into "&lt;", the text that was meant; done first, it would yield a "<" in the end.
  const std::pair<const char*, const char*> references[] = {
      {"&#039;", "'"}, {"&#39;", "'"}, {"&quot;", "\""},
      {"&lt;", "<"},   {"&gt;", ">"},  {"&amp;", "&"},
  };
  for (const auto& [reference, character] : references) {
    // Goes on one character after the replacement, so a character just written is not read again
    // as the start of another reference.
    for (auto at = text.find(reference); at != std::string::npos;
         at = text.find(reference, at + 1)) {
      text.replace(at, std::string_view(reference).size(), character);
    }
  }
  return text;
}

// The value of the attribute `name` in the start tag `tag`.
std::string Attribute(const std::string& tag, const std::string& name) {
  // The leading space makes the name match as a whole: asking for "name" does not find the end of
  // "data-name".
  const auto at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) {
    return {};
  }
  // Skips the space, the name, the equals sign and the opening quote: 11 + 3 = 14 characters for
  // data-gender. If the closing quote were absent, the value would run to the end of the tag.
  const auto start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

// The first finishers as the page's own markup gives them: per data-gender,
// the three lowest data-positions among the rows with a time, in the order of
// each gender's first; "Male: Ann SMITH (16:28) ... | Female: ...".
std::string FirstFinishersOfMarkup(const std::string& page) {
  struct Row {
    int position;
    std::string gender, name, time;
  };
  std::vector<Row> rows;
  // Finds rows by their exact opening text, with the class as first attribute, so the heading row
  // is left out.
  for (auto at = page.find("<tr class=\"Results-table-row\""); at != std::string::npos;
       at = page.find("<tr class=\"Results-table-row\"", at + 1)) {
    const std::string tag = page.substr(at, page.find('>', at) - at);
    const auto end = page.find("</tr>", at);
    // The search does not stop at the row's end and may hit a later row's cell, or nothing at all.
    // Comparing with `end` covers both, because "not found" is the largest possible value.
    const auto cell = page.find("Results-table-td--time", at);
    std::string time;
    if (cell < end) {
      const auto compact = page.find("class=\"compact\"", cell);
      const auto cell_end = page.find("</td>", cell);
      // The same check inside the cell: the time is the text of its element with the class
      // "compact", and without one in this cell it stays empty.
      if (compact < cell_end) {
        const auto start = page.find('>', compact) + 1;
        time = page.substr(start, page.find('<', start) - start);
      }
    }
    // std::stoi throws on an empty text, so a row without data-position fails the test instead of
    // being sorted to some place.
    Row row{std::stoi(Attribute(tag, "data-position")), Attribute(tag, "data-gender"),
            Decoded(Attribute(tag, "data-name")), time};
    // Finishers without a gender or a time belong to no group, so they are left out before any
    // places are given.
    if (!row.gender.empty() && !row.time.empty()) {
      rows.push_back(row);
    }
  }
  // The lowest positions must come first for the "first three" below to be the fastest; rows with
  // equal positions keep the page's order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.position < b.position; });
  // A vector keeps the groups in the order of their first finisher, which the report is expected
  // to follow. The map beside it sorts by gender and serves only for counting.
  std::vector<std::pair<std::string, std::string>> groups;  // gender, text
  std::map<std::string, int> taken;
  for (const auto& row : rows) {
    // The count goes up after it is compared: 0 means that this gender is new and opens its group.
    // The third finisher then makes it 3 and is still written, the fourth makes it 4 and is not.
    if (taken[row.gender]++ == 0) {
      groups.emplace_back(row.gender, row.gender + ":");
    }
    if (taken[row.gender] <= 3) {
      for (auto& [gender, text] : groups) {
        if (gender == row.gender) {
          text += " " + row.name + " (" + row.time + ")";
        }
      }
    }
  }
  std::string text;
  for (const auto& group : groups) {
    text += (text.empty() ? "" : " | ") + group.second;
  }
  // The same word as in the text made from the context, so a page without finishers compares equal
  // on both sides.
  return text.empty() ? "(none)" : text;
}

// Writes the context's first finishers in exactly the form of FirstFinishersOfMarkup, so that one
// string comparison covers the groups, their order, the names and the times. Names are decoded
// here too, because the context can hold them with their character references.
std::string FirstFinishersOfContext(const Context& context) {
  if (!context.contains("first_finishers")) {
    return "(none)";
  }
  std::string text;
  for (const auto& group : context["first_finishers"]["list"]) {
    text += (text.empty() ? "" : " | ") + group["gender"].get<std::string>() + ":";
    for (const auto& entry : group["list"]) {
      text += " " + Decoded(entry["name"]) + " (" + entry["value"].get<std::string>() + ")";
    }
  }
  return text;
}

// `text` with every `from` replaced by `to`.
std::string ReplacedAll(std::string text, std::string_view from, std::string_view to) {
  // Goes on behind the inserted text, so `to` may contain `from`: one case puts a comment in front
  // of the <html> tag and repeats the tag itself, which would otherwise be replaced without end.
  // `from` must not be empty.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Shared pages whose <html> tag or site claims another language than their
// words: the words win, the report follows them, and one line says so.
TEST(AssembleReportData, ThePagesWordsDecideItsLanguage) {
  const auto pages = testing::SharedDir() / "pages-intl";
  if (testing::SharedDir().empty() || !std::filesystem::exists(pages / "de-older-kingsmead.html")) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no pages in other languages");
  }
  const std::string german = testing::ReadFile(pages / "de-older-kingsmead.html");
  const std::string german_2026 = testing::ReadFile(pages / "de-2026-eastwickcommon.html");
  const std::string english = testing::ReadFile(pages / "en-older-kingsmead.html");
  // The counts are those of the unchanged page: 19, 6 and 19 for the older German one, whatever it
  // claims to be. They would drop if the report looked for another language's words. `warning` is
  // the complete text written, and empty means that not a word may be.
  const struct {
    const char* name;
    std::string page;
    const char* language;
    int pbs, first_timers, volunteers;
    const char* warning;
  } cases[] = {
      {"German, saying en-GB", ReplacedAll(german, "lang=\"de-DE\"", "lang=\"en-GB\""), "de", 19, 6,
       19, "Warning: the page says lang=\"en-GB\" but its words are German; read as German.\n"},
      {"German, saying nn (no table)", ReplacedAll(german, "lang=\"de-DE\"", "lang=\"nn\""), "de",
       19, 6, 19, "Warning: the page says lang=\"nn\" but its words are German; read as German.\n"},
      // Its volunteer roles hold the English "First Timers Briefing".
      {"German 2026 layout, saying en", ReplacedAll(german_2026, "lang=\"de-DE\"", "lang='en'"),
       "de", 13, 8, 22,
       "Warning: the page says lang=\"en\" but its words are German; read as German.\n"},
      {"English, saying de", ReplacedAll(english, "lang=\"en-GB\"", "lang=\"de\""), "en", 15, 12,
       29, "Warning: the page says lang=\"de\" but its words are English; read as English.\n"},
      {"English on the German site",
       ReplacedAll(ReplacedAll(english, " lang=\"en-GB\"", ""), "parkrun.org.uk", "parkrun.com.de"),
       "en", 15, 12, 29,
       "Warning: the page is on parkrun.com.de, whose pages are in German, but its words are "
       "English; read as English.\n"},
      {"German on the English site",
       ReplacedAll(ReplacedAll(german, " lang=\"de-DE\"", ""), "parkrun.com.de", "parkrun.org.uk"),
       "de", 19, 6, 19,
       "Warning: the page is on parkrun.org.uk, whose pages are in English, but its words are "
       "German; read as German.\n"},
      {"German, saying nothing on no known site",
       ReplacedAll(ReplacedAll(german, " lang=\"de-DE\"", ""), "parkrun.com.de", "example.org"),
       "de", 19, 6, 19, ""},
      {"a commented-out tag before the real one",
       ReplacedAll(english, "<html lang=\"en-GB\">",
                   "<!-- <html lang=\"de\"> -->\n<html lang=\"en-GB\">"),
       "en", 15, 12, 29, ""},
  };
  testing::ScopedTempDir dir;
  for (const auto& c : cases) {
    // A page equal to its source means that no replacement found its text, and the case would then
    // check an ordinary page.
    ASSERT_NE(c.page, german) << c.name;
    ASSERT_NE(c.page, english) << c.name;
    // A new stream for each case, since the whole text is compared and must not hold the warnings
    // of earlier cases.
    std::ostringstream warnings;
    Context context = Context::object();
    PageLanguage language;
    std::string message;
    ASSERT_TRUE(
        AssembleReportData(dir.Write("page.html", c.page), context, message, warnings, &language))
        << c.name << ": " << message;
    EXPECT_EQ(context["language"], c.language) << c.name;
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(language.table, nullptr) << c.name;
    EXPECT_EQ(language.table->code, c.language) << c.name;
    EXPECT_EQ(Count(context, "pb"), c.pbs) << c.name;
    EXPECT_EQ(Count(context, "first_timer"), c.first_timers) << c.name;
    EXPECT_EQ(Count(context, "volunteers"), c.volunteers) << c.name;
    EXPECT_EQ(warnings.str(), c.warning) << c.name;
  }
}

// Every shared page: its language (in the context and for the report), its date as an ISO date
// (read by the rules of ReadEventDate), and its first finishers as its own markup says. A page
// whose event heading is missing has none of them.
// What the shared pages tell beyond the groups, in both layouts and three
// languages; the expected values are read off the markup (the rows' data-
// attributes, time cells and club cells; the volunteers table's roles and
// credits).
TEST(AssembleReportData, VisitorsClubsJuniorsAndTheVolunteerTable) {
  std::ostringstream warnings;
  if (testing::SharedDir().empty()) {
    GTEST_SKIP() << "no sample pages";
  }
  // Pages with few or no roles share one table with the full ones: 0 roles stands for the older
  // layout, and an empty `report_writers` for a page on which no role was recognised as the report
  // writer's.
  const struct {
    const char* page;
    int visitors;
    int visitor_parkruns;
    const char* first_visitor;  // "name=runs"
    int clubs;
    const char* top_clubs;  // "name=finishers" each, ";" between
    int juniors;
    int roles;  // 0: the older layout, whose table has no roles
    const char* first_role;
    int first_time_volunteers;
    const char* report_writers;  // "" when the member is missing
  } cases[] = {
      {"en-2026-hollinbrook.html", 6, 153, "Rosie SMITH-JONES=33", 9,
       "Old Mill Joggers=9;Riverside Runners=8;Parkside Pacers=8", 7, 15, "First Timers Briefing",
       3, "Aoife ROBERTS;Jean-Luc WRENFIELD;Chlo\xC3\xA9 NOWAK;Rosie WILSON"},
      {"de-older-kingsmead.html", 3, 124, "Olivia NGUYEN=6", 9,
       "St Anne&#039;s RC=8;Eastwick AC=7;Lakeside Tri=6", 8, 0, "", 0, ""},
      // The German table's role is "Berichterstattung"; this page's roles are English.
      {"de-2026-eastwickcommon.html", 1, 101, "David SMITH-JONES=101", 9,
       "Riverside Runners=6;Lakeside Tri=5;Old Mill Joggers=5", 5, 15, "Lead Bike", 6, ""},
      // Polish: no word for the role is known.
      {"pl-2026-kingsmead.html", 2, 107, "Lucy NGUYEN=33", 8,
       "Eastwick AC=3;Old Mill Joggers=3;Riverside Runners=3", 2, 15, "Lead Bike", 4, ""},
  };
  // Joins a list into one text, "Eastwick AC=3;Old Mill Joggers=3", or into names alone when
  // `value` is null. Order and content are then checked in one comparison.
  const auto entries = [](const Context& list, const char* value) {
    std::string text;
    for (const auto& entry : list) {
      text += (text.empty() ? "" : ";") + entry["name"].get<std::string>() +
              (value != nullptr ? "=" + entry[value].get<std::string>() : "");
    }
    return text;
  };
  for (const auto& c : cases) {
    Context context = Context::object();
    std::string message;
    ASSERT_TRUE(AssembleReportData(testing::SharedDir() / "pages-intl" / c.page, context, message,
                                   warnings))
        << c.page << message;
    const Context& visitors = context["visitors"];
    EXPECT_EQ(visitors["count"], c.visitors) << c.page;
    // The runs of the visitors added up, not their number: the German 2026 page has one visitor
    // with 101 runs, and its total is 101.
    EXPECT_EQ(visitors["parkruns"], c.visitor_parkruns) << c.page;
    // Only the head of the list is compared, by cutting the joined text to the length of the
    // expected entry; the count above covers the rest.
    EXPECT_EQ(entries(visitors["list"], "value").substr(0, std::string(c.first_visitor).size()),
              c.first_visitor)
        << c.page;
    EXPECT_EQ(context["clubs"]["count"], c.clubs) << c.page;
    // Here the whole list is compared. It holds the three largest clubs although the count takes
    // in all of them, such as 9 on the first page. The names keep their character references, as
    // in "St Anne&#039;s RC".
    EXPECT_EQ(entries(context["clubs"]["list"], "value"), c.top_clubs) << c.page;
    EXPECT_EQ(context["juniors"]["count"], c.juniors) << c.page;
    // Without roles the members have to be absent altogether, not present with a count of 0.
    if (c.roles == 0) {
      for (const char* member :
           {"volunteer_roles", "volunteer_milestones", "first_time_volunteers", "report_writer"}) {
        EXPECT_FALSE(context.contains(member)) << c.page << ' ' << member;
      }
    } else {
      EXPECT_EQ(context["volunteer_roles"]["count"], c.roles) << c.page;
      EXPECT_EQ(context["volunteer_roles"]["list"][0]["role"], c.first_role) << c.page;
      EXPECT_EQ(context["first_time_volunteers"]["count"], c.first_time_volunteers) << c.page;
      // No volunteer on these pages has 25, 50, 100, 250 or 500 credits.
      EXPECT_FALSE(context.contains("volunteer_milestones")) << c.page;
    }
    // A page whose report writer is not recognised lacks the member, and the empty text stands for
    // that.
    EXPECT_EQ(
        context.contains("report_writer") ? entries(context["report_writer"]["list"], nullptr) : "",
        c.report_writers)
        << c.page;
  }
}

// Besides the good pages this covers the faulty ones, to show how much of the context each fault
// leaves behind.
TEST(AssembleReportData, LanguageDateAndFirstFinishersOfEverySharedPage) {
  std::ostringstream warnings;
  if (testing::SharedDir().empty()) {
    GTEST_SKIP() << "no sample pages";
  }
  // An empty language and date belong to the three pages that fail at or before the event heading.
  // Pages without a table, rows or volunteers fail later and still have both, because these are
  // filled before the rows are read.
  const struct {
    const char* page;
    const char* language;
    const char* date_iso;
  } cases[] = {
      {"pages/p000-oldmill.html", "en", "2018-03-19"},
      {"pages/p001-oldmill.html", "en", "2026-10-12"},
      {"pages/p002-hollinbrook.html", "en", "2013-07-08"},
      // parkrun.us, "02/07/2022": 2 July 2022 is a Saturday, 7 February a Monday.
      {"pages/p003-riverside.html", "en", "2022-07-02"},
      {"pages/p004-hollinbrook.html", "en", "2017-11-15"},
      {"pages/p005-stannesfield-bad-empty.html", "", ""},
      {"pages/p006-riverside.html", "en", "2026-08-16"},
      {"pages/p007-oldmill.html", "en", "2016-01-26"},
      {"pages/p008-hollinbrook.html", "en", "2014-04-22"},
      {"pages/p009-hollinbrook.html", "en", "2026-01-09"},
      {"pages/p010-riverside.html", "en", "2022-01-03"},
      {"pages/p011-oldmill-bad-noheading.html", "", ""},
      {"pages/p012-oldmill.html", "en", "2014-07-13"},
      // parkrun.org.uk, "12/01/2023": neither reading a Saturday, day first.
      {"pages/p013-hollinbrook.html", "en", "2023-01-12"},
      {"pages/p014-eastwickcommon.html", "en", "2026-02-22"},
      {"pages/p015-hollinbrook.html", "en", "2019-08-28"},
      {"pages/p016-oldmill.html", "en", "2017-10-20"},
      {"pages/p017-lakeriverside-bad-h1attr.html", "", ""},
      {"pages/p018-oldmill.html", "en", "2015-05-10"},
      {"pages/p019-eastwickcommon.html", "en", "2013-12-20"},
      {"pages/p020-kingsmead.html", "en", "2012-03-27"},
      {"pages/p021-lakeriverside.html", "en", "2014-06-23"},
      {"pages/p022-riverside-bad-novolunteertable.html", "en", "2026-09-11"},
      {"pages/p023-kingsmead-bad-notable.html", "en", "2012-08-25"},
      // parkrun.us, "17/04/2023": only day first is a date.
      {"pages/p024-oldmill.html", "en", "2023-04-17"},
      {"pages/p025-lakeriverside.html", "en", "2026-10-04"},
      {"pages/p026-hollinbrook.html", "en", "2015-02-17"},
      {"pages/p027-oldmill.html", "en", "2012-06-07"},
      {"pages/p028-kingsmead.html", "en", "2021-04-15"},
      {"pages/p029-oldmill-bad-headeronly.html", "en", "2015-10-24"},
      {"pages/p030-kingsmead.html", "en", "2026-10-13"},
      {"pages/p031-lakeriverside.html", "en", "2021-09-25"},
      {"pages/p032-stannesfield.html", "en", "2023-06-16"},
      {"pages/p033-lakeriverside.html", "en", "2026-07-16"},
      {"pages/p034-eastwickcommon.html", "en", "2018-01-20"},
      {"pages/p035-eastwickcommon-bad-novolunteers.html", "en", "2022-10-18"},
      {"pages-intl/da-2026-oldmill.html", "da", "2026-04-01"},
      // "11/12/2022": 12 November 2022 is a Saturday, 11 December a Sunday.
      {"pages-intl/da-older-hollinbrook.html", "da", "2022-11-12"},
      {"pages-intl/de-2026-eastwickcommon.html", "de", "2026-04-24"},
      {"pages-intl/de-older-kingsmead.html", "de", "2018-06-23"},
      {"pages-intl/en-2026-hollinbrook.html", "en", "2026-03-17"},
      {"pages-intl/en-older-kingsmead.html", "en", "2013-04-20"},
      {"pages-intl/fi-2026-stannesfield.html", "fi", "2026-03-17"},
      {"pages-intl/fi-older-lakeriverside.html", "fi", "2020-02-11"},
      {"pages-intl/fr-2026-kingsmead.html", "fr", "2026-12-16"},
      {"pages-intl/fr-older-eastwickcommon.html", "fr", "2017-01-14"},
      {"pages-intl/it-2026-riverside.html", "it", "2026-12-06"},
      {"pages-intl/it-older-riverside.html", "it", "2019-12-28"},
      {"pages-intl/ja-2026-hollinbrook.html", "ja", "2026-10-12"},
      {"pages-intl/ja-older-oldmill.html", "ja", "2014-01-08"},
      {"pages-intl/nb-2026-stannesfield.html", "nb", "2026-02-04"},
      {"pages-intl/nb-older-oldmill.html", "nb", "2021-06-24"},
      {"pages-intl/nl-2026-hollinbrook.html", "nl", "2026-10-07"},
      {"pages-intl/nl-older-kingsmead.html", "nl", "2022-11-13"},
      {"pages-intl/pl-2026-kingsmead.html", "pl", "2026-03-28"},
      {"pages-intl/pl-older-kingsmead.html", "pl", "2025-10-07"},
      {"pages-intl/sv-2026-hollinbrook.html", "sv", "2026-01-15"},
      {"pages-intl/sv-older-kingsmead.html", "sv", "2022-12-23"},
  };
  for (const auto& c : cases) {
    const auto path = testing::SharedDir() / c.page;
    Context context = Context::object();
    PageLanguage language;
    std::string message;
    // The result is left unchecked: many pages succeed and the faulty ones do not, but what is
    // compared below must hold for both. One stream serves all the pages, so a single warning from
    // any of them shows at the end.
    AssembleReportData(path, context, message, warnings, &language);
    // A member that is absent reads as the empty text, which is what the faulty pages expect.
    EXPECT_EQ(context.value("language", ""), c.language) << c.page;
    EXPECT_EQ(language.code, c.language) << c.page;
    EXPECT_EQ(context.value("date_iso", ""), c.date_iso) << c.page;
    // The long date is derived together with the ISO date, so a context has both or neither.
    EXPECT_EQ(context.contains("date_long"), context.contains("date_iso")) << c.page;
    // Nothing was read from these pages, and the empty one has no markup to compare.
    if (std::string(c.language).empty()) {
      continue;
    }
    // Pages without result rows have no first finishers either way.
    std::string page;  // decoded: one page is saved in UTF-16
    ASSERT_TRUE(ReadTextFileText(path, page, message)) << c.page;
    // Holds for pages that failed at the volunteers as well, since the finishers are in the
    // context by then.
    EXPECT_EQ(FirstFinishersOfContext(context), FirstFinishersOfMarkup(page)) << c.page;
  }
  // Every page's words agree with what it claims.
  EXPECT_EQ(warnings.str(), "");
}

}  // namespace
}  // namespace quorvel
