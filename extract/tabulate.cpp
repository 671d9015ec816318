#include "extract/tabulate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "extract/page_text.h"
#include "extract/table_rewrites.h"
#include "util/byte_search.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

// Where "<table" and "</table" (any letter case) stand in `text`, in order:
// a plain search for a literal. Only where "<ta" or "</ta" stands is the rest
// of the name compared: a table's own tags are nearly all a "<" followed by
// "t" or "/".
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
  using T = AnyLetter<'t'>;
  using A = AnyLetter<'a'>;
  for (std::size_t at = FindTagStart<T, A>(text, 0); at != std::string_view::npos;
       at = FindTagStart<T, A>(text, at + 1)) {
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

#if defined(__SSE2__)
// 0xFF where a byte of `block` is TAB, LF, VT, FF or CR (9 to 13).
__m128i TabToCr(__m128i block) {
  const __m128i offset = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8('\r' - '\t')), offset);
}
#endif

// Where the bytes from `from` on that JoinLines writes as they are end: at
// the next LF, CR, VT, FF or TAB, or at a space right after a ">", where
// whitespace begins a line. The other bytes after a ">" begin a line too, but
// are written as they are all the same. The byte at `from` is one so written.
std::size_t PlainEnd(std::string_view text, std::size_t from) {
  struct Test {
#if defined(__SSE2__)
    static __m128i Hits(const char* data, std::size_t at) {
      const __m128i block = LoadBlock(data, at);
      const __m128i space_after_tag =
          _mm_and_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                        _mm_cmpeq_epi8(LoadBlock(data, at - 1), _mm_set1_epi8('>')));
      return _mm_or_si128(TabToCr(block), space_after_tag);
    }
#endif
    static bool Fits(std::string_view text, std::size_t at) {
      const char c = text[at];
      return (c >= '\t' && c <= '\r') || (c == ' ' && text[at - 1] == '>');
    }
  };
  return std::min(FindFirst<Test>(text, from + 1), text.size());
}

// Where the whitespace ("\s": space, TAB, LF, CR, FF) from `from` on ends:
// the next byte that is none of them, or npos.
std::size_t SpacesEnd(std::string_view text, std::size_t from) {
  struct Test {
#if defined(__SSE2__)
    static __m128i Hits(const char* data, std::size_t at) {
      const __m128i block = LoadBlock(data, at);
      const __m128i spaces =
          _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\v')), TabToCr(block)),
                       _mm_cmpeq_epi8(block, _mm_set1_epi8(' ')));
      return _mm_xor_si128(spaces, _mm_set1_epi8(-1));
    }
#endif
    static bool Fits(std::string_view text, std::size_t at) {
      return (kCharKinds[static_cast<unsigned char>(text[at])] & kSpace) == 0;
    }
  };
  return FindFirst<Test>(text, from);
}

// The text of `lines` (runs of lines as TableLines cuts them) joined into one
// line, ended by a line break, given to `rewrites` in pieces of about
// `piece_size` bytes: the whitespace in front of a "<" that begins a line
// goes, together with any blank lines before it ("\s" takes line breaks),
// then every line break. So the whitespace between the end of one tag and
// the start of the next goes, even across line breaks. A TAB becomes a
// space: to the page it is whitespace like a space, but it separates the
// cells of the rows, and the indentation of a name wrapped onto a line of its
// own ("Ann" LF TAB TAB "SMITH") must not split the name's cell.
void JoinLines(const std::vector<std::string_view>& lines, std::size_t piece_size,
               TableRewrites& rewrites) {
  std::string piece(piece_size + 1, '\0');
  std::size_t size = 0;  // the bytes of `piece` written
  bool given = false;    // a piece went to `rewrites`
  const auto give = [&] {
    rewrites.Add(std::string_view(piece).substr(0, size));
    size = 0;
    given = true;
  };
  const auto put = [&](char c) {
    piece[size++] = c == '\t' ? ' ' : c;
    if (size == piece_size) {
      give();
    }
  };
  // Bytes written as they are.
  const auto put_plain = [&](std::string_view plain) {
    while (!plain.empty()) {
      const std::size_t length = std::min(plain.size(), piece_size - size);
      std::memcpy(piece.data() + size, plain.data(), length);
      size += length;
      plain.remove_prefix(length);
      if (size == piece_size) {
        give();
      }
    }
  };
  bool line_start = true;
  // Whitespace that began a line waits, and goes when a "<" follows: in
  // `run` while it reaches over the end of a run of lines. Written, it loses
  // its line breaks and its TABs become spaces.
  bool in_run = false;
  std::string run;
  const auto put_spaces = [&](std::string_view spaces) {
    while (!spaces.empty()) {
      const std::size_t end = std::min(FindAnyByte<'\n', '\t'>(spaces, 0), spaces.size());
      put_plain(spaces.substr(0, end));
      if (end == spaces.size()) {
        break;
      }
      if (spaces[end] == '\t') {
        put(' ');
      }
      spaces.remove_prefix(end + 1);
    }
  };
  for (const std::string_view text : lines) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (in_run) {
        const std::size_t end = SpacesEnd(text, i);
        if (end == std::string_view::npos) {
          run.append(text.substr(i));
          break;
        }
        in_run = false;
        if (text[end] != '<') {
          put_spaces(run);
          put_spaces(text.substr(i, end - i));
        }
        run.clear();
        // What ends the whitespace is read as the start of a line.
        i = end;
        continue;
      }
      const char c = text[i];
      const unsigned char kind = kCharKinds[static_cast<unsigned char>(c)];
      if (line_start && (kind & kSpace) != 0) {
        in_run = true;
        continue;
      }
      // Outside leading whitespace, the bytes up to the next line break or
      // TAB are written as they are (see PlainEnd).
      if ((kind & kLineEnd) == 0 && c != '\t') {
        const std::size_t end = PlainEnd(text, i);
        put_plain(text.substr(i, end - i));
        line_start = text[end - 1] == '>';
        i = end;
        continue;
      }
      line_start = (kind & kLineEnd) != 0;
      if (c != '\n') {
        put(c);
      }
      ++i;
    }
  }
  if (in_run) {
    put_spaces(run);
  }
  if (given || size > 0) {
    piece[size++] = '\n';
  }
  rewrites.Add(std::string_view(piece).substr(0, size));
  rewrites.End();
}

}  // namespace

void TabulateResults(std::string_view page_text, std::string_view separator, TextLines& rows) {
  TabulateResults(page_text, separator, rows, kTabulatePieceSize);
}

void TabulateResults(std::string_view page_text, std::string_view separator, TextLines& rows,
                     std::size_t piece_size) {
  rows.clear();
  const std::vector<std::string_view> lines = TableLines(page_text);
  // The joined lines are no longer than the lines and their line break.
  std::size_t size = 1;
  for (const std::string_view run : lines) {
    size += run.size();
  }
  TableRewrites rewrites(separator, size, rows);
  JoinLines(lines, std::max<std::size_t>(piece_size, 1), rewrites);
  // What the tags left is text: an angle bracket in it is written as text.
  for (std::string& row : rows) {
    if (FindAnyByte<'<', '>'>(row, 0) != std::string_view::npos) {
      row = SafeHtmlText(row);
    }
  }
}

}  // namespace quorvel
