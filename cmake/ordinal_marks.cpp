// Writes, at build time on the host, the ordinal marks that ICU puts after
// numbers in each language of resources/languages/ whose placings carry a
// mark ("ordinals: icu"), one per ordinal plural category: the table
// kOrdinalMarks (report/locale_platform.h) for a platform that knows the
// categories (Intl.PluralRules) but formats no ordinals.
//
// usage: quorvel_ordinal_marks SOURCE TABLE...
//
// Every number from 0 to kLast is formatted in the language with the country
// of every site of every table (a page's locale is its language and its
// site's country) and with none. The build stops when a category gets two
// marks, or a mark is written in front of the number: the table could not
// give ICU's ordinals then.
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/plurrule.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLast = 1000;

struct Table {
  std::string file;
  std::string language;
  std::vector<std::string> countries;  // of its sites
  bool marks = false;                  // "ordinals: icu"
};

[[noreturn]] void Fail(const std::string& file, const std::string& why) {
  std::cerr << file << ": " << why << '\n';
  std::exit(1);
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The language, the sites' countries and the placing form of a table.
Table ReadTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Fail(path, "cannot be read");
  }
  Table table{.file = path};
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) {
      continue;
    }
    const std::string key = line.substr(0, colon);
    std::istringstream words(line.substr(colon + 1));
    std::string word;
    if (key == "language") {
      words >> table.language;
    } else if (key == "ordinals") {
      words >> word;
      table.marks = word == "icu";
    } else if (key == "sites") {
      while (words >> word) {
        table.countries.push_back(word.substr(word.find('=') + 1));
      }
    }
  }
  if (table.language.empty()) {
    Fail(path, "names no language");
  }
  return table;
}

// Adds the marks of `tag`'s ordinals to `marks` (category to mark).
void AddMarks(const Table& table, const std::string& tag,
              std::map<std::string, std::string>& marks) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  icu::RuleBasedNumberFormat ordinal(icu::URBNF_ORDINAL, locale, status);
  std::unique_ptr<icu::NumberFormat> plain(icu::NumberFormat::createInstance(locale, status));
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(locale, UPLURAL_TYPE_ORDINAL, status));
  if (U_FAILURE(status) || !plain || !rules) {
    Fail(table.file, "ICU cannot format ordinals in " + tag);
  }
  for (int n = 0; n <= kLast; ++n) {
    icu::UnicodeString ordinal_text;
    icu::UnicodeString plain_text;
    ordinal.format(static_cast<int32_t>(n), ordinal_text);
    plain->format(static_cast<int32_t>(n), plain_text);
    const std::string category = Utf8(rules->select(static_cast<int32_t>(n)));
    if (!ordinal_text.startsWith(plain_text)) {
      Fail(table.file, "ICU writes the ordinal of " + std::to_string(n) + " in " + tag + " as \"" +
                           Utf8(ordinal_text) + "\", not after the number");
    }
    const std::string mark = Utf8(ordinal_text.tempSubString(plain_text.length()));
    const auto [known, added] = marks.emplace(category, mark);
    if (!added && known->second != mark) {
      Fail(table.file, "the ordinal category \"" + category + "\" has two marks in " + tag +
                           ": \"" + known->second + "\" and \"" + mark + "\" (at " +
                           std::to_string(n) + ")");
    }
  }
}

// `text` as a C++ string literal; the unit is UTF-8, as the text is.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " SOURCE TABLE...\n";
    return 2;
  }
  std::vector<Table> tables;
  std::set<std::string> countries;
  for (int i = 2; i < argc; ++i) {
    tables.push_back(ReadTable(argv[i]));
    countries.insert(tables.back().countries.begin(), tables.back().countries.end());
  }
  std::string entries;
  for (const auto& table : tables) {
    if (!table.marks) {
      continue;
    }
    std::map<std::string, std::string> marks;
    AddMarks(table, table.language, marks);
    for (const auto& country : countries) {
      AddMarks(table, table.language + "-" + country, marks);
    }
    for (const auto& [category, mark] : marks) {
      entries += "    {" + Literal(table.language) + ", " + Literal(category) + ", " +
                 Literal(mark) + "},\n";
    }
  }
  std::ofstream out(argv[1]);
  out << "// Generated from resources/languages/ by cmake/ordinal_marks.cpp; do not edit.\n"
         "#include \"report/locale_platform.h\"\n\n"
         "namespace quorvel::locale_platform {\n\n"
         "const OrdinalMark kOrdinalMarks[] = {\n"
      << entries
      << "    {nullptr, nullptr, nullptr},\n"
         "};\n\n"
         "}  // namespace quorvel::locale_platform\n";
  if (!out.flush()) {
    Fail(argv[1], "cannot be written");
  }
  return 0;
}
