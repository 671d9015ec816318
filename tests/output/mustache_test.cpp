/*
 * Checks the Mustache renderer twice over: against the public conformance files, and against
 * tables of templates written here for rules those files leave open. The conformance files are
 * read into cases while GoogleTest builds its list of tests, before the first test runs, so a
 * problem with the data travels inside a case and comes out later as a failure or a skip.
 * Templates that must render go through Render, which also demands an empty error text. Templates
 * that must fail call RenderMustache directly and compare the whole message, position included,
 * and expect the output to be cleared.
 */
#include "output/mustache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "test_support.h"

namespace quorvel {
namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function returning
// void. After a failed rendering the caller therefore still gets the output and compares it, so
// one fault can be reported more than once.
std::string Render(std::string_view template_text, const Context& context) {
  std::string output;
  std::string error;
  EXPECT_TRUE(RenderMustache(template_text, context, output, error)) << template_text;
  EXPECT_EQ(error, "") << template_text;
  return output;
}

// ---------------------------------------------------------------------------
// The Mustache conformance files: every case of the five files we support.

struct ConformanceCase {
  std::string test_name;  // file and case name, usable as a test name
  std::string name;
  std::string template_text;
  Context data;
  std::string expected;
  // Not empty: the case is reported as skipped, with this text as the reason.
  std::string skip_reason;
  // Not empty: the test fails before it renders. The other fields may then be unset.
  std::string load_error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ConformanceCase& c, std::ostream* os) { *os << c.test_name; }

// Cases whose result here differs from the file: this renderer looks each
// whole dotted name up value by value, so a section value in which "b" has
// no "c" lets the lookup go on to the root's "b.c".
struct Difference {
  const char* file;
  const char* name;
  // Replaces the expected text of the conformance file; the case still runs.
  const char* expected;
};
constexpr Difference kDifferences[] = {
    {"interpolation", "Dotted Names - Context Precedence", "ERROR"},
};

// Cases that need what the program's contexts and templates never hold.
struct NotApplicable {
  // The file is given without its ".json", and both texts must equal those of the conformance data
  // exactly, spelling included. An entry that matches nothing raises no error: its case simply
  // runs unskipped.
  const char* file;
  const char* name;
  const char* reason;
};
constexpr const char* kNoFloats = "contexts never hold floating-point numbers";
constexpr const char* kNoNull = "contexts never hold null";
constexpr const char* kNoCarriageReturns =
    "line ends become line feeds when a template is read, so no carriage return reaches "
    "the renderer";
constexpr const char* kNoPartials = "no partial templates are registered";
constexpr NotApplicable kNotApplicable[] = {
    {"interpolation", "Basic Decimal Interpolation", kNoFloats},
    {"interpolation", "Triple Mustache Decimal Interpolation", kNoFloats},
    {"interpolation", "Ampersand Decimal Interpolation", kNoFloats},
    {"interpolation", "Basic Null Interpolation", kNoNull},
    {"interpolation", "Triple Mustache Null Interpolation", kNoNull},
    {"interpolation", "Ampersand Null Interpolation", kNoNull},
    {"sections", "Null is falsey", kNoNull},
    {"sections", "Implicit Iterator - Decimal", kNoFloats},
    {"sections", "Standalone Line Endings", kNoCarriageReturns},
    {"inverted", "Null is falsey", kNoNull},
    {"inverted", "Standalone Line Endings", kNoCarriageReturns},
    {"comments", "Standalone Line Endings", kNoCarriageReturns},
    {"delimiters", "Partial Inheritence", kNoPartials},
    {"delimiters", "Post-Partial Behavior", kNoPartials},
    {"delimiters", "Standalone Line Endings", kNoCarriageReturns},
};

// GoogleTest accepts only letters, digits and underscores here, and no name twice in a suite.
// "Dotted Names - Context Precedence" of "interpolation" becomes
// "interpolation_Dotted_Names___Context_Precedence". The file in front keeps apart cases such as
// "Standalone Line Endings", which four of the files have. Two names in one file that differ only
// in punctuation would still collide.
std::string TestName(std::string_view file, std::string_view name) {
  std::string result(file);
  result += '_';
  for (const char c : name) {
    // The cast matters for bytes above 0x7F: where char is signed they are negative, which isalnum
    // must not be given.
    result += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return result;
}

// No test is running yet when this is called, so it cannot assert or skip by itself. A missing
// folder yields one case that says so, and an unreadable file one case in place of its own, while
// the other files still load.
std::vector<ConformanceCase> LoadConformanceCases() {
  std::vector<ConformanceCase> cases;
  const auto folder = testing::SharedDir();
  if (folder.empty()) {
    ConformanceCase missing;
    missing.test_name = "SharedDataMissing";
    (testing::SharedDataRequired() ? missing.load_error : missing.skip_reason) =
        "the shared test data is not beside the project";
    cases.push_back(missing);
    return cases;
  }
  for (const char* file : {"interpolation", "sections", "inverted", "comments", "delimiters"}) {
    const auto path = folder / "mustache-spec" / (std::string(file) + ".json");
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an object and so ends in the "cannot read" case below.
    const auto document = Context::parse(testing::ReadFile(path), nullptr, false);
    if (!document.is_object() || !document.contains("tests")) {
      ConformanceCase broken;
      broken.test_name = TestName(file, "unreadable");
      broken.load_error = "cannot read " + path.string();
      cases.push_back(broken);
      continue;
    }
    for (const auto& test : document["tests"]) {
      ConformanceCase c;
      c.name = test["name"].get<std::string>();
      c.test_name = TestName(file, c.name);
      c.template_text = test["template"].get<std::string>();
      c.data = test["data"];
      c.expected = test["expected"].get<std::string>();
      for (const auto& difference : kDifferences) {
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (difference.file == std::string_view(file) && difference.name == c.name) {
          c.expected = difference.expected;
        }
      }
      for (const auto& not_applicable : kNotApplicable) {
        if (not_applicable.file == std::string_view(file) && not_applicable.name == c.name) {
          c.skip_reason = not_applicable.reason;
        }
      }
      cases.push_back(c);
    }
  }
  return cases;
}

// Has no state of its own; it only ties the loaded cases to the test below.
class MustacheConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(MustacheConformance, RendersTheExpectedText) {
  const ConformanceCase& c = GetParam();
  // Comes first, so that a case standing for unreadable data fails instead of rendering its empty
  // template with success.
  ASSERT_EQ(c.load_error, "");
  if (!c.skip_reason.empty()) {
    GTEST_SKIP() << c.skip_reason;
  }
  EXPECT_EQ(Render(c.template_text, c.data), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Files, MustacheConformance, ::testing::ValuesIn(LoadConformanceCases()),
                         [](const auto& info) { return info.param.test_name; });

// ---------------------------------------------------------------------------
// The rules of this renderer that the conformance files leave open.

struct RenderCase {
  const char* name;
  const char* template_text;
  // JSON text, parsed anew for the case. Unlike in the loader, a mistake in it throws and ends the
  // test.
  const char* data;
  const char* expected;
};

void ExpectRenders(const std::vector<RenderCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(Render(c.template_text, Context::parse(c.data)), c.expected) << c.name;
  }
}

// Of the characters in the escaping case, the apostrophe alone stays as it is. A missing name
// prints nothing and is no error. The "10" in "milestones.10.count" is an object key, not an array
// index.
TEST(RenderMustache, PrintsValuesOfEachKind) {
  ExpectRenders({
      {"booleans", "{{yes}}/{{no}}", R"({"yes": true, "no": false})", "True/False"},
      {"integers", "{{n}} {{zero}} {{minus}}", R"({"n": 123, "zero": 0, "minus": -7})", "123 0 -7"},
      {"escaping", "{{name}}", R"({"name": "O'Brien & Sons <\"x\">"})",
       "O'Brien &amp; Sons &lt;&quot;x&quot;&gt;"},
      {"unescaped", "{{{name}}}|{{&name}}", R"({"name": "O'Brien & <b>"})",
       "O'Brien & <b>|O'Brien & <b>"},
      {"missing", "[{{pb.count}}]", R"({"participants": 5})", "[]"},
      {"question marks and digits", "{{milestones.10.ready?}} {{milestones.10.count}}",
       R"({"milestones": {"10": {"count": 2, "ready?": true}}})", "True 2"},
  });
}

// In the partial path case the section's "b" has only "d", so "b.c" is not found there and the
// root's "b.c" is printed. List entries reach "event_short_name" in the same way. A dot is escaped
// like a named variable.
TEST(RenderMustache, LooksUpWholeNamesFromTheTopOfTheStack) {
  ExpectRenders({
      {"entry then root",
       "{{#milestones.10.list}}{{name}} at {{event_short_name}};{{/milestones.10.list}}",
       R"({"event_short_name": "Park",
           "milestones": {"10": {"list": [{"name": "Ann"}, {"name": "Bo"}]}}})",
       "Ann at Park;Bo at Park;"},
      {"inner value wins", "{{#a}}{{name}}{{/a}}", R"({"name": "root", "a": {"name": "inner"}})",
       "inner"},
      {"partial path falls through", "{{#a}}{{b.c}}{{/a}}",
       R"({"a": {"b": {"d": 1}}, "b": {"c": "root"}})", "root"},
      {"dot is the top value", "{{#s}}<{{.}}>{{/s}}", R"({"s": "a&b"})", "<a&amp;b>"},
  });
}

// Only false, an empty array and a missing value hide a section and show its inverted form. An
// empty string and 0 count as present, unlike in many languages' truth tests.
TEST(RenderMustache, ShowsSectionsByValueKind) {
  ExpectRenders({
      {"empty string shows once", "[{{#s}}x{{.}}x{{/s}}][{{^s}}no{{/s}}]", R"({"s": ""})",
       "[xx][]"},
      {"zero shows once", "[{{#n}}<{{.}}>{{/n}}][{{^n}}no{{/n}}]", R"({"n": 0})", "[<0>][]"},
      {"object shows once", "[{{#o}}{{k}}{{/o}}]", R"({"o": {"k": "v"}})", "[v]"},
      {"true shows once", "[{{#b}}yes{{/b}}][{{^b}}no{{/b}}]", R"({"b": true})", "[yes][]"},
      {"false skips", "[{{#b}}yes{{/b}}][{{^b}}no{{/b}}]", R"({"b": false})", "[][no]"},
      {"empty array skips", "[{{#l}}x{{/l}}][{{^l}}none{{/l}}]", R"({"l": []})", "[][none]"},
      {"array repeats", "[{{#l}}{{.}},{{/l}}][{{^l}}none{{/l}}]", R"({"l": [1, 2, 3]})",
       "[1,2,3,][]"},
      {"missing skips", "[{{#m}}x{{/m}}][{{^m}}none{{/m}}]", "{}", "[][none]"},
      {"nested arrays", "{{#a}}({{#b}}{{.}}{{/b}}){{/a}}",
       R"({"a": [{"b": [1, 2]}, {"b": []}, {"b": [3]}]})", "(12)()(3)"},
  });
}

// A line goes, line feed included, when it holds nothing but spaces and tags other than variables,
// however many tags there are. A tab counts as text, so the tab lines stay. A variable keeps its
// line even when it prints nothing: the missing "x" leaves two spaces from either side of the
// section tag and the line feed.
TEST(RenderMustache, DropsStandaloneLines) {
  ExpectRenders({
      {"several tags on one line", "{{#a}}\nA\n  {{/a}} {{#b}}{{! note }}\nB\n{{/b}}\n",
       R"({"a": true, "b": true})", "A\nB\n"},
      {"delimiter change and section together", "{{=<% %>=}}<%#a%>\n<%x%>\n<%/a%>\n",
       R"({"a": true, "x": 1})", "1\n"},
      {"partial prints nothing", "A\n  {{>footer}}\nB\n{{>footer}}!\n", "{}", "A\nB\n!\n"},
      {"tab beside a tag", "A\n\t{{#a}}\nB\n{{/a}}\t\n", R"({"a": true})", "A\n\t\nB\n\t\n"},
      {"variable never standalone", "  {{#a}}  {{x}}\n{{/a}}", R"({"a": true})", "    \n"},
      {"last line without line feed", "A\n  {{! end }}  ", "{}", "A\n"},
      {"text on the line", "- {{#a}}\n{{/a}}", R"({"a": true})", "- \n"},
  });
}

// Columns count characters, not bytes: in "Hé {{name" the tag is at column 4, though é takes two
// bytes. A tag must close on the line it opens on, so a "}}" further down does not help. After a
// delimiter change the message quotes the tag with the new delimiters.
TEST(RenderMustache, ReportsFaultsWithTheirPosition) {
  struct ErrorCase {
    const char* template_text;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"<h2>\n{{#pb.ready?}}\n<p>{{pb.count}}</p>\n",
       "error at line 2, column 1: section \"pb.ready?\" is never closed"},
      {"{{#a}}\n  {{#b}}\n  {{/a}}\n{{/b}}\n",
       "error at line 3, column 3: closing tag \"a\" does not match section \"b\" opened at "
       "line 2, column 3"},
      {"Ok\n x {{/a}}\n", "error at line 2, column 4: closing tag \"a\" has no open section"},
      {"Hé {{name\n}}", "error at line 1, column 4: tag is not closed"},
      {"{{#pb.ready?}\n<p>{{name}}</p>\n{{/pb.ready?}}\n",
       "error at line 1, column 1: tag is not closed"},
      {"a {{{name}}", "error at line 1, column 3: tag is not closed"},
      {"x\n{{! never ending", "error at line 2, column 1: comment is not closed"},
      {"a{{}}", "error at line 1, column 2: empty tag \"{{}}\""},
      {"{{# }}{{/ }}", "error at line 1, column 1: empty tag \"{{# }}\""},
      {"{{=<% %>=}}<%&%>", "error at line 1, column 12: empty tag \"<%&%>\""},
      {"{{=<%=}}", "error at line 1, column 1: malformed delimiter change \"{{=<%=}}\""},
      {"{{=<% %>}}", "error at line 1, column 1: malformed delimiter change \"{{=<% %>}}\""},
      {"{{=<% % >=}}", "error at line 1, column 1: malformed delimiter change \"{{=<% % >=}}\""},
      {"{{=<= =>=}}", "error at line 1, column 1: malformed delimiter change \"{{=<= =>=}}\""},
      {"{{==}}", "error at line 1, column 1: malformed delimiter change \"{{==}}\""},
      {"<a href=\"{{link}}\">",
       "error at line 1, column 10: variable \"link\" is an object and "
       "cannot be printed"},
      {"{{#a}}\n{{{list}}}{{/a}}",
       "error at line 2, column 1: variable \"list\" is an array and cannot be printed"},
  };
  // The last two cases depend on these values: "link" and "list" exist but have no printable form,
  // and "a" is true so that its section is entered.
  const auto context =
      Context::parse(R"({"a": true, "link": {"results": "x"}, "list": [1], "name": "n"})");
  for (const auto& c : cases) {
    // Filled beforehand to prove that a failure empties the output, also when text before the
    // fault could already have been written.
    std::string output = "stale";
    std::string error;
    EXPECT_FALSE(RenderMustache(c.template_text, context, output, error)) << c.template_text;
    EXPECT_EQ(error, c.message) << c.template_text;
    EXPECT_EQ(output, "") << c.template_text;
  }
}

// Sections nest up to 1000 deep; a deeper template, even one a million
// levels deep, is refused at once with the line of the first section too many.
TEST(RenderMustache, HandlesDeepNesting) {
  // 500 times two sections is 1000 levels, exactly the deepest nesting allowed.
  constexpr int kLevels = 500;  // two sections each
  std::string nested;
  for (int i = 0; i < kLevels; ++i) {
    nested += "{{#a}}{{^no}}";
  }
  nested += "{{a}}";
  for (int i = 0; i < kLevels; ++i) {
    nested += "{{/no}}{{/a}}";
  }
  EXPECT_EQ(Render(nested, Context::parse(R"({"a": true, "no": false})")), "True");

  std::string output;
  std::string error;
  // The last 6 characters are the outermost "{{/a}}", so the very first section stays open. The
  // context is empty, which shows that the fault is found even though the section would not be
  // shown.
  EXPECT_FALSE(
      RenderMustache(nested.substr(0, nested.size() - 6), Context::object(), output, error));
  EXPECT_EQ(error, "error at line 1, column 1: section \"a\" is never closed");

  for (const int depth : {1001, 1000000}) {
    std::string deeper;
    for (int i = 0; i < depth; ++i) {
      deeper += "{{#list}}\n";
    }
    EXPECT_FALSE(RenderMustache(deeper, Context::object(), output, error)) << depth;
    EXPECT_EQ(error, "error at line 1001, column 1: section \"list\" is nested more than 1000 deep")
        << depth;
  }
}

// List sections nested in one another multiply their output; past 64 MB, or
// 64 million steps when they add no text, rendering stops with the line of
// the section that is repeating.
TEST(RenderMustache, BoundsTheDraft) {
  // "big" is one byte over the limit: 64 MB is 67,108,864 bytes here.
  Context context = {{"list", Context::array()}, {"big", std::string((64 << 20) + 1, 'x')}};
  for (int i = 0; i < 100; ++i) {
    // The double braces make an object with the key "name"; single ones would append a two-element
    // array. The entries have no "list", so a nested section finds the root's again and multiplies
    // by 100: four levels give 100 million lines of at least 21 bytes, five levels 10 billion
    // repetitions.
    context["list"].push_back({{"name", "Volunteer " + std::to_string(i)}});
  }
  const struct {
    const char* name;
    const char* template_text;
    const char* message;
  } cases[] = {
      {"nested lists with text",
       "<ul>\n{{#list}}\n  {{#list}}\n    {{#list}}\n      {{#list}}\n<li>{{name}}</li>\n"
       "{{/list}}\n{{/list}}\n{{/list}}\n{{/list}}\n</ul>\n",
       "error at line 5, column 7: section \"list\" makes the draft larger than 64 MB"},
      {"nested lists without text",
       "{{#list}}{{#list}}\n{{#list}}{{#list}}{{#list}}{{/list}}{{/list}}{{/list}}\n"
       "{{/list}}{{/list}}",
       "error at line 2, column 19: section \"list\" repeats too often: rendering stopped after "
       "64 million steps"},
      {"a value too large", "<p>\n  {{big}}</p>",
       "error at line 2, column 3: the draft grows larger than 64 MB"},
      {"a value too large in a section", "{{#big}}\n  {{big}}{{/big}}",
       "error at line 1, column 1: section \"big\" makes the draft larger than 64 MB"},
  };
  // The line feeds of the case without text stand on lines of section tags alone and are dropped,
  // so only the step limit can stop it. Inside a section the message names the section, outside
  // one it gives the place of the variable.
  for (const auto& c : cases) {
    std::string output = "stale";
    std::string error;
    EXPECT_FALSE(RenderMustache(c.template_text, context, output, error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(output, "") << c.name;
  }
}

// The 50000 sections follow one another, so the nesting limit does not apply, and at 32 bytes each
// the result is 1.6 MB, well below the size limit.
TEST(RenderMustache, RendersALargeTemplate) {
  constexpr int kLines = 50000;
  std::string template_text;
  std::string expected;
  for (int i = 0; i < kLines; ++i) {
    template_text += "{{#list}}\n<li>{{name}} {{event}}</li>\n{{/list}}\n";
    expected += "<li>A&amp;B E</li>\n<li>C E</li>\n";
  }
  const auto context =
      Context::parse(R"({"event": "E", "list": [{"name": "A&B"}, {"name": "C"}]})");
  EXPECT_EQ(Render(template_text, context), expected);

  // Now the other way round: one short section over 50000 entries, which must come out complete
  // and in order.
  Context long_list = {{"list", Context::array()}};
  std::string long_expected;
  for (int i = 0; i < kLines; ++i) {
    long_list["list"].push_back({{"name", std::to_string(i)}});
    long_expected += std::to_string(i) + ",";
  }
  EXPECT_EQ(Render("{{#list}}{{name}},{{/list}}", long_list), long_expected);
}

}  // namespace
}  // namespace quorvel
