#include "extract/tabulate.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// Replaces every match of `pattern` in the list text `text` by `replacement`
// and sets the list text from the result. The result is written into
// `spare`, which then holds the former text: the two strings pass the room
// of a large text back and forth.
void ReplaceInText(RegexEngine& engine, std::string_view pattern, std::string_view replacement,
                   std::string& text, std::string& spare) {
  engine.SetPattern(pattern);
  engine.ReplaceAll(text, replacement, spare);
  text.swap(spare);
  text = NormaliseLineEnds(std::move(text));
}

// Where "<table" and "</table" (any letter case) stand in `text`, in order.
struct TableMarker {
  std::size_t at;
  std::size_t size;
  bool end;
};

std::vector<TableMarker> FindTableMarkers(std::string_view text) {
  std::vector<TableMarker> markers;
  RegexEngine engine;
  engine.SetPattern("(?i)(</?table)");
  std::size_t done = 0;
  while (engine.Exec(text.substr(done))) {
    const std::string found = engine.Group(1);
    const std::size_t at = done + engine.MatchStart();
    markers.push_back({at, found.size(), found[1] == '/'});
    done = at + found.size();
  }
  return markers;
}

}  // namespace

void TabulateResults(std::string_view page_text, std::string_view separator,
                             TextLines& rows_out) {
  RegexEngine engine;

  // Every tag end closes a line, so that a line holds at most one tag.
  engine.SetPattern(">");
  std::string rows = NormaliseLineEnds(engine.ReplaceAll(page_text, ">\n"));

  // The lines between a line holding "<table" and the line holding its
  // "</table" (any letter case), nested tables included; the two marker lines
  // themselves are left out. A marker holds no line break and no ">", so it
  // stands within one line: the markers are found in the whole text at once,
  // and the lines between them are kept in runs, moved to the front of the
  // same text (what is kept never lies after what is still to be read).
  const std::vector<TableMarker> markers = FindTableMarkers(rows);
  char* const text = rows.data();
  std::size_t kept = 0;   // the length of the kept text at the front
  std::size_t start = 0;  // the first line not yet passed
  std::size_t next = 0;   // the first marker not yet passed
  int depth = 0;
  const auto keep = [&](std::size_t from, std::size_t length) {
    std::memmove(text + kept, text + from, length);
    kept += length;
  };
  while (next < markers.size()) {
    const std::size_t at = markers[next].at;
    const std::size_t before = at == 0 ? std::string::npos : rows.rfind('\n', at - 1);
    const std::size_t line_start = before == std::string::npos ? 0 : before + 1;
    const std::size_t line_end = rows.find('\n', at);  // the text ends with a break
    // The lines up to the marker's line hold no marker: one depth for all.
    if (depth > 0) {
      keep(start, line_start - start);
    }
    bool closes = false;
    bool opens = false;
    for (; next < markers.size() && markers[next].at < line_end; ++next) {
      (markers[next].end ? closes : opens) = true;
    }
    if (closes) {
      --depth;
    }
    if (depth > 0) {
      keep(line_start, line_end + 1 - line_start);
    }
    if (opens) {
      ++depth;
    }
    start = line_end + 1;
  }
  if (depth > 0) {
    keep(start, rows.size() - start);
  }
  rows.resize(kept);
  // A TAB is whitespace like a space to the page, but it separates the cells
  // of the rows: as a space, the indentation of a name wrapped onto a line of
  // its own ("Ann" LF TAB TAB "SMITH") cannot split the name's cell.
  std::replace(rows.begin(), rows.end(), '\t', ' ');
  std::string spare;

  // Indentation and blank lines before a tag:
  //   "    <td>"  ->  "<td>"
  ReplaceInText(engine, "(?m)^\\s*<", "<", rows, spare);
  // Everything on one line, then one line per row:
  //   "<tr><td>1</td><td>Ann</td></tr>"  ->  "<td>1</td><td>Ann</td>" LF
  ReplaceInText(engine, "(?s)\n", "", rows, spare);
  ReplaceInText(engine, "(?i)</tr[^>]*>", "\n", rows, spare);
  ReplaceInText(engine, "(?i)<tr[^>]*>", "", rows, spare);
  // The first opening and the last closing cell tag of a row:
  //   "<td class=\"p\">1</td><td>Ann</td>"  ->  "1</td><td>Ann"
  ReplaceInText(engine, "(?im)^<t[dh][^>]*>|</?t[dh][^>]*>$", "", rows, spare);
  // Cell boundaries:  "1</td><td>Ann"  ->  "1" separator "Ann"
  ReplaceInText(engine, "(?i)</t[dh][^>]*><t[dh][^>]*>", separator, rows, spare);
  // Any other tag inside a cell:  "<a href=\"...\">Ann</a>"  ->  "Ann"
  ReplaceInText(engine, "(?i)<[^>]*>", "", rows, spare);
  // The line breaks after the last row.
  ReplaceInText(engine, "\n+$", "", rows, spare);

  SetLinesFromText(rows_out, rows);
}

}  // namespace quorvel
