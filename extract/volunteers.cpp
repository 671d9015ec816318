#include "extract/volunteers.h"

#include <string>

#include "extract/page_text.h"
#include "extract/regex_engine.h"

namespace quorvel {
namespace {

// A tag with the spaces before and after it; its quoted values may hold ">".
std::string TagPattern() { return "(?i) *<" + std::string(kTagInsidePattern) + "> *"; }

// Adds to `names` the data-name of every row start tag of the volunteers
// table, in page order (pages saved since the 2026 redesign):
//   <tr class="Volunteers-table-row" data-name="Ann SMITH" data-club="" ...>
// Returns false when the page holds no such row.
bool FindVolunteerRows(std::string_view page, TextLines& names) {
  // A row start tag with attributes, whose quoted values may hold ">".
  RegexEngine row;
  row.SetPattern("(?i)(<tr\\s" + std::string(kTagInsidePattern) + ">)");
  // The class list holds "Volunteers-table-row" as one of its names.
  RegexEngine volunteer_class;
  volunteer_class.SetPattern(
      "\\s(?i:class)\\s*=\\s*(?:\"(?:[^\"]*\\s)?Volunteers-table-row(?:\\s[^\"]*)?\""
      "|'(?:[^']*\\s)?Volunteers-table-row(?:\\s[^']*)?'|Volunteers-table-row[\\s>/])");
  // The data-name value, quoted with either kind of quote.
  RegexEngine data_name;
  data_name.SetPattern("\\s(?i:data-name)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')");

  std::string_view rest = page;
  while (row.Exec(rest)) {
    const std::string tag = row.Group(1);
    rest.remove_prefix(row.MatchStart() + tag.size());
    // Most rows are results rows: a tag without the class name in any form
    // is passed over before the patterns run.
    if (tag.find("Volunteers-table-row") != std::string::npos && volunteer_class.Exec(tag) &&
        data_name.Exec(tag)) {
      names.push_back(data_name.Group(1) + data_name.Group(2));
    }
  }
  return !names.empty();
}

// Adds to `names` the text of every link in the paragraph that follows the
// last volunteers heading of the older layout, tags removed, in page order:
//   <h3 class="paddedtandb">Thanks to the volunteers</h3><p class="paddedb">SENTENCE
//   <a href="...">Ann SMITH</a>, <a href="...">Bob JONES</a></p>
// Returns false when there is no such paragraph or it holds no named link.
bool FindHeadedVolunteers(std::string_view page, TextLines& names) {
  RegexEngine engine;
  engine.SetPattern("(?i).*<h3 class=\"paddedtandb\">[^<]*</h3>\\s*<p class=\"paddedb\">(.*?)</p>");
  if (!engine.Exec(page)) {
    return false;
  }
  const std::string paragraph = engine.Group(1);
  // The whole link, and its text.
  engine.SetPattern("(?i)(<a(?:\\s" + std::string(kTagInsidePattern) + ")?>(.*?)</a>)");
  RegexEngine tag;
  tag.SetPattern(TagPattern());
  std::string_view rest = paragraph;
  while (engine.Exec(rest)) {
    const std::string link = engine.Group(1);
    const std::string name = tag.ReplaceAll(engine.Group(2), "");
    rest.remove_prefix(engine.MatchStart() + link.size());
    if (!name.empty()) {
      names.push_back(name);
    }
  }
  return !names.empty();
}

// The names of ExtractVolunteers, as they stand in the page.
bool FindNames(std::string_view page, const PageWords& words, TextLines& names) {
  names.clear();
  if (FindVolunteerRows(page, names)) {
    return true;
  }

  RegexEngine engine;
  // The names after the last thank-you sentence, up to the end of its paragraph:
  //   <p>... volunteers who made this event happen: <a href="...">Ann SMITH</a>,
  //   <a href="...">Bob JONES</a></p>
  engine.SetPattern("(?i).*" + LiteralPattern(words.volunteers_sentence) + " (.+?)</p>");
  if (!engine.Exec(page)) {
    return FindHeadedVolunteers(page, names);
  }
  // The text of the list of names, kept as text between the steps.
  std::string text = NormaliseLineEnds(engine.Group(1));

  // A comma followed by whitespace ends a name.
  engine.SetPattern("(?i),\\s+");
  text = NormaliseLineEnds(engine.ReplaceAll(text, "\n"));
  // Tags go, with the spaces around them.
  engine.SetPattern(TagPattern());
  SetLinesFromText(names, engine.ReplaceAll(text, ""));
  return true;
}

}  // namespace

bool ExtractVolunteers(std::string_view page, const PageWords& words, TextLines& names) {
  if (!FindNames(page, words, names)) {
    return false;
  }
  for (std::string& name : names) {
    name = SafeHtmlText(name);
  }
  return true;
}

}  // namespace quorvel
