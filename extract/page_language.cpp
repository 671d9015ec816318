#include "extract/page_language.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "extract/regex_engine.h"
#include "util/resources.h"
#include "util/strings.h"

namespace quorvel {
namespace {

// One line per language, fields separated by "|": code, sites (host=COUNTRY,
// separated by spaces), the countries whose sites write dates month first,
// the kind of ordinals ("icu" or "number"), new-PB note, first-timer note,
// age-grade words, volunteers sentence.
constexpr std::string_view kLanguagesResource = "PAGE-LANGUAGES";
constexpr std::string_view kEnglish = "en";

struct Site {
  std::string host;
  std::string country;
};

struct LanguageTable {
  PageWords words;
  std::vector<Site> sites;
  std::vector<std::string> month_first;
  bool bare_ordinals = false;
};

std::vector<LanguageTable> ReadLanguages() {
  TextLines lines;
  LoadResourceLines(kLanguagesResource, lines);
  std::vector<LanguageTable> languages;
  for (const auto& line : lines) {
    const auto fields = SplitFields(line, '|');
    if (fields.size() != 8) {
      continue;
    }
    LanguageTable table;
    table.words = {fields[0], fields[4], fields[5], fields[6], fields[7]};
    for (const auto& site : SplitFields(fields[1], ' ')) {
      const auto equals = site.find('=');
      if (equals != std::string::npos) {
        table.sites.push_back({site.substr(0, equals), site.substr(equals + 1)});
      }
    }
    for (auto& country : SplitFields(fields[2], ' ')) {
      if (!country.empty()) {
        table.month_first.push_back(std::move(country));
      }
    }
    table.bare_ordinals = fields[3] == "number";
    languages.push_back(std::move(table));
  }
  return languages;
}

// The tables, read once.
const std::vector<LanguageTable>& Languages() {
  static const std::vector<LanguageTable> languages = ReadLanguages();
  return languages;
}

const LanguageTable* TableOf(std::string_view code) {
  for (const auto& table : Languages()) {
    if (table.words.language == code) {
      return &table;
    }
  }
  return nullptr;
}

// The host of the address `home`, lower case: "www.parkrun.com.de" in
// "https://www.parkrun.com.de/kingsmead/".
std::string HostOf(std::string_view home) {
  const auto scheme = home.find("://");
  if (scheme == std::string_view::npos) {
    return {};
  }
  home.remove_prefix(scheme + 3);
  return AsciiLower(home.substr(0, home.find_first_of("/:?#")));
}

// True when `host` is `domain` or one of its subdomains.
bool OnDomain(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// The table and the site that `host` lies on; both null when none does.
std::pair<const LanguageTable*, const Site*> SiteOfHost(std::string_view host) {
  for (const auto& table : Languages()) {
    for (const auto& site : table.sites) {
      if (OnDomain(host, site.host)) {
        return {&table, &site};
      }
    }
  }
  return {nullptr, nullptr};
}

}  // namespace

PageLanguage LanguageOfCode(std::string_view code, std::string_view home) {
  PageLanguage language;
  language.code = std::string(code);
  const LanguageTable* table = TableOf(code);
  if (table == nullptr) {
    // A language without a table is read and written as English.
    table = TableOf(kEnglish);
  }
  if (table == nullptr) {
    // The build embeds the English table always: its expansion fails without.
    throw std::logic_error("the program holds no English page words");
  }
  language.words = table->words;
  language.bare_ordinals = table->bare_ordinals;
  const Site* site = SiteOfHost(HostOf(home)).second;
  if (site == nullptr && !table->sites.empty()) {
    site = &table->sites.front();
  }
  language.locale = table->words.language;
  if (site != nullptr) {
    language.locale += "-" + site->country;
    for (const auto& country : table->month_first) {
      language.month_first = language.month_first || country == site->country;
    }
  }
  return language;
}

PageLanguage DetectPageLanguage(std::string_view page, std::string_view home) {
  RegexEngine engine;
  // The document's start tag, up to its ">", and in it the primary subtag of
  // the document's language:
  //   <html lang="de-DE">
  engine.SetPattern("(?i)<html[\\s>]");
  if (engine.Exec(page)) {
    std::string_view tag = page.substr(engine.MatchStart());
    tag = tag.substr(0, tag.find('>'));
    engine.SetPattern("(?i)\\slang\\s*=\\s*[\"']?([a-z]{1,8})(?:[^a-z]|$)");
    if (engine.Exec(tag)) {
      const std::string code = AsciiLower(engine.Group(1));
      // Norwegian pages may name the macrolanguage.
      return LanguageOfCode(code == "no" ? "nb" : code, home);
    }
  }
  // Without one, the language of the country's site.
  if (const LanguageTable* table = SiteOfHost(HostOf(home)).first) {
    return LanguageOfCode(table->words.language, home);
  }
  return LanguageOfCode(kEnglish, home);
}

PageWords WordsOfLanguage(std::string_view language) { return LanguageOfCode(language).words; }

std::string LiteralPattern(std::string_view text) {
  constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
  std::string pattern;
  pattern.reserve(text.size() * 2);
  for (const char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

}  // namespace quorvel
