#include "extract/tabulate.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "extract/page_text.h"
#include "extract/regex_engine.h"
#include "util/page_memory.h"

namespace quorvel {
namespace {

// A text rewritten in place, in room of its own that holds `size` bytes.
struct Text {
  PageMemory room;
  std::size_t size = 0;

  std::string_view View() const { return {room.data(), size}; }

  // Room for `needed` bytes, what is written kept.
  void Reserve(std::size_t needed) { room.Grow(needed, size); }
};

// Replaces every match of `pattern` in the list text `text` by `replacement`
// and sets the list text from the result (see NormaliseLineEnds). The
// replacements are made in place, where the result cannot outgrow the text.
void ReplaceInText(RegexEngine& engine, std::string_view pattern, std::string_view replacement,
                   Text& text) {
  engine.SetPattern(pattern);
  std::size_t size = engine.ReplaceAllInPlace(text.room.data(), text.size, replacement);
  if (size == std::string_view::npos) {
    std::string out;
    engine.ReplaceAll(text.View(), replacement, out);
    text.size = 0;
    text.Reserve(out.size());
    std::memcpy(text.room.data(), out.data(), out.size());
    size = out.size();
  }
  text.size = CompactLineEnds(text.room.data(), size);
  if (text.size > 0 && text.room.data()[text.size - 1] != '\n') {
    text.Reserve(text.size + 1);
    text.room.data()[text.size++] = '\n';
  }
}

// Where "<table" and "</table" (any letter case) stand in `text`, in order:
// a plain search for a literal.
struct TableMarker {
  std::size_t at;
  bool end;
};

std::vector<TableMarker> FindTableMarkers(std::string_view text) {
  constexpr std::string_view kName = "table";
  const auto is_name_at = [&](std::size_t at) {
    if (text.size() - at < kName.size()) {
      return false;
    }
    for (std::size_t i = 0; i < kName.size(); ++i) {
      const char c = text[at + i];
      if (c != kName[i] && c != kName[i] - 'a' + 'A') {
        return false;
      }
    }
    return true;
  };
  std::vector<TableMarker> markers;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const bool end = at + 1 < text.size() && text[at + 1] == '/';
    if (is_name_at(at + (end ? 2 : 1))) {
      markers.push_back({at, end});
    }
  }
  return markers;
}

// The lines of `page` that stand inside tables, where a line ends at a line
// break or at a ">": the lines between a line holding "<table" and the line
// holding its "</table" (any letter case), nested tables included, without
// these two lines; as runs of whole lines, in page order. A marker holds no
// line break and no ">", so it stands within one line: the markers are found
// at once, and the lines between them kept in runs.
std::vector<std::string_view> TableLines(std::string_view page) {
  const std::vector<TableMarker> markers = FindTableMarkers(page);
  std::vector<std::string_view> runs;
  const auto keep = [&](std::size_t first, std::size_t last) {
    if (first < last) {
      runs.push_back(page.substr(first, last - first));
    }
  };
  const auto line_start = [&](std::size_t at) {
    const std::size_t before = at == 0 ? std::string_view::npos : page.find_last_of(">\n", at - 1);
    return before == std::string_view::npos ? 0 : before + 1;
  };
  const auto line_end = [&](std::size_t at) {
    const std::size_t end = page.find_first_of(">\n", at);
    return end == std::string_view::npos ? page.size() : end + 1;
  };
  std::size_t start = 0;  // the first line not yet passed
  std::size_t next = 0;   // the first marker not yet passed
  int depth = 0;
  while (next < markers.size()) {
    const std::size_t first = line_start(markers[next].at);
    const std::size_t last = line_end(markers[next].at);
    // The lines up to the marker's line hold no marker: one depth for all.
    if (depth > 0) {
      keep(start, first);
    }
    bool closes = false;
    bool opens = false;
    for (; next < markers.size() && markers[next].at < last; ++next) {
      (markers[next].end ? closes : opens) = true;
    }
    if (closes) {
      --depth;
    }
    if (depth > 0) {
      keep(first, last);
    }
    if (opens) {
      ++depth;
    }
    start = last;
  }
  if (depth > 0) {
    keep(start, page.size());
  }
  return runs;
}

// What a character is to JoinLines.
enum CharKind : unsigned char {
  kPlain = 0,
  kSpace = 1,    // "\s": space, TAB, LF, CR, FF
  kLineEnd = 2,  // a line begins after it: ">", LF, CR, VT, FF
};

constexpr std::array<unsigned char, 256> kCharKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (const char c : {' ', '\t', '\n', '\r', '\f'}) {
    kinds[static_cast<unsigned char>(c)] |= kSpace;
  }
  for (const char c : {'>', '\n', '\r', '\v', '\f'}) {
    kinds[static_cast<unsigned char>(c)] |= kLineEnd;
  }
  return kinds;
}();

// The text of `lines` (runs of lines as TableLines cuts them) joined into one
// line, ended by a line break: the whitespace in front of a "<" that begins a
// line goes, together with any blank lines before it ("\s" takes line
// breaks), then every line break. So the whitespace between the end of one
// tag and the start of the next goes, even across line breaks. A TAB becomes
// a space: to the page it is whitespace like a space, but it separates the
// cells of the rows, and the indentation of a name wrapped onto a line of its
// own ("Ann" LF TAB TAB "SMITH") must not split the name's cell.
Text JoinLines(const std::vector<std::string_view>& lines) {
  // Room for all the lines that is not written first: only what is written
  // takes memory, which matters for indented pages.
  std::size_t size = 0;
  for (const std::string_view run : lines) {
    size += run.size();
  }
  Text text{PageMemory(size + 1)};
  char* const out = text.room.data();
  std::size_t end = 0;  // the end of what is written
  bool line_start = true;
  // Whitespace that began a line is written, and taken back when a "<"
  // follows it: `run_start` is where it was written from.
  bool in_run = false;
  std::size_t run_start = 0;
  for (const std::string_view run : lines) {
    for (const char c : run) {
      const unsigned char kind = kCharKinds[static_cast<unsigned char>(c)];
      if (in_run) {
        if ((kind & kSpace) != 0) {
          if (c != '\n') {
            out[end++] = c == '\t' ? ' ' : c;
          }
          continue;
        }
        in_run = false;
        if (c == '<') {
          end = run_start;
        }
      } else if (line_start && (kind & kSpace) != 0) {
        in_run = true;
        run_start = end;
        if (c != '\n') {
          out[end++] = c == '\t' ? ' ' : c;
        }
        continue;
      }
      line_start = (kind & kLineEnd) != 0;
      if (c != '\n') {
        out[end++] = c == '\t' ? ' ' : c;
      }
    }
  }
  if (end > 0) {
    out[end++] = '\n';
  }
  text.size = end;
  return text;
}

}  // namespace

void TabulateResults(std::string_view page_text, std::string_view separator, TextLines& rows_out) {
  Text rows = JoinLines(TableLines(page_text));

  // Start tags are matched up to the ">" that ends them: a quoted value may
  // hold ">" as well (data-name="A > B").
  const std::string tag(kTagInsidePattern);
  RegexEngine engine;
  // One line per row:
  //   "<tr class=\"r\"><td>1</td><td>Ann</td></tr>"  ->  "<td>1</td><td>Ann</td>" LF
  ReplaceInText(engine, "(?i)</tr[^>]*>", "\n", rows);
  ReplaceInText(engine, "(?i)<tr" + tag + ">", "", rows);
  // The first opening and the last closing cell tag of a row:
  //   "<td class=\"p\">1</td><td>Ann</td>"  ->  "1</td><td>Ann"
  ReplaceInText(engine, "(?im)^<t[dh]" + tag + ">|</?t[dh]" + tag + ">$", "", rows);
  // Cell boundaries:  "1</td><td>Ann"  ->  "1" separator "Ann"
  ReplaceInText(engine, "(?i)</t[dh][^>]*><t[dh]" + tag + ">", separator, rows);
  // Any other tag inside a cell:  "<a href=\"...\">Ann</a>"  ->  "Ann"
  ReplaceInText(engine, "(?i)<" + tag + ">", "", rows);
  // The line breaks after the last row.
  while (rows.size > 0 && rows.room.data()[rows.size - 1] == '\n') {
    --rows.size;
  }
  SetLinesFromText(rows_out, rows.View());
  // What the tags left is text: an angle bracket in it is written as text.
  const auto has_bracket = [](std::string_view text) {
    return text.find('<') != std::string_view::npos || text.find('>') != std::string_view::npos;
  };
  if (has_bracket(rows.View())) {
    for (std::string& row : rows_out) {
      if (has_bracket(row)) {
        row = SafeHtmlText(row);
      }
    }
  }
}

}  // namespace quorvel
