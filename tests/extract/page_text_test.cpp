#include "extract/page_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

TEST(SafeHtmlText, WritesAngleBracketsAsReferences) {
  const struct {
    std::string text, safe;
  } cases[] = {
      {"", ""},
      {"Ann SMITH", "Ann SMITH"},
      {"Mark <img src=x onerror=alert(1)>", "Mark &lt;img src=x onerror=alert(1)&gt;"},
      {"A > B < C", "A &gt; B &lt; C"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      // References stay as written: "&amp;" stays one ampersand in a draft.
      {"O&#39;NEILL &amp; Co &lt;b&gt;", "O&#39;NEILL &amp; Co &lt;b&gt;"},
      {"Chlo\xC3\xA9 \xFF", "Chlo\xC3\xA9 \xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeHtmlText(c.text), c.safe) << c.text;
  }
}

// The inside of a tag runs to the ">" that ends it, past any ">" in a quoted
// value.
TEST(TagInsidePattern, RunsToTheEndOfTheTag) {
  const struct {
    const char* subject;
    const char* tag;  // "" when there is none
  } cases[] = {
      {"<tr class=\"r\" data-name=\"A > B\">x", "<tr class=\"r\" data-name=\"A > B\">"},
      {"<tr data-name='Mark <img src=x onerror=alert(1)>' a>x",
       "<tr data-name='Mark <img src=x onerror=alert(1)>' a>"},
      {"<tr title=\"it's\" b='say \"hi\"'>x", "<tr title=\"it's\" b='say \"hi\"'>"},
      {"<tr>x", "<tr>"},
      {"<tr a=\"b>x", ""},
  };
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("(<tr" + std::string(kTagInsidePattern) + ">)"));
  for (const auto& c : cases) {
    EXPECT_EQ(engine.Exec(c.subject), *c.tag != '\0') << c.subject;
    EXPECT_EQ(engine.Group(1), c.tag) << c.subject;
  }
}

// Where a tag ends is where the pattern's match ends, from every start in
// texts of quotes and ">" that cross the sixteen-byte blocks the search
// takes at once.
TEST(TagEnd, EndsWhereThePatternsMatchEnds) {
  RegexEngine engine;
  ASSERT_TRUE(engine.SetPattern("^" + std::string(kTagInsidePattern) + ">"));
  std::mt19937 random(41);
  const std::string bytes = "\"'>a ";
  for (int round = 0; round < 4000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 70)(random), ' ');
    for (char& c : text) {
      c = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
    }
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    const std::string_view rest = std::string_view(text).substr(from);
    const std::size_t expected =
        !rest.empty() && engine.Exec(rest) ? from + engine.MatchEnd() - 1 : std::string_view::npos;
    ASSERT_EQ(TagEnd(text, from), expected) << text << " from " << from;
  }
}

}  // namespace
}  // namespace quorvel
