#include "extract/event_details.h"

#include <string.h>

#include <string>
#include <utility>

#include "extract/page_text.h"
#include "extract/regex_engine.h"
#include "util/byte_search.h"
#include "util/strings.h"

namespace quorvel {
namespace {

constexpr char kHeadingMissing[] = "Failed to extract event details from file.";

// The short name: "Riverside parkrun" -> "Riverside", "Riverside parkrun,
// Eastwick" and "Riverside parkrun Eastwick" -> "Riverside Eastwick";
// anything else stays as it is.
std::string ShortName(RegexEngine& engine, const std::string& event_name) {
  engine.SetPattern("^(.*)\\s+parkrun$");
  if (engine.Exec(event_name)) {
    return engine.Group(1);
  }
  engine.SetPattern("^(.+)\\s+parkrun,*\\s+(.+)$");
  if (engine.Exec(event_name)) {
    return engine.Group(1) + " " + engine.Group(2);
  }
  return event_name;
}

std::string WithUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == ' ') {
      c = '_';
    }
  }
  return out;
}

// Where the last `word` in `text` that ends at or before `end` starts; npos
// when there is none. A plain search for a literal, from the end.
std::size_t FindLast(std::string_view text, std::string_view word, std::size_t end) {
  while (end >= word.size()) {
    const std::size_t skip = word.size() - 1;
    const void* hit = memrchr(text.data() + skip, word.back(), end - skip);
    if (hit == nullptr) {
      break;
    }
    const std::size_t last = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text.substr(last - skip, word.size()) == word) {
      return last - skip;
    }
    end = last;
  }
  return std::string_view::npos;
}

// The event's heading, as safe HTML text.
struct EventHeading {
  std::string event_name, date, event_number;
};

// One marker of the event's heading: the pattern that reads it, and the
// literal that the pattern starts with, in any letter case.
class Marker {
 public:
  Marker(std::string_view start, std::string_view pattern) : start_(start) {
    engine_.SetPattern("(?i)^" + std::string(pattern));
  }

  // Whether the marker stands at the start of `text`; its group 1 then
  // goes to `text_read`. The literal's last byte is looked at first: where
  // "<" and "s" start many spans, it is seldom there.
  bool ReadAt(std::string_view text, std::string& text_read) {
    if (text.size() < start_.size() ||
        AsciiLower(text[start_.size() - 1]) != AsciiLower(start_.back()) ||
        !StartsWithIgnoringAsciiCase(text, start_) || !engine_.Exec(text)) {
      return false;
    }
    text_read = engine_.Group(1);
    return true;
  }

 private:
  std::string_view start_;
  RegexEngine engine_;
};

// The last plain level-one heading that a date span follows and, after it,
// "<span>#" with digits; the last such date span; the last such number. The
// markers match in any letter case. False when there is no such heading.
bool FindEventHeading(std::string_view page, EventHeading& heading) {
  // The three markers, taken in page order:
  //   <h1>Riverside parkrun</h1>
  //   <h3><span class="format-date">16/08/2025</span>...<span>#491</span></h3>
  // Each starts with "<h" or "<s", and only where a "<" and one of these two
  // letters stand is a marker looked for. A match holds a "<" only where it
  // starts and (for the first two) at its end tag, which starts no marker, so
  // no marker starts inside another.
  Marker name("<h1>", "<h1>([^<]+)</h1>");
  Marker date("<span class=\"format-date\">", "<span class=\"format-date\">([^<]+)</span>");
  Marker number("<span>#", "<span>#(\\d+)");
  bool found = false;
  std::string last_name;          // of the last heading so far
  std::string dated_name, dated;  // of the last date after a heading
  bool has_date = false;
  std::string read;
  for (std::size_t at = FindSeldomSequence<AnyOf<'<'>, AnyLetter<'h', 's'>>(page, 0);
       at != std::string_view::npos;
       at = FindSeldomSequence<AnyOf<'<'>, AnyLetter<'h', 's'>>(page, at + 1)) {
    const std::string_view rest = page.substr(at);
    if (name.ReadAt(rest, read)) {
      last_name = read;
    } else if (date.ReadAt(rest, read)) {
      // A date counts only after a heading; the heading it belongs to is the
      // last one before it.
      if (!last_name.empty()) {
        dated_name = last_name;
        dated = read;
        has_date = true;
      }
    } else if (has_date && number.ReadAt(rest, read)) {
      heading.event_name = SafeHtmlText(dated_name);
      heading.date = SafeHtmlText(dated);
      heading.event_number = read;
      found = true;
    }
  }
  return found;
}

}  // namespace

std::string FindShortLink(std::string_view page, std::string_view link_pattern) {
  constexpr std::string_view kWord = "shortlink";
  RegexEngine link;
  link.SetPattern("^." + std::string(link_pattern));
  // From the last "shortlink" to the first. The first "=" after a word is
  // looked for only up to where it was looked for after the next word: from
  // there on it is the one found then. So the page is read once however many
  // words there are, and a "=" whose link failed is not tried again.
  std::size_t looked_from = page.size();        // where the search for "=" began last
  std::size_t equals = std::string_view::npos;  // what it found
  std::size_t tried = std::string_view::npos;   // the "=" whose link failed last
  for (std::size_t at = FindLast(page, kWord, page.size()); at != std::string_view::npos;
       at = FindLast(page, kWord, at)) {
    const std::size_t after = at + kWord.size();
    const std::size_t before = page.substr(after, looked_from - after).find('=');
    if (before != std::string_view::npos) {
      equals = after + before;
    }
    looked_from = after;
    if (equals == std::string_view::npos || equals == after || equals == tried) {
      continue;
    }
    if (link.Exec(page.substr(equals + 1))) {
      return link.Group(1);
    }
    tried = equals;
  }
  return std::string();
}

bool ExtractEventDetails(std::string_view page, EventDetails& details, std::string& message) {
  RegexEngine engine;
  details = EventDetails();
  EventHeading heading;
  details.found = FindEventHeading(page, heading);
  if (details.found) {
    details.event_short_name = ShortName(engine, heading.event_name);
    details.event_name = std::move(heading.event_name);
    details.date = std::move(heading.date);
    details.event_number = std::move(heading.event_number);
  } else {
    message = kHeadingMissing;
  }

  // The first place-name element, up to a double quote or a comma:
  //   <meta name="geo.placename" content="Riverside Park, Eastwick">
  engine.SetPattern("<meta name=\"geo.placename\" content=\"([^\",]+)");
  details.place_name = engine.Exec(page) ? SafeHtmlText(engine.Group(1)) : std::string("parkrun");

  if (details.found) {
    // The home address from the last short link, up to its query or the end
    // of the attribute value (a link without a query must not run on into
    // the rest of the page):
    //   <link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />
    BuildEventLinks(FindShortLink(page, "(http[^\\?\"'<>\\s]+)"), details.event_name,
                    details.event_number, details.link);
  }

  // The last contact address with its query, up to the end of the attribute
  // value, whichever quote it uses:
  //   <a href="mailto:riverside@parkrun.com?subject=Results">
  constexpr std::string_view kMailto = "mailto:";
  engine.SetPattern("^mailto:([^\"'<>\\s]+)");
  for (std::size_t at = FindLast(page, kMailto, page.size()); at != std::string_view::npos;
       at = FindLast(page, kMailto, at)) {
    if (engine.Exec(page.substr(at))) {
      details.email = SafeHtmlText(engine.Group(1));
      break;
    }
  }
  return details.found;
}

bool BuildEventLinks(std::string_view home, std::string_view event_name,
                     std::string_view event_number, EventLinks& link) {
  if (home.empty()) {
    return false;
  }
  const std::string h(home);
  const std::string wiki(kWikiBaseUrl);
  const std::string page_name = WithUnderscores(event_name);
  link.home = h;
  link.results = h + "results/" + std::string(event_number) + "/";
  link.latest_results = h + "results/";
  link.history = h + "results/eventhistory/";
  link.search = h + "results/search/";
  link.age_category_records = h + "results/agecategoryrecords/";
  link.roster = h + "futureroster/";
  link.course = h + "course/";
  link.wiki = wiki + "/index.php/" + page_name;
  link.new_run_club = wiki + "/index.php/New_Run_Club_Members#" + page_name;
  link.new_volunteer_club = wiki + "/index.php/New_Volunteer_Club_Members#" + page_name;
  return true;
}

}  // namespace quorvel
