/*
 * Checks how the parser turns an argument list into options, parameters and printed text, along
 * with the option specification and the string list it builds on and the help texts it shows.
 * ParseArguments runs one parser over a list and hands back copies of what it recorded and
 * printed, and the tables compare these exactly. A parse reports wrong arguments as text and
 * carries on, while help and version requests print their text and terminate the application. The
 * last test reads the text resources directly, without a parser.
 */
#include "cli/command_line_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "util/resources.h"

namespace quorvel {
namespace {

using Strings = std::vector<std::string>;

// What one parse of `arguments` (the program itself not included) leaves.
struct Parsed {
  std::string output;
  // Entries have the form long name, "=", value, whichever spelling was used: "-i a.html" is kept
  // as "input=a.html" and a plain switch as "dialog=".
  Strings options;
  Strings params;
  bool terminated = false;
};

// `program` becomes the first argument; tests set it to see which name the usage line shows.
Parsed ParseArguments(const Strings& arguments, const std::string& program = "quorvel") {
  Strings all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  Application application(all);
  std::ostringstream out;
  TCommandLineParse parser(application, out);
  parser.Parse();
  // Everything is copied into the result, because the parser and its application end with this
  // function.
  return {out.str(), parser.Options.Items(), parser.Params.Items(), application.Terminated()};
}

std::string Resource(const char* name) {
  TextLines lines;
  LoadResourceLines(name, lines);
  return LinesText(lines);
}

std::string Describe(const Strings& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    text += "[" + argument + "]";
  }
  return text;
}

TEST(TArgumentSpec, DerivesOptionStringsAndUsageLine) {
  struct Case {
    TArgumentSpec option;
    const char* short_option;
    const char* long_option;
    const char* usage_line;
  };
  // The colons follow getopt: one for an option that needs a value, two for one whose value is
  // optional, none for a switch. The usage line pads the long name to ten characters and adds a
  // blank, so "abcdefghij" just fits and "help-templates" pushes its description to the right.
  // Without a short name, blanks fill its place so that the long names line up.
  const Case cases[] = {
      {{"i", "input", "Path to input HTML file", true, true},
       "i:",
       "input:",
       " -i, --input      Path to input HTML file"},
      {{"x", "extra", "Optional", true, false}, "x::", "extra::", " -x, --extra      Optional"},
      {{"", "dialog", "Force use of the GUI dialog", false, true},
       "",
       "dialog",
       "     --dialog     Force use of the GUI dialog"},
      {{"", "help-templates", "Get help on using templates", false, true},
       "",
       "help-templates",
       "     --help-templates Get help on using templates"},
      {{"", "abcdefghij", "Ten", false, true}, "", "abcdefghij", "     --abcdefghij Ten"},
      {{"h", "help", "Show this helpful message", false, true},
       "h",
       "help",
       " -h, --help       Show this helpful message"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.option.ShortOption(), c.short_option) << c.option.LongName;
    EXPECT_EQ(c.option.LongOption(), c.long_option) << c.option.LongName;
    EXPECT_EQ(c.option.UsageLine(), c.usage_line) << c.option.LongName;
  }
}

// Repeats are judged by the whole entry: "A=1" is dropped because "a=1" is there, while "a=2"
// stays although its name is taken. Lookups by name then give the first entry.
TEST(HashedStringList, KeepsOrderAndSkipsRepeatsOfAnyCase) {
  HashedStringList list;
  for (const char* item : {"b.html", "a=1", "B.HTML", "A=1", "a=2", "c"}) {
    list.Add(item);
  }
  EXPECT_EQ(list.Items(), (Strings{"b.html", "a=1", "a=2", "c"}));
  EXPECT_TRUE(list.Contains("B.html"));
  std::string value = "untouched";
  // "c" is in the list but has no "=", so it is not a named value. A failed lookup leaves the
  // caller's variable as it was.
  EXPECT_FALSE(list.FindValue("c", value));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(list.FindValue("A", value));
  EXPECT_EQ(value, "1");  // the first entry of that name
  list.Add("url=x=y");
  EXPECT_TRUE(list.FindValue("URL", value));
  // Only the first "=" separates name and value; later ones belong to the value.
  EXPECT_EQ(value, "x=y");
}

// Recording and validating follow different rules, so an argument can be recorded and reported at
// once. Each case therefore pins both results.
TEST(TCommandLineParse, RecordsAndValidatesArguments) {
  struct Case {
    Strings arguments;
    // Listed in the order of the option specifications, not of the arguments: the last case passes
    // --export-template before --help-templates and gets them back the other way round.
    Strings options;
    Strings params;
    std::string report;  // the error lines, without "Error: EListError"
  };
  // Positions count from 1 after the program name. A long option takes a value only through "=",
  // so in "--input a.html" the page becomes a parameter. A following argument that starts with a
  // dash is not taken as a value either. When -i is repeated the last one counts, but -i beats
  // --input= in either order. "--t" is recorded as template although validation rejects the
  // shortened name.
  const Case cases[] = {
      {{}, {}, {}, ""},
      {{"-i", "a.html"}, {"input=a.html"}, {}, ""},
      {{"--input=a.html"}, {"input=a.html"}, {}, ""},
      {{"--input", "a.html"},
       {"input="},
       {"a.html"},
       "Option at position 1 needs an argument : input\n"},
      {{"--dialog=yes"},
       {"dialog=yes"},
       {},
       "Option at position 1 does not allow an argument: dialog\n"},
      {{"-x", "a.html"}, {}, {"a.html"}, "Invalid option at position 1: \"x\"\n"},
      {{"-hv"}, {}, {}, ""},
      {{"a.html", "A.HTML"}, {}, {"a.html"}, ""},
      {{"-i", "a.html", "-i", "b.html"}, {"input=b.html"}, {}, ""},
      {{"-i", "a.html", "--input=b.html"}, {"input=a.html"}, {}, ""},
      {{"--input=b.html", "-i", "a.html", "c.html"}, {"input=a.html"}, {"c.html"}, ""},
      {{""}, {}, {""}, ""},
      {{"-"}, {}, {}, "Invalid option at position 1: \"-\"\n"},
      {{"-i", "-o", "x.html"},
       {"input=", "output=x.html"},
       {},
       "Option at position 1 needs an argument : i\n"},
      {{"-i", ""}, {"input="}, {""}, "Option at position 1 needs an argument : i\n"},
      {{"--output", "--bogus=1", "-o:", "a.html"},
       {"output="},
       {},
       "Option at position 1 needs an argument : output\n"
       "Invalid option at position 2: \"bogus\"\n"
       "Option at position 3 needs an argument : o\n"
       "Invalid option at position 3: \":\"\n"},
      // A group whose letter takes a value takes the next argument, even
      // when that letter is not the last of the group.
      {{"-ti", "a.html", "b.html"}, {}, {"b.html"}, "Option at position 1 needs an argument : t\n"},
      // One dash before a long name records it, yet reads as a group.
      {{"-dialog", "--Dialog"},
       {"dialog="},
       {},
       "Invalid option at position 1: \"d\"\n"
       "Option at position 1 needs an argument : i\n"
       "Invalid option at position 1: \"a\"\n"
       "Invalid option at position 1: \"l\"\n"
       "Option at position 1 needs an argument : o\n"
       "Invalid option at position 1: \"g\"\n"
       "Invalid option at position 2: \"Dialog\"\n"},
      {{"--t=a.html", "--dialog", "--export-template", "--help-templates"},
       {"template=a.html", "dialog=", "help-templates=", "export-template="},
       {},
       "Invalid option at position 1: \"t\"\n"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ParseArguments(c.arguments);
    EXPECT_EQ(parsed.options, c.options) << Describe(c.arguments);
    EXPECT_EQ(parsed.params, c.params) << Describe(c.arguments);
    // The heading appears once above all error lines, and a blank line closes the report. Without
    // errors nothing is printed.
    EXPECT_EQ(parsed.output, c.report.empty() ? "" : "Error: EListError\n" + c.report + "\n")
        << Describe(c.arguments);
    // Wrong arguments alone do not end the program; the caller goes on with whatever was recorded.
    EXPECT_FALSE(parsed.terminated) << Describe(c.arguments);
  }
}

TEST(TCommandLineParse, AnswersOptionQueries) {
  Application application({"quorvel", "--dialog", "-o", "Out.html"});
  std::ostringstream out;
  TCommandLineParse parser(application, out);
  parser.Parse();
  std::string value = "stale";
  EXPECT_TRUE(parser.GetOptionValue("dialog", value));
  // A switch that was given counts as found and has an empty value, so the return value is what
  // tells it from a missing one.
  EXPECT_EQ(value, "");
  EXPECT_TRUE(parser.GetOptionValue("OUTPUT", value));
  EXPECT_EQ(value, "Out.html");
  value = "stale";
  EXPECT_FALSE(parser.GetOptionValue("input", value));
  // Unlike HashedStringList::FindValue, a failed query here clears the variable, so an old value
  // cannot be mistaken for an answer.
  EXPECT_EQ(value, "");
  // Queries know only long names, even though the argument itself was typed as -o.
  EXPECT_FALSE(parser.HasOption("o"));
  // Options without a letter, such as --dialog, add nothing to this string.
  EXPECT_EQ(parser.ShortOptions, "i:o:t:hv");
}

TEST(TCommandLineParse, PrintsHelpWithUsageAndOptions) {
  const std::string expected = "\nquorvel\n\n" + Resource("HELP-TEXT") +
                               "\n"
                               "Usage: qv [options] [parameters]\n"
                               "\n"
                               "Options:\n"
                               " -i, --input      Path to input HTML file\n"
                               " -o, --output     Path to output HTML file\n"
                               " -t, --template   Use this file as the output template\n"
                               "     --dialog     Force use of the GUI dialog\n"
                               "     --help-templates Get help on using templates\n"
                               "     --export-template Export a copy of the built-in template\n"
                               " -h, --help       Show this helpful message\n"
                               " -v, --version    Show version info\n"
                               "     --debug      Enable debug info\n"
                               "\n";
  // Help wins over version, over the unknown --bogus and over the page, and a value attached to it
  // changes nothing. All four therefore print the same text and no error report.
  const Strings cases[] = {{"--help"}, {"-h"}, {"-v", "--help", "--bogus", "a.html"}, {"--help=x"}};
  for (const auto& arguments : cases) {
    // The heading keeps the fixed name "quorvel", while the usage line shows the file name from
    // the program path, here "qv".
    const Parsed parsed = ParseArguments(arguments, "/opt/tools/qv");
    EXPECT_EQ(parsed.output, expected) << Describe(arguments);
    EXPECT_TRUE(parsed.terminated) << Describe(arguments);
    // Help ends the parse before parameters are recorded, so the a.html in the third case is not
    // kept.
    EXPECT_TRUE(parsed.params.empty()) << Describe(arguments);
  }
}

TEST(TCommandLineParse, PrintsVersionWithoutUsage) {
  // The shortened "--v" is accepted here without an error line, unlike "--t" in the recording
  // test: the version text ends the parse before validation reports anything.
  const Strings cases[] = {{"--version"}, {"-v", "a.html"}, {"a.html", "--v"}};
  for (const auto& arguments : cases) {
    const Parsed parsed = ParseArguments(arguments);
    EXPECT_EQ(parsed.output, "\nquorvel\n\n" + Resource("VERSION-TEXT") + "\n\n")
        << Describe(arguments);
    EXPECT_TRUE(parsed.terminated) << Describe(arguments);
    EXPECT_TRUE(parsed.params.empty()) << Describe(arguments);
  }
}

TEST(TCommandLineParse, ShowTextOfMissingResourcePrintsHeaderAndTerminates) {
  Application application({"quorvel"});
  std::ostringstream out;
  TCommandLineParse parser(application, out);
  // Called without a parse before it. A resource that is not found still ends the program, with
  // only the heading and a single line break after it.
  parser.ShowText("NO-SUCH-TEXT");
  EXPECT_EQ(out.str(), "\nquorvel\n\n\n");
  EXPECT_TRUE(application.Terminated());
}

TEST(TCommandLineParse, PrintsDebugListingAfterErrorReport) {
  // Taken from the specifications, so it is the same for both cases and changes whenever an option
  // is added, renamed or moved.
  const std::string listing_head =
      "Command line argument specifications\n"
      "Short options: i:o:t:hv\n"
      "Long options: \n"
      "  input:\n"
      "  output:\n"
      "  template:\n"
      "  dialog\n"
      "  help-templates\n"
      "  export-template\n"
      "  help\n"
      "  version\n"
      "  debug\n"
      "Command line options:\n";
  struct Case {
    Strings arguments;
    std::string output;
  };
  // An error is printed twice, in the report before the listing and again at its end; with valid
  // arguments that last part is just empty. --debug is recorded like other options and does not
  // terminate.
  const Case cases[] = {
      {{"--debug", "a.html"}, listing_head + "debug=\n\nCommand line parameters:\na.html\n\n\n\n"},
      {{"-x", "--debug", "-i", "p.html"},
       "Error: EListError\nInvalid option at position 1: \"x\"\n\n" + listing_head +
           "input=p.html\ndebug=\n\nCommand line parameters:\n\n"
           "Invalid option at position 1: \"x\"\n\n"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ParseArguments(c.arguments);
    EXPECT_EQ(parsed.output, c.output) << Describe(c.arguments);
    EXPECT_FALSE(parsed.terminated) << Describe(c.arguments);
  }
}

TEST(HelpTexts, HaveTheirLengthsAndHeadings) {
  struct Case {
    const char* name;
    // Exact counts, so adding or removing a line in a resource means changing the number here as
    // well.
    std::size_t lines;
    Strings headings;  // whole lines, in this order
  };
  const Case cases[] = {
      {"HELP-TEXT",
       117,
       {"Generate a draft event report based on a parkrun’s results page", "WHAT DOES IT DO?",
        "NO SUPPORT", "HOW DOES IT WORK?", "IN A WEB BROWSER", "THE DIALOG WINDOW", "LIMITATIONS"}},
      {"HELP-TEXT-TEMPLATES",
       607,
       {"TEMPLATES HELP", "GENERAL EVENT INFO:", "INFO FOR CURRENT REPORT:", "EVENT WEB LINKS",
        "SUMMARY VALUES:", "MILESTONES:", "STATS:", "FULL LIST OF FIELDS:", "pb",
        "  list [name, value]", "milestones", "  10", "    list [name, value]", "stats",
        "  sequence", "    list [name, value]"}},
      {"VERSION-TEXT", 47, {"This version: 2022-09-16", "", "Version History:", ""}},
  };
  for (const auto& c : cases) {
    TextLines lines;
    // Has to stop the test on failure, because front() below may not be called on an empty list.
    ASSERT_TRUE(LoadResourceLines(c.name, lines)) << c.name;
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    EXPECT_EQ(lines.front(), c.headings.front()) << c.name;
    auto at = lines.begin();
    for (const auto& heading : c.headings) {
      // Each search starts at the previous hit, which enforces the order. "    list [name, value]"
      // is listed twice and found at two places because "sequence" lies between. Once a heading is
      // missing, the searches after it fail too.
      at = std::find(at, lines.end(), heading);
      EXPECT_NE(at, lines.end()) << c.name << ": " << heading;
    }
    const std::string text = LinesText(lines);
    // The mark must have been replaced by the time the text is loaded, or users would see it.
    EXPECT_EQ(text.find("@QUORVEL_CONTACT_EMAIL@"), std::string::npos) << c.name;
  }

  // Release entries: the date, two blanks, the description; newest first.
  TextLines version;
  LoadResourceLines("VERSION-TEXT", version);
  Strings dates;
  for (const auto& line : version) {
    if (!line.empty() && line[0] == '2') {
      // Twelve characters are the ten of the date and the two blanks after it, so a wrong gap
      // shows up in the comparison at the end.
      dates.push_back(line.substr(0, 12));
    } else if (!line.empty() && line.rfind("This version", 0) != 0 && line != "Version History:") {
      // Continuation lines are indented to the column where the descriptions start. A line shorter
      // than twelve characters yields a shorter piece and fails, too.
      EXPECT_EQ(line.substr(0, 12), std::string(12, ' ')) << line;
    }
  }
  // The whole list is compared, so a new release needs its entry at the front here as well as in
  // the resource.
  EXPECT_EQ(dates, (Strings{"2022-09-16  ", "2022-08-16  ", "2022-07-24  ", "2022-06-05  ",
                            "2022-04-18  ", "2022-03-11  ", "2022-03-04  ", "2022-02-16  "}));
}

}  // namespace
}  // namespace quorvel
