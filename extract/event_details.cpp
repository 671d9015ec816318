#include "extract/event_details.h"

#include <string>

#include "extract/regex_engine.h"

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

}  // namespace

bool ExtractEventDetails(std::string_view page, Context& context, std::string& message) {
  RegexEngine engine;
  bool found = false;
  std::string event_name;
  std::string event_number;

  // The last plain level-one heading followed by the date and the number:
  //   <h1>Riverside parkrun</h1>
  //   <h3><span class="format-date">16/08/2025</span>...<span>#491</span></h3>
  engine.SetPattern(
      "(?mi).*<h1>([^<]+)</h1>.*<span class=\"format-date\">([^<]+)</span>.*<span>#(\\d+)");
  if (engine.Exec(page)) {
    event_name = engine.Group(1);
    event_number = engine.Group(3);
    context["event_name"] = event_name;
    context["date"] = engine.Group(2);
    context["event_number"] = event_number;
    found = true;
  } else {
    message = kHeadingMissing;
  }

  if (found) {
    context["event_short_name"] = ShortName(engine, event_name);
  }

  // The first place-name element, up to a double quote or a comma:
  //   <meta name="geo.placename" content="Riverside Park, Eastwick">
  engine.SetPattern("<meta name=\"geo.placename\" content=\"([^\",]+)");
  context["place_name"] = engine.Exec(page) ? engine.Group(1) : std::string("parkrun");

  if (found) {
    // The home address from the last short link, up to its query or the end
    // of the attribute value (a link without a query must not run on into
    // the rest of the page):
    //   <link rel='shortlink' href='https://www.parkrun.org.uk/riverside/?p=93329' />
    Context link = Context::object();
    engine.SetPattern(".*shortlink[^=]+=.(http[^\\?\"'<>\\s]+)");
    if (engine.Exec(page) && BuildEventLinks(engine.Group(1), event_name, event_number, link)) {
      context["link"] = link;
    } else {
      context["link"] = Context{{"ready?", false}};
    }
  }

  // The last contact address with its query, up to the end of the attribute
  // value, whichever quote it uses:
  //   <a href="mailto:riverside@parkrun.com?subject=Results">
  engine.SetPattern(".*mailto:([^\"'<>\\s]+)");
  if (engine.Exec(page)) {
    context["email"] = engine.Group(1);
  }
  return found;
}

bool BuildEventLinks(std::string_view home, std::string_view event_name,
                     std::string_view event_number, Context& link) {
  if (home.empty()) {
    return false;
  }
  const std::string h(home);
  const std::string wiki(kWikiBaseUrl);
  const std::string page_name = WithUnderscores(event_name);
  link["home"] = h;
  link["results"] = h + "results/" + std::string(event_number) + "/";
  link["latest_results"] = h + "results/";
  link["history"] = h + "results/eventhistory/";
  link["search"] = h + "results/search/";
  link["age_category_records"] = h + "results/agecategoryrecords/";
  link["roster"] = h + "futureroster/";
  link["course"] = h + "course/";
  link["wiki"] = wiki + "/index.php/" + page_name;
  link["new_run_club"] = wiki + "/index.php/New_Run_Club_Members#" + page_name;
  link["new_volunteer_club"] = wiki + "/index.php/New_Volunteer_Club_Members#" + page_name;
  link["ready?"] = true;
  return true;
}

}  // namespace quorvel
