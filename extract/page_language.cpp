#include "extract/page_language.h"

#include <stdexcept>
#include <utility>

#include "extract/regex_engine.h"
#include "util/strings.h"

namespace quorvel {
namespace {

constexpr std::string_view kEnglish = "en";

const LanguageTable* TableOf(std::string_view code) {
  for (const auto& table : LanguageTables()) {
    if (table.code == code) {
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
std::pair<const LanguageTable*, const LanguageSite*> SiteOfHost(std::string_view host) {
  for (const auto& table : LanguageTables()) {
    for (const auto& site : table.sites) {
      if (OnDomain(host, site.host)) {
        return {&table, &site};
      }
    }
  }
  return {nullptr, nullptr};
}

PageWords WordsOfTable(const LanguageTable& table) {
  return {std::string(table.code), std::string(table.words.new_pb_note),
          std::string(table.words.first_timer_note), std::string(table.words.age_grade_words),
          std::string(table.words.volunteers_sentence)};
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
    // The build generates the English table always: its expansion fails without.
    throw std::logic_error("the program holds no English language table");
  }
  language.table = table;
  language.words = WordsOfTable(*table);
  language.placing = table->placing;
  const LanguageSite* site = SiteOfHost(HostOf(home)).second;
  if (site == nullptr && !table->sites.empty()) {
    site = &table->sites.front();
  }
  language.locale = std::string(table->code);
  if (site != nullptr) {
    language.locale += "-" + std::string(site->country);
    for (const auto country : table->month_first) {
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
    return LanguageOfCode(table->code, home);
  }
  return LanguageOfCode(kEnglish, home);
}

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
