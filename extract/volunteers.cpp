#include "extract/volunteers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "extract/page_text.h"
#include "extract/regex_engine.h"
#include "util/byte_search.h"

namespace quorvel {
namespace {

// The value of the attribute `name` in a start tag, quoted with either kind
// of quote: group 1 or group 2.
std::string AttributePattern(std::string_view name) {
  return "\\s(?i:" + std::string(name) + ")\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')";
}

// A tag with the spaces before and after it; its quoted values may hold ">".
std::string TagPattern() { return "(?i) *<" + std::string(kTagInsidePattern) + "> *"; }

// The roles of a data-role value, as safe HTML text: "Timekeeper,Run Report
// Writer," gives two.
std::vector<std::string> Roles(std::string_view value) {
  std::vector<std::string> roles;
  while (!value.empty()) {
    const std::size_t comma = std::min(value.find(','), value.size());
    std::string_view role = value.substr(0, comma);
    while (!role.empty() && role.front() == ' ') {
      role.remove_prefix(1);
    }
    while (!role.empty() && role.back() == ' ') {
      role.remove_suffix(1);
    }
    if (!role.empty()) {
      roles.push_back(SafeHtmlText(role));
    }
    value.remove_prefix(std::min(comma + 1, value.size()));
  }
  return roles;
}

// The whole number `digits`, or -1.
std::int32_t Credits(std::string_view digits) {
  std::int32_t value = -1;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
      std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc()) {
    return -1;
  }
  return value;
}

// The row start tags of a page that have attributes, in page order: the
// matches of "(?i)(<tr\s" kTagInsidePattern ">)", one after another. Each
// is decided at its "<tr" and the ">" that ends it (TagEnd), without the
// engine's general search; the search is bounded in steps as the engine's
// is (SearchStepLimit).
class RowStarts {
 public:
  explicit RowStarts(std::string_view page)
      : page_(page), last_close_(page.rfind('>')), steps_left_(SearchStepLimit(page.size())) {}

  // The next tag, in `tag`; false when there is none.
  bool Next(std::string_view& tag) {
    using Space = AnyOf<' ', '\t', '\n', '\r', '\f'>;
    while ((at_ = FindSeldomSequence<AnyOf<'<'>, AnyLetter<'t'>, AnyLetter<'r'>, Space>(
                page_, at_)) != std::string_view::npos) {
      // A tag ends at a ">": none stands after the last one.
      if (last_close_ == std::string_view::npos || at_ + 4 > last_close_) {
        break;
      }
      const std::size_t close = TagEnd(page_, at_ + 4);
      const std::uint64_t steps = (close == std::string_view::npos ? page_.size() : close) - at_;
      if (steps > steps_left_) {
        throw SearchOverItsLimit("(?i)(<tr\\s" + std::string(kTagInsidePattern) + ">)");
      }
      steps_left_ -= steps;
      if (close == std::string_view::npos) {
        ++at_;
        continue;
      }
      tag = page_.substr(at_, close + 1 - at_);
      at_ = close + 1;
      return true;
    }
    at_ = page_.size();
    return false;
  }

 private:
  std::string_view page_;
  std::size_t last_close_;
  std::uint64_t steps_left_;
  std::size_t at_ = 0;
};

// Adds to `names` the data-name of every row start tag of the volunteers
// table, in page order (pages saved since the 2026 redesign), and to `rows`,
// when given, the row with its roles and credits:
//   <tr class="Volunteers-table-row" data-name="Ann SMITH" data-club="" ...>
// Returns false when the page holds no such row.
bool FindVolunteerRows(std::string_view page, TextLines& names, std::vector<VolunteerRow>* rows) {
  // Only a row whose tag holds the class name counts: a page without it (the
  // older layout) has none, and its results rows are not looked through.
  constexpr std::string_view kRowClass = "Volunteers-table-row";
  if (page.find(kRowClass) == std::string_view::npos) {
    return false;
  }
  // The class list holds "Volunteers-table-row" as one of its names.
  RegexEngine volunteer_class;
  volunteer_class.SetPattern(
      "\\s(?i:class)\\s*=\\s*(?:\"(?:[^\"]*\\s)?Volunteers-table-row(?:\\s[^\"]*)?\""
      "|'(?:[^']*\\s)?Volunteers-table-row(?:\\s[^']*)?'|Volunteers-table-row[\\s>/])");
  // The data-name value, quoted with either kind of quote.
  RegexEngine data_name;
  data_name.SetPattern(AttributePattern("data-name"));
  RegexEngine data_role;
  data_role.SetPattern(AttributePattern("data-role"));
  RegexEngine data_credits;
  data_credits.SetPattern(AttributePattern("data-volunteercredits"));

  RowStarts row_starts(page);
  std::string_view tag;
  while (row_starts.Next(tag)) {
    // Most rows are results rows: a tag without the class name in any form
    // is passed over before the patterns run.
    if (tag.find(kRowClass) != std::string_view::npos && volunteer_class.Exec(tag) &&
        data_name.Exec(tag)) {
      names.push_back(data_name.Group(1) + data_name.Group(2));
      if (rows != nullptr) {
        VolunteerRow volunteer;
        volunteer.name = SafeHtmlText(names.back());
        if (data_role.Exec(tag)) {
          volunteer.roles = Roles(data_role.Group(1) + data_role.Group(2));
        }
        if (data_credits.Exec(tag)) {
          volunteer.credits = Credits(data_credits.Group(1) + data_credits.Group(2));
        }
        rows->push_back(std::move(volunteer));
      }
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
bool FindNames(std::string_view page, const PageWords& words, TextLines& names,
               std::vector<VolunteerRow>* rows) {
  names.clear();
  if (rows != nullptr) {
    rows->clear();
  }
  if (FindVolunteerRows(page, names, rows)) {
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

bool ExtractVolunteers(std::string_view page, const PageWords& words, TextLines& names,
                       std::vector<VolunteerRow>* rows) {
  if (!FindNames(page, words, names, rows)) {
    return false;
  }
  for (std::string& name : names) {
    name = SafeHtmlText(name);
  }
  return true;
}

}  // namespace quorvel
