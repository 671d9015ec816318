#include "extract/page_language.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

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
  return {std::string(table.code),
          std::string(table.words.new_pb_note),
          std::string(table.words.first_timer_note),
          std::string(table.words.age_grade_words),
          std::string(table.words.volunteers_sentence),
          std::string(table.words.report_writer_role)};
}

// The document's start tag without its "<" and ">" ("html lang=\"de\""), the
// first "<html" that a blank or ">" follows outside HTML comments; nothing
// when there is none:
//   <!-- <html lang="de"> --><html lang="en-GB">
std::string_view HtmlStartTag(std::string_view page) {
  constexpr std::string_view kTag = "<html";
  std::size_t at = 0;
  while ((at = page.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = page.substr(at);
    if (rest.starts_with("<!--")) {
      // "<!-->" and "<!--->" are whole comments, as browsers read them.
      std::size_t after = 0;
      if (rest.starts_with("<!-->")) {
        after = 5;
      } else if (rest.starts_with("<!--->")) {
        after = 6;
      } else if (const auto end = rest.find("-->", 4); end != std::string_view::npos) {
        after = end + 3;
      } else {
        return {};
      }
      at += after;
      continue;
    }
    if (rest.size() > kTag.size() && StartsWithIgnoringAsciiCase(rest, kTag) &&
        std::string_view(" \t\n\v\f\r>").find(rest[kTag.size()]) != std::string_view::npos) {
      const std::string_view tag = rest.substr(1);
      return tag.substr(0, tag.find('>'));
    }
    ++at;
  }
  return {};
}

// The value of the first lang attribute of `tag`, as written; nothing when the
// tag has none:
//   html class="no-js" lang="de-DE"
std::optional<std::string> LangAttribute(std::string_view tag) {
  RegexEngine engine;
  engine.SetPattern("(?i)\\slang\\s*=\\s*(?:\"([^\"]*)\"?|'([^']*)'?|([^\\s\"'>]*))");
  if (!engine.Exec(tag)) {
    return std::nullopt;
  }
  return engine.Group(1) + engine.Group(2) + engine.Group(3);
}

// The primary subtag of a language tag, lower case: "de" of "de-DE"; empty
// unless the tag starts with one to eight ASCII letters that no letter follows.
std::string PrimarySubtag(std::string_view tag) {
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t letters = 0;
  while (letters < tag.size() && is_letter(tag[letters])) {
    ++letters;
  }
  if (letters == 0 || letters > 8) {
    return {};
  }
  return AsciiLower(tag.substr(0, letters));
}

// `text` as it can be shown on a terminal: at most kMaxShown bytes, each that
// is no printable ASCII as "?", and "..." when cut.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMaxShown = 40;
  std::string shown(text.substr(0, kMaxShown));
  for (char& c : shown) {
    if (c < ' ' || c > '~') {
      c = '?';
    }
  }
  return text.size() > kMaxShown ? shown + "..." : shown;
}

// The page words a table has: new-PB note, first-timer note, age-grade
// words, volunteers sentence.
constexpr int kPageWordCount = 4;

// Whether `text` holds `word`, its ASCII letters in either case. Looked for
// from the end back: the volunteers sentence follows the results, near the
// end of a page.
bool HoldsIgnoringCase(std::string_view text, std::string_view word) {
  return FindLastIgnoringAsciiCase(text, word) != std::string_view::npos;
}

// How many of the page words of `table` the page holds.
int WordsFound(const LanguageTable& table, std::string_view page) {
  const auto holds = [](std::string_view text, std::string_view word) {
    return FindExactly(text, word) != std::string_view::npos;
  };
  return holds(page, table.words.new_pb_note) + holds(page, table.words.first_timer_note) +
         holds(page, table.words.age_grade_words) +
         HoldsIgnoringCase(page, table.words.volunteers_sentence);
}

// A word searched for in a page, as WordsFound searches for it: the
// volunteers sentence's ASCII letters in either case, the others as written.
struct WordSearch {
  std::string_view word;
  bool ignoring_case = false;
  bool found = false;
};

// Sets `found` on each of `words` that `page` holds, in one pass over the
// page (Wu and Manber's multi-word search). Every word is at least `shortest`
// bytes long, so a word that starts at a position fills the window of
// `shortest` bytes from there. The window's last two bytes tell how far it
// may move: no further than to where those two bytes could stand in the
// first `shortest` bytes of some word. Only where they end such a word start
// are the words that start with the window's first byte compared.
void FindWords(std::string_view page, std::vector<WordSearch>& words) {
  // The forms a byte takes in a word: both cases of an ASCII letter in a
  // word searched for in either case.
  const auto forms = [](char c, bool ignoring_case) {
    return ignoring_case && AsciiLower(c) != AsciiUpper(c)
               ? std::array<char, 2>{AsciiLower(c), AsciiUpper(c)}
               : std::array<char, 2>{c, c};
  };
  // Two bytes as an index of the shift table; pairs that share an index
  // share the shorter shift, which only costs a comparison.
  constexpr std::size_t kPairBits = 12;
  const auto pair_of = [](char first, char second) {
    return (static_cast<std::size_t>(static_cast<unsigned char>(first)) << 4 ^
            static_cast<unsigned char>(second)) &
           ((std::size_t{1} << kPairBits) - 1);
  };
  std::array<std::vector<std::size_t>, 256> starting_with;
  std::size_t shortest = std::string_view::npos;
  std::size_t left = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i].word;
    if (word.empty()) {
      continue;
    }
    ++left;
    shortest = std::min(shortest, word.size());
    for (const char first : forms(word[0], words[i].ignoring_case)) {
      auto& list = starting_with[static_cast<unsigned char>(first)];
      if (list.empty() || list.back() != i) {
        list.push_back(i);
      }
    }
  }
  if (left == 0 || page.size() < shortest) {
    return;
  }
  // With a word of one byte every position is compared.
  const std::size_t longest_shift = shortest - 1;
  std::array<std::uint8_t, std::size_t{1} << kPairBits> shift;
  shift.fill(static_cast<std::uint8_t>(std::min<std::size_t>(longest_shift, 255)));
  for (const WordSearch& search : words) {
    const std::string_view word = search.word;
    if (word.empty()) {
      continue;
    }
    for (std::size_t end = 1; end < shortest; ++end) {
      for (const char first : forms(word[end - 1], search.ignoring_case)) {
        for (const char second : forms(word[end], search.ignoring_case)) {
          std::uint8_t& entry = shift[pair_of(first, second)];
          entry = static_cast<std::uint8_t>(std::min<std::size_t>(entry, shortest - 1 - end));
        }
      }
    }
  }
  const auto compare_at = [&](std::size_t at) {
    for (const std::size_t i : starting_with[static_cast<unsigned char>(page[at])]) {
      WordSearch& search = words[i];
      if (search.found) {
        continue;
      }
      const std::string_view rest = page.substr(at);
      if (search.ignoring_case ? StartsWithIgnoringAsciiCase(rest, search.word)
                               : rest.starts_with(search.word)) {
        search.found = true;
        --left;
      }
    }
  };
  const char* const bytes = page.data();
  const std::size_t size = page.size();
  for (std::size_t end = shortest - 1; end < size && left > 0;) {
    const std::size_t step = longest_shift == 0 ? 0 : shift[pair_of(bytes[end - 1], bytes[end])];
    if (step > 0) {
      end += step;
      continue;
    }
    compare_at(end + 1 - shortest);
    ++end;
  }
}

// `claimed`, unless another table has more of its words in `page`: then the
// table with the most, the first of those with as many. Once a table holds
// all its words no other can hold more, so a page whose claim is right is
// searched for four words only. When the claim lacks one word, another table
// must hold all four to overrule it: the other tables' volunteers sentences,
// the longest words and so the quickest to look for, are looked for first,
// and only a table whose sentence the page holds is searched further. The
// words still wanted are looked for together, in one pass over the page.
const LanguageTable* TableOfWords(std::string_view page, const LanguageTable& claimed) {
  const LanguageTable* best = &claimed;
  int best_found = WordsFound(claimed, page);
  if (best_found == kPageWordCount) {
    return best;
  }
  const std::span<const LanguageTable> tables = LanguageTables();
  std::vector<bool> wanted(tables.size(), true);
  if (best_found == kPageWordCount - 1) {
    std::vector<WordSearch> sentences;
    sentences.reserve(tables.size());
    for (const auto& table : tables) {
      sentences.push_back(
          {&table == &claimed ? std::string_view() : table.words.volunteers_sentence, true});
    }
    FindWords(page, sentences);
    bool any = false;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      wanted[t] = sentences[t].found;
      any = any || wanted[t];
    }
    if (!any) {
      return best;
    }
  }
  std::vector<WordSearch> words;
  words.reserve(tables.size() * kPageWordCount);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const LanguagePageWords& table_words = tables[t].words;
    const auto word = [&](std::string_view text) { return wanted[t] ? text : std::string_view(); };
    words.push_back({word(table_words.new_pb_note)});
    words.push_back({word(table_words.first_timer_note)});
    words.push_back({word(table_words.age_grade_words)});
    words.push_back({word(table_words.volunteers_sentence), true});
  }
  FindWords(page, words);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    if (best_found == kPageWordCount) {
      break;
    }
    int found = 0;
    for (int w = 0; w < kPageWordCount; ++w) {
      found += words[t * kPageWordCount + w].found ? 1 : 0;
    }
    if (found > best_found) {
      best = &tables[t];
      best_found = found;
    }
  }
  return best;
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

PageLanguage DetectPageLanguage(std::string_view page, std::string_view home,
                                std::string* warning) {
  if (warning != nullptr) {
    warning->clear();
  }
  const std::string host = HostOf(home);
  const auto [site_table, site] = SiteOfHost(host);
  const std::optional<std::string> lang = LangAttribute(HtmlStartTag(page));
  std::string code = lang ? PrimarySubtag(*lang) : std::string();
  const bool claimed_by_lang = !code.empty();
  if (!claimed_by_lang) {
    code = site_table != nullptr ? std::string(site_table->code) : std::string(kEnglish);
  }
  // Norwegian pages may name the macrolanguage.
  if (code == "no") {
    code = "nb";
  }
  PageLanguage language = LanguageOfCode(code, home);
  const LanguageTable* table = TableOfWords(page, *language.table);
  if (table == language.table) {
    return language;
  }
  const std::string name(table->name);
  std::string claim;
  if (claimed_by_lang) {
    claim = "says lang=\"" + Shown(*lang) + "\"";
  } else if (site_table != nullptr) {
    claim = "is on " + std::string(site->host) + ", whose pages are in " +
            std::string(site_table->name) + ",";
  }
  if (warning != nullptr && !claim.empty()) {
    *warning =
        "Warning: the page " + claim + " but its words are " + name + "; read as " + name + ".";
  }
  return LanguageOfCode(table->code, home);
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
