#include "extract/table_rewrites.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// The rows as the engine's own searches make them: each pattern replaced
// over the whole text, then the line ends made LF.
TextLines ByPatterns(std::string text, std::string_view separator) {
  RegexEngine engine;
  for (int n = 1; n <= kTableRewrites; ++n) {
    std::string message;
    EXPECT_TRUE(engine.SetPattern(TableRewritePattern(n), message)) << message;
    text = engine.ReplaceAll(text, n == 1 ? "\n" : n == 4 ? separator : "");
    text.resize(CompactLineEnds(text.data(), text.size()));
  }
  TextLines rows;
  std::size_t at = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  rows.push_back(text.substr(at));
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

TextLines ByHand(std::string_view text, std::string_view separator, std::size_t piece_size) {
  TextLines rows;
  TableRewrites rewrites(separator, text.size(), rows);
  for (std::size_t at = 0; at < text.size(); at += piece_size) {
    rewrites.Add(text.substr(at, piece_size));
  }
  rewrites.End();
  return rows;
}

// Each text rewritten by hand, whole and in pieces of every size, gives the
// rows of the patterns.
void ExpectRowsOfPatterns(const std::string& text, std::string_view separator,
                          std::size_t largest_piece) {
  TextLines expected;
  try {
    expected = ByPatterns(text, separator);
  } catch (const PatternTooComplex&) {
    return;  // the engine's own limit: the rewrites may do better
  }
  EXPECT_EQ(ByHand(text, separator, text.size() + 1), expected) << text;
  for (std::size_t piece_size = 1; piece_size <= std::min(largest_piece, text.size());
       ++piece_size) {
    ASSERT_EQ(ByHand(text, separator, piece_size), expected)
        << text << ", pieces of " << piece_size;
  }
}

TEST(TableRewrites, FindWhatThePatternsFind) {
  const char* const texts[] = {
      "<tr class=\"r\"><td>1</td><td>Ann</td></tr><tr><td>2</td><td>Bob</td></tr>\n",
      "<TR><TH>Pos</TH><TH>Name</TH></TR><tr><Td>1</tD><tD>Ann</Td></TR>\n",
      // Row ends and row starts inside quoted values, which quotes pair across.
      "<tr data-x=\"</tr>\"><td>1</td></tr><tr title='a</tr>b'><td>2</td></tr>\n",
      "<tr a=\"1\n\"><td>1</td><td title='x>\ny'>2</td></tr>\n",
      // A quote that never closes: its tag ends nowhere.
      "<tr><td a=\"x>1</td><td>2</td></tr>\n",
      "<tr><td>1</td><td a='x>2</td></tr><tr><td>3'</td></tr>\n",
      // "^" and "$" at CR, VT and FF, and tags that only look like cells.
      "<td>1</td>\v<td>2</td>\f<th>3</th>\r<td>4</td>\r\n<thead><tdx>5</tdx>\n",
      "</td><td>a</td >< td>b</th\t><th>c</TD><TH x='>'>d</td>\n",
      "<table><tbody><trx><tr/><td/></tr></tbody>\n",
      // Text that ends inside a tag, or with a "<".
      "<tr><td>1</td><td>2</td",
      "<tr><td>1</td></tr><",
      "<tr><td>1</td></t",
      "<",
      "<td>1</td><td>2",
      // Angle brackets in the text.
      "<tr><td>a < b</td><td>c > d</td></tr><tr><td><<>></td></tr>\n",
      // Separators and row breaks that meet.
      "</tr></tr>\n\n</td><td></td><td></tr>\n",
  };
  for (const char* text : texts) {
    ExpectRowsOfPatterns(text, "\t", 64);
    ExpectRowsOfPatterns(text, "|sep\r|", 64);
  }
}

TEST(TableRewrites, FindWhatThePatternsFindInAnyText) {
  // Pieces of tags, quotes and line ends at random, short enough for every
  // cut into pieces.
  const std::string_view tokens[] = {
      "<",     ">",          "/",      "t",        "T",    "r",         "d",
      "h",     "H",          "\"",     "'",        "a",    " ",         "\n",
      "\r",    "\v",         "\f",     "\r\n",     "<td>", "</td>",     "<tr>",
      "</tr>", "<th x='>'>", "</th >", "<tr a=\"", "\">",  "</td><td>", "<b>",
  };
  std::mt19937 random(26);
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    const std::size_t count = random() % 24;
    for (std::size_t j = 0; j < count; ++j) {
      text += tokens[random() % std::size(tokens)];
    }
    ExpectRowsOfPatterns(text, "\t", 8);
    if (testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

TEST(TableRewrites, EndInStepsThatGrowWithTheText) {
  const auto repeated = [](std::string_view part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
      text += part;
    }
    return text;
  };
  // Many "<" with no ">" after them, or one far ahead: each search from a
  // "<" ends at once.
  for (const std::string& text : {repeated("<td", 1'000'000), repeated("<", 2'000'000) + ">x",
                                  repeated("</tr <td <a ", 500'000) + "\n"}) {
    EXPECT_NO_THROW(ByHand(text, "\t", 64 * 1024));
  }
  // Closing cell tags whose quotes pair across them: from each "<", a tag
  // that ends at the last ">", where no line ends.
  const std::string text = repeated("</td'", 200'000) + ">x";
  try {
    ByHand(text, "\t", 64 * 1024);
    ADD_FAILURE() << "no limit";
  } catch (const PatternTooComplex& error) {
    EXPECT_EQ(std::string(error.what()), "The page is too complex to read: a search for \"" +
                                             TableRewritePattern(3) + "\" went over its limit.");
  }
}

}  // namespace
}  // namespace quorvel
