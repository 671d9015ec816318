#include "extract/page_language.h"

#include <optional>
#include <vector>

#include "extract/event_details.h"
#include "extract/regex_engine.h"
#include "util/resources.h"

namespace quorvel {
namespace {

// One line per language, fields separated by "|": code, the site's domains
// (separated by spaces), new-PB note, first-timer note, age-grade words,
// volunteers sentence.
constexpr std::string_view kLanguagesResource = "PAGE-LANGUAGES";
constexpr std::string_view kEnglish = "en";

struct LanguageLine {
  PageWords words;
  std::string domains;
};

// The fields of `line` between the bars.
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto bar = line.find('|', start);
    fields.emplace_back(line.substr(start, bar - start));
    if (bar == std::string_view::npos) {
      return fields;
    }
    start = bar + 1;
  }
}

std::vector<LanguageLine> ReadLanguages() {
  TextLines lines;
  LoadResourceLines(kLanguagesResource, lines);
  std::vector<LanguageLine> languages;
  for (const auto& line : lines) {
    const auto fields = SplitFields(line);
    if (fields.size() != 6) {
      continue;
    }
    languages.push_back({{fields[0], fields[2], fields[3], fields[4], fields[5]}, fields[1]});
  }
  return languages;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// True when `host` is `domain` or one of its subdomains.
bool OnDomain(std::string_view host, std::string_view domain) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) &&
          host[host.size() - domain.size() - 1] == '.');
}

// The code of the language whose domains hold `host`.
std::optional<std::string> LanguageOfHost(std::string_view host) {
  for (const auto& language : ReadLanguages()) {
    std::string_view domains = language.domains;
    while (!domains.empty()) {
      const auto space = domains.find(' ');
      if (OnDomain(host, domains.substr(0, space))) {
        return language.words.language;
      }
      domains.remove_prefix(space == std::string_view::npos ? domains.size() : space + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string DetectPageLanguage(std::string_view page) {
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
      const std::string language = LowerCase(engine.Group(1));
      // Norwegian pages may name the macrolanguage.
      return language == "no" ? "nb" : language;
    }
  }
  // The host of the last short link, whose domain is the country's site:
  //   <link rel='shortlink' href='https://www.parkrun.com.de/kingsmead/?p=41283' />
  if (const std::string host = FindShortLink(page, "https?://([^/:\\?\"'<>\\s]+)"); !host.empty()) {
    if (auto language = LanguageOfHost(LowerCase(host))) {
      return *language;
    }
  }
  return std::string(kEnglish);
}

PageWords WordsOfLanguage(std::string_view language) {
  const auto languages = ReadLanguages();
  for (const auto& line : languages) {
    if (line.words.language == language) {
      return line.words;
    }
  }
  for (const auto& line : languages) {
    if (line.words.language == kEnglish) {
      return line.words;
    }
  }
  // English pages read as they always did, even without the resource.
  return {std::string(kEnglish), "New PB", "First Timer", "age grade",
          "volunteers who made this event happen:"};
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
