#include "extract/tabulate.h"

#include <string>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// Calls `visit` with each line of `text`, cut as SetLinesFromText cuts it,
// without building the list.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
  }
}

// The text of a list set from `text`: line ends become LF, and a text that
// does not end with a line break gets one. The same as
// LinesText(SetLinesFromText(text)), without the list.
void NormaliseLineEnds(std::string& text) {
  if (text.find('\r') != std::string::npos) {
    std::string cut;
    cut.reserve(text.size());
    ForEachLine(text, [&cut](std::string_view line) {
      cut += line;
      cut += '\n';
    });
    text = std::move(cut);
  } else if (!text.empty() && text.back() != '\n') {
    text += '\n';
  }
}

// Replaces every match of `pattern` in the list text `text` by `replacement`
// and sets the list text from the result.
void ReplaceInText(RegexEngine& engine, std::string_view pattern, std::string_view replacement,
                   std::string& text) {
  engine.SetPattern(pattern);
  text = engine.ReplaceAll(text, replacement);
  NormaliseLineEnds(text);
}

}  // namespace

void TabulateResults(TextLines& lines, std::string_view separator) {
  RegexEngine engine;

  // Every tag end closes a line, so that a line holds at most one tag.
  engine.SetPattern(">");
  const std::string page = engine.ReplaceAll(LinesText(lines), ">\n");

  // The lines between "<table ...>" and its "</table>", nested tables
  // included; the two marker lines themselves are left out. `rows` holds the
  // text of the collected lines.
  RegexEngine table_end;
  table_end.SetPattern("(?i)</table");
  engine.SetPattern("(?i).*<table.*");
  std::string rows;
  int depth = 0;
  ForEachLine(page, [&](std::string_view line) {
    if (table_end.Exec(line)) {
      --depth;
    }
    if (depth > 0) {
      rows += line;
      rows += '\n';
    }
    if (engine.Exec(line)) {
      ++depth;
    }
  });

  // Indentation and blank lines before a tag:
  //   "    <td>"  ->  "<td>"
  ReplaceInText(engine, "(?m)^\\s*<", "<", rows);
  // Everything on one line, then one line per row:
  //   "<tr><td>1</td><td>Ann</td></tr>"  ->  "<td>1</td><td>Ann</td>" LF
  ReplaceInText(engine, "(?s)\n", "", rows);
  ReplaceInText(engine, "(?i)</tr[^>]*>", "\n", rows);
  ReplaceInText(engine, "(?i)<tr[^>]*>", "", rows);
  // The first opening and the last closing cell tag of a row:
  //   "<td class=\"p\">1</td><td>Ann</td>"  ->  "1</td><td>Ann"
  ReplaceInText(engine, "(?im)^<t[dh][^>]*>|</?t[dh][^>]*>$", "", rows);
  // Cell boundaries:  "1</td><td>Ann"  ->  "1" separator "Ann"
  ReplaceInText(engine, "(?i)</t[dh][^>]*><t[dh][^>]*>", separator, rows);
  // Any other tag inside a cell:  "<a href=\"...\">Ann</a>"  ->  "Ann"
  ReplaceInText(engine, "(?i)<[^>]*>", "", rows);
  // The line breaks after the last row.
  ReplaceInText(engine, "\n+$", "", rows);

  SetLinesFromText(lines, rows);
}

}  // namespace quorvel
