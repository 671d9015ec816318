/*
 * Checks how TabulateResults turns the tables of a results page into text lines, one per row, with
 * cells joined by a separator and tags removed. Expected rows are written out by hand, and the
 * same pages are also fed through in small pieces, because the rewriting works piecewise and a cut
 * inside a tag or line end must not change the outcome. Further tests shift the table tags through
 * a page, keep raw CRs in the input, and use a row laid out over many indented lines.
 */
#include "extract/tabulate.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Normalises line ends first and uses the default piece size. Tests that need raw CRs or a chosen
// piece size call TabulateResults themselves.
TextLines Tabulate(const std::string& page, std::string_view separator = "\t") {
  TextLines lines;
  TabulateResults(NormaliseLineEnds(page), separator, lines);
  return lines;
}

// A row's closing tag ends the line, not the next row's start tag, so a caption before a first row
// joins it ("Second2") and one after the last row gets its own line. Line ends inside a cell
// vanish but the indentation after them stays: "Ann", a line end and four spaces before "SMITH"
// give "Ann    SMITH". A TAB in a cell becomes a space, so it can't pass for the separator.
TEST(TabulateResults, OneLinePerRowWithCellTextsOnly) {
  struct Case {
    const char* name;
    std::string page;
    // Empty rows in the middle count, as after a nested table, where the inner and the outer row
    // each end a line. Empty rows at the end are dropped.
    TextLines rows;
  } cases[] = {
      {"heading and data row, a cell broken over two lines",
       "<table>\n<tr><th>Pos</th><th>Name</th></tr>\n"
       "<tr><td>1</td><td><a href=\"x\">Ann SMITH</a>\n    <div>12 runs</div></td></tr>\n"
       "</table>\n",
       {"Pos\tName", "1\tAnn SMITH12 runs"}},
      {"tags in capitals",
       "<TABLE class=\"r\"><TR><TH>Pos</TH><TH>Name</TH></TR><TR><TD>1</TD><TD>Ann</TD></TR>"
       "</TABLE>",
       {"Pos\tName", "1\tAnn"}},
      {"no table", "<p>Pos</p><div><tr><td>1</td></tr></div>", {}},
      {"an empty middle cell",
       "<table><tr><td>1</td><td></td><td>Ann</td></tr></table>",
       {"1\t\tAnn"}},
      {"an empty last cell",
       "<table><tr><td>1</td><td>Ann</td><td></td></tr></table>",
       {"1\tAnn\t"}},
      {"two tables, text before the second one's first row",
       "<table><tr><td>1</td></tr></table><p>between</p>"
       "<table><caption>Second</caption><tr><td>2</td></tr></table>",
       {"1", "Second2"}},
      {"text after the last row has a line of its own",
       "<table><tr><td>1</td></tr><caption>After</caption></table>",
       {"1", "After"}},
      {"a cell text broken over two lines keeps the indentation",
       "<table><tr><td>Ann\n    SMITH</td></tr></table>",
       {"Ann    SMITH"}},
      {"character references stay",
       "<table><tr><td>O&#39;BRIEN &amp; Co</td></tr></table>",
       {"O&#39;BRIEN &amp; Co"}},
      {"spaces next to text stay, between two tags they go",
       "<table><tr><td> 1 </td><td>Ann <b>SMITH</b> </td></tr></table>",
       {" 1 \tAnn SMITH"}},
      {"tags and whitespace after the last row leave no line",
       "<table>\n  <tbody>\n    <tr>\n      <td>1</td>\n    </tr>\n  </tbody>\n\n</table>\n",
       {"1"}},
      {"a nested table's rows are rows too",
       "<table><tr><td>1</td><td><table><tr><td>x</td></tr></table></td></tr>"
       "<tr><td>2</td></tr></table>",
       {"1\tx", "", "2"}},
      {"a stray closing tag collects nothing",
       "</table><tr><td>0</td></tr><table><tr><td>1</td></tr></table>",
       {}},
      {"an Unknown finisher with &nbsp; and no-break space cells",
       "<table><tr><td>2</td><td><div class=\"compact\">Unknown</div></td><td>&nbsp;</td>"
       "<td>\xC2\xA0</td><td></td><td>&nbsp;</td></tr></table>",
       {"2\tUnknown\t&nbsp;\t\xC2\xA0\t\t&nbsp;"}},
      {"a TAB inside a cell is a space, the indentation of a wrapped name too",
       "<table><tr><td>a\tb</td><td>Ann\n\t\tSMITH12 runs</td><td>c</td></tr></table>",
       {"a b\tAnn  SMITH12 runs\tc"}},
      {"VT and FF begin lines too: the whitespace after them before a tag goes",
       "<table><tr><td>1</td>\f  <td>x</td></tr>\v  <tr>\v<td>2</td></tr></table>",
       {"1\tx", "\v\v2"}},
      {"blank lines before a tag go, whitespace that no tag follows stays",
       "<table>\n<tr>\n  \f\n  <td>1</td><td>a\f b\n\n   \n</td><td>c\n  d</td></tr></table>",
       {"1\ta\f b\tc  d"}},
      {"a \">\" in a row's attribute loses no row",
       "<table><tr class=\"r\" data-name=\"A > B\"><td>1</td><td>A &gt; B</td></tr>"
       "<tr data-name='A >\n  <b'><td>2</td></tr></table>",
       {"1\tA &gt; B", "2"}},
      {"markup in attributes loses no row or cell",
       "<table><tr data-name=\"Mark <img src=x onerror=alert(1)>\"><td title=\"a>b\">1</td>"
       "<td><a title='<b>'>Mark &lt;img&gt;</a></td></tr></table>",
       {"1\tMark &lt;img&gt;"}},
      {"angle brackets in a cell's text are written as text",
       "<table><tr><td>1</td><td>A > B</td></tr><tr><td>a < b</td><td>c</td></tr></table>",
       {"1\tA &gt; B", "a &lt; b\tc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tabulate(c.page), c.rows) << c.name;
    // The table lines are rewritten in pieces: a tag, a quoted value or a CR
    // LF pair split between two pieces gives the same rows.
    for (const std::size_t piece_size : {1, 2, 3, 7, 64}) {
      TextLines rows;
      // Size 1 cuts between all bytes, so each tag, quoted value and line end is split; the larger
      // sizes move the cuts to other places.
      TabulateResults(NormaliseLineEnds(c.page), "\t", rows, piece_size);
      EXPECT_EQ(rows, c.rows) << c.name << ", pieces of " << piece_size;
    }
  }
}

// The table's tags are found wherever they stand in a long page, which is
// searched sixteen bytes at a time, and next to tags that start as theirs do.
TEST(TabulateResults, FindsTheTableTagsWhereverTheyStand) {
  // The first table tag starts at offset before + 14, so it runs from 14 to 53 and meets each
  // position within a sixteen-byte block at least twice.
  for (std::size_t before = 0; before < 40; ++before) {
    // The number of "y" repeats every 17 steps, not 16, so the second table drifts against the
    // blocks as well. "</TABLE >" has a space before its end and must still close the table.
    const std::string page = std::string(before, 'x') + "<tab><ta></ta><Table><tr><td>" +
                             std::to_string(before) + "</td></tr></TABLE ><tabl>" +
                             std::string(before % 17, 'y') + "<table><tr><td>z</td></tr></table>";
    // A missed closing tag would show here, as the "y" text would then land in the second row
    // before "z".
    EXPECT_EQ(Tabulate(page), (TextLines{std::to_string(before), "z"})) << page;
  }
}

// Calls TabulateResults without NormaliseLineEnds, so the CRs reach the rewriting and a CR can be
// the last byte of one piece while its LF opens the next.
TEST(TabulateResults, TheSameRowsInPiecesOfAnySize) {
  // Given as it is, with lone CRs that end lines and CR LF pairs that the
  // row breaks make.
  const std::string pages[] = {
      "<table><tr a=\"1\r\"><td>1</td><td>x\r</td>\r</tr>\r\n<tr><td>2\r</td>"
      "<td title='a>\rb'>y</td></tr>\r<tr><td>\r3</td></tr></table>",
      // A CR that a row break follows, while the break's tag waits for more.
      "<table><tr><td>a\r</tr><tr><td>b</td></tr></table>",
  };
  for (const std::string& page : pages) {
    TextLines whole;
    // A piece size far above the page's length keeps the page in one piece, which gives the rows
    // to compare with.
    TabulateResults(page, "\t", whole, 1 << 20);
    // Without this, the comparisons below would also pass if no rows were found at all.
    EXPECT_FALSE(whole.empty());
    // A size of n puts its first cut after byte n, so over the loop each position in the page is
    // cut at least once.
    for (std::size_t piece_size = 1; piece_size <= page.size(); ++piece_size) {
      TextLines rows;
      TabulateResults(page, "\t", rows, piece_size);
      EXPECT_EQ(rows, whole) << page << ", pieces of " << piece_size;
    }
  }
}

// The row's start tag itself spans several lines and must vanish whole, with the blank line after
// it.
TEST(TabulateResults, RowsSpreadOverIndentedLines) {
  // A row as pages saved since the 2026 redesign write it, CR LF line ends.
  const std::string page =
      "<table class=\"Results-table\">\r\n"
      "  <thead>\r\n    <tr class=\"Results-table-thead\">\r\n"
      "      <th>Position</th>\r\n      <th>parkrunner</th>\r\n    </tr>\r\n  </thead>\r\n"
      "  <tbody>\r\n"
      "    <tr class=\"Results-table-row\"\r\n        data-name=\"Ann SMITH\"\r\n"
      "        data-position=\"1\">\r\n\r\n"
      "      <td class=\"Results-table-td\">1</td>\r\n"
      "      <td class=\"Results-table-td\">\r\n"
      "        <div class=\"compact\"><a href=\"/p/1\">Ann SMITH</a></div>\r\n"
      "        <div class=\"detailed\">\r\n          94 parkruns\r\n        </div>\r\n"
      "      </td>\r\n    </tr>\r\n  </tbody>\r\n</table>\r\n";
  // Whitespace between two tags goes, but the ten spaces before "94" stand next to text and stay;
  // only the line end ahead of them is dropped. The whitespace after "parkruns" leads up to a tag
  // on a new line and goes too.
  EXPECT_EQ(Tabulate(page, "|"),
            (TextLines{"Position|parkrunner", "1|Ann SMITH          94 parkruns"}));
}

}  // namespace
}  // namespace quorvel
