// Expands the language tables of resources/languages/ at build time into
//   SOURCE  a C++ unit that defines LanguageTables() (extract/page_language.h):
//       per language its code, name, sites, date order, placing form, the
//       words of its results pages, its phrases and its built-in report (the
//       skeleton with every [[key]] filled from the table)
//   HELP    the templates help with its [[languages]] replaced by the names of
//       the languages, English first, and its paragraph wrapped again
//
// usage: quorvel_expand_languages SKELETON HELP_IN SOURCE HELP TABLE...
//
// A table holds "key: text" lines (blank lines and lines starting with "#"
// aside); its file is named after its language code (de.txt). The skeleton
// may start with lines "[[name]] = text" that define texts every phrase and
// the skeleton can use as [[name]]. A [[key]] of the skeleton that a table
// has no phrase for takes the English table's phrase, so the English table
// must fill every one; every phrase of a table must fill one (a key that
// fills none is misspelt). Any fault ends the build with a message naming the
// file.
//
// A counted phrase, [[key:path]] in the skeleton, has one form per plural
// category in a table ("key.one: ...", "key.other: ..."; the categories
// its language's rules use, "other" always among them). It becomes one
// Mustache section per form on the context's booleans path.CATEGORY? (e.g.
// pb.plural.one?), the "other" form shown when none of the others is: a
// category the table has no form for reads as "other". A table without any
// form of the key takes the English forms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "util/strings.h"

namespace {

namespace fs = std::filesystem;

// The keys of a table that describe the language rather than fill the report.
const std::vector<std::string> kLanguageKeys = {
    "language",         "name",           "sites",
    "month_first",      "ordinals",       "page_new_pb",
    "page_first_timer", "page_age_grade", "page_volunteers",
};

// Keys that describe the language and may be missing (read as empty).
const std::vector<std::string> kOptionalLanguageKeys = {"page_report_writer"};

// The plural categories of a counted phrase's forms, in the order their
// sections are written; "other" last, shown when none of the others is.
const std::vector<std::string> kCategories = {"zero", "one", "two", "few", "many", "other"};
constexpr char kOtherCategory[] = "other";

// The code of the table whose phrases stand in for those another lacks.
constexpr char kEnglish[] = "en";

// What the help's [[languages]] becomes, and the width its paragraph is
// wrapped to.
constexpr char kLanguagesKey[] = "[[languages]]";
constexpr std::size_t kHelpWidth = 72;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << '\n';
  std::exit(1);
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(path.string(), "cannot be read");
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

bool IsKey(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
}

// A table's key: a key, or a counted phrase's form "key.CATEGORY".
bool IsTableKey(const std::string& text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) {
    return IsKey(text);
  }
  return IsKey(text.substr(0, dot)) && std::find(kCategories.begin(), kCategories.end(),
                                                 text.substr(dot + 1)) != kCategories.end();
}

// What the skeleton's [[...]] may hold: a key, or "key:path" for a counted
// phrase, the path a dotted context name.
bool IsPlaceholder(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) {
    return IsKey(text);
  }
  const std::string path = text.substr(colon + 1);
  return IsKey(text.substr(0, colon)) && !path.empty() &&
         path.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.?") == std::string::npos;
}

using Table = std::map<std::string, std::string>;

// A table's phrases in the order the table gives them.
struct LanguageFile {
  fs::path path;
  Table table;
  std::vector<std::string> phrase_keys;
};

bool DescribesLanguage(const std::string& key) {
  return std::find(kLanguageKeys.begin(), kLanguageKeys.end(), key) != kLanguageKeys.end() ||
         std::find(kOptionalLanguageKeys.begin(), kOptionalLanguageKeys.end(), key) !=
             kOptionalLanguageKeys.end();
}

LanguageFile ReadTable(const fs::path& path) {
  LanguageFile file{path, {}, {}};
  Table& table = file.table;
  int number = 0;
  for (const auto& line : ReadLines(path)) {
    ++number;
    const std::string where = path.string() + ":" + std::to_string(number);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto colon = line.find(':');
    const std::string key = line.substr(0, colon);
    if (colon == std::string::npos || !IsTableKey(key)) {
      Fail(where, "not a line \"key: text\"");
    }
    std::string text = line.substr(colon + 1);
    if (!text.empty()) {
      if (text.front() != ' ' || text.size() == 1) {
        Fail(where, "the text must follow \": \"");
      }
      text.erase(0, 1);
    }
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      Fail(where, "the text ends in a space");
    }
    if (!table.emplace(key, text).second) {
      Fail(where, "\"" + key + "\" is given twice");
    }
    if (!DescribesLanguage(key)) {
      file.phrase_keys.push_back(key);
    }
  }
  for (const auto& key : kLanguageKeys) {
    if (!table.contains(key)) {
      Fail(path.string(), "has no \"" + key + "\"");
    }
  }
  for (const auto& key : kOptionalLanguageKeys) {
    table.emplace(key, "");
  }
  if (table["language"] != path.stem().string()) {
    Fail(path.string(), "is named after another language than \"" + table["language"] + "\"");
  }
  if (table["ordinals"] != "icu" && table["ordinals"] != "number") {
    Fail(path.string(), "\"ordinals\" must be \"icu\" or \"number\"");
  }
  if (table["name"].empty()) {
    Fail(path.string(), "\"name\" is empty");
  }
  return file;
}

struct Skeleton {
  Table definitions;
  std::string text;
};

Skeleton ReadSkeleton(const fs::path& path) {
  Skeleton skeleton;
  bool in_definitions = true;
  for (const auto& line : ReadLines(path)) {
    const auto equals = line.find("]] = ");
    if (in_definitions && line.starts_with("[[") && equals != std::string::npos &&
        IsKey(line.substr(2, equals - 2))) {
      skeleton.definitions[line.substr(2, equals - 2)] = line.substr(equals + 5);
      continue;
    }
    in_definitions = false;
    skeleton.text += line + '\n';
  }
  return skeleton;
}

// `text` with every [[key]] replaced by `lookup(key)`; the keys met go to `used`.
template <typename Lookup>
std::string Fill(const std::string& text, const std::string& where, Lookup lookup,
                 std::set<std::string>& used) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const auto open = text.find("[[", at);
    if (open == std::string::npos) {
      return out + text.substr(at);
    }
    const auto close = text.find("]]", open);
    const std::string key =
        close == std::string::npos ? std::string() : text.substr(open + 2, close - open - 2);
    if (!IsPlaceholder(key)) {
      Fail(where, "\"[[\" opens no [[key]]");
    }
    out += text.substr(at, open - at) + lookup(key);
    used.insert(key);
    at = close + 2;
  }
}

// The report of `file`: the skeleton filled with its phrases, and with
// `english`'s where it has none (English itself must have them all).
std::string Expand(const Skeleton& skeleton, const LanguageFile& file,
                   const LanguageFile& english) {
  std::set<std::string> used;
  std::set<std::string> defined_used;
  const auto definition = [&](const std::string& key) {
    const auto found = skeleton.definitions.find(key);
    if (found == skeleton.definitions.end()) {
      Fail(file.path.string(), "a phrase uses [[" + key + "]], which the skeleton does not define");
    }
    return found->second;
  };
  const auto plain = [&](const std::string& key) {
    if (skeleton.definitions.contains(key)) {
      return skeleton.definitions.at(key);
    }
    const LanguageFile* source = &file;
    if (!file.table.contains(key) || DescribesLanguage(key)) {
      source = &english;
    }
    const auto found = source->table.find(key);
    if (found == source->table.end() || DescribesLanguage(key)) {
      Fail(source->path.string(), "has no phrase \"" + key + "\"");
    }
    return Fill(found->second, source->path.string() + " (" + key + ")", definition, defined_used);
  };
  // The forms of the counted phrase `key` that `source` gives, by category.
  const auto forms_of = [](const LanguageFile& source, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> forms;
    for (const auto& category : kCategories) {
      const auto found = source.table.find(key + "." + category);
      if (found != source.table.end()) {
        forms.emplace_back(category, found->second);
      }
    }
    return forms;
  };
  const auto counted = [&](const std::string& key, const std::string& path) {
    const LanguageFile* source = &file;
    auto forms = forms_of(file, key);
    if (forms.empty()) {
      source = &english;
      forms = forms_of(english, key);
    }
    if (forms.empty() || forms.back().first != kOtherCategory) {
      Fail(source->path.string(), "has no phrase \"" + key + "." + kOtherCategory + "\"");
    }
    std::string out;
    std::string open_others;
    std::string close_others;
    for (const auto& [category, text] : forms) {
      const std::string where = source->path.string() + " (" + key + "." + category + ")";
      const std::string filled = Fill(text, where, definition, defined_used);
      used.insert(key + "." + category);
      if (category == kOtherCategory) {
        out += open_others + filled + close_others;
        continue;
      }
      const std::string name = path + "." + category + "?";
      out += "{{#" + name + "}}" + filled + "{{/" + name + "}}";
      open_others += "{{^" + name + "}}";
      close_others = "{{/" + name + "}}" + close_others;
    }
    return out;
  };
  const auto phrase = [&](const std::string& placeholder) {
    const auto colon = placeholder.find(':');
    if (colon == std::string::npos) {
      return plain(placeholder);
    }
    return counted(placeholder.substr(0, colon), placeholder.substr(colon + 1));
  };
  const std::string report = Fill(skeleton.text, "the skeleton", phrase, used);
  for (const auto& key : file.phrase_keys) {
    if (!used.contains(key)) {
      Fail(file.path.string(), "\"" + key + "\" fills no [[key]] of the skeleton");
    }
  }
  return report;
}

// `text` as the body of a C++ string literal: quotes, backslashes and control
// characters escaped (octal escapes end after three digits, so no following
// character joins them); other bytes, UTF-8 included, as they are.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Literal(std::string_view text) { return "\"" + Escaped(text) + "\""; }

// `text` as adjacent string literals, one a line, each line ending in "\n".
std::string LineLiterals(const std::string& text, const std::string& indent) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = std::min(text.find('\n', at), text.size() - 1) + 1;
    out += (at == 0 ? "" : "\n" + indent) + Literal(std::string_view(text).substr(at, end - at));
    at = end;
  }
  return out.empty() ? "\"\"" : out;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// The definitions of one language's data, and its entry of the table array.
std::string LanguageSource(const LanguageFile& file, const std::string& report,
                           std::string& entries) {
  const Table& table = file.table;
  const std::string suffix = quorvel::AsciiUpper(table.at("language"));
  std::string out;
  std::string sites;
  for (const auto& site : Words(table.at("sites"))) {
    const auto equals = site.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == site.size()) {
      Fail(file.path.string(), "a site \"" + site + "\" is not host=COUNTRY");
    }
    sites += "    {.host = " + Literal(site.substr(0, equals)) +
             ", .country = " + Literal(site.substr(equals + 1)) + "},\n";
  }
  if (!sites.empty()) {
    out += "constexpr LanguageSite kSites" + suffix + "[] = {\n" + sites + "};\n";
  }
  std::string month_first;
  for (const auto& country : Words(table.at("month_first"))) {
    month_first += Literal(country) + ", ";
  }
  if (!month_first.empty()) {
    month_first.resize(month_first.size() - 2);
    out += "constexpr std::string_view kMonthFirst" + suffix + "[] = {" + month_first + "};\n";
  }
  if (!file.phrase_keys.empty()) {
    out += "constexpr LanguagePhrase kPhrases" + suffix + "[] = {\n";
    for (const auto& key : file.phrase_keys) {
      out += "    {.key = " + Literal(key) + ", .text = " + Literal(table.at(key)) + "},\n";
    }
    out += "};\n";
  }
  out += "constexpr std::string_view kReport" + suffix + " =\n    " + LineLiterals(report, "    ") +
         ";\n\n";

  entries += "    {\n";
  entries += "        .code = " + Literal(table.at("language")) + ",\n";
  entries += "        .name = " + Literal(table.at("name")) + ",\n";
  entries += "        .sites = " + (sites.empty() ? "{}" : "kSites" + suffix) + ",\n";
  entries +=
      "        .month_first = " + (month_first.empty() ? "{}" : "kMonthFirst" + suffix) + ",\n";
  entries += std::string("        .placing = PlacingForm::") +
             (table.at("ordinals") == "number" ? "kBareNumber" : "kOrdinalMark") + ",\n";
  entries +=
      "        .words = {.new_pb_note = " + Literal(table.at("page_new_pb")) +
      ",\n                  .first_timer_note = " + Literal(table.at("page_first_timer")) +
      ",\n                  .age_grade_words = " + Literal(table.at("page_age_grade")) +
      ",\n                  .volunteers_sentence = " + Literal(table.at("page_volunteers")) +
      ",\n                  .report_writer_role = " + Literal(table.at("page_report_writer")) +
      "},\n";
  entries +=
      "        .phrases = " + (file.phrase_keys.empty() ? "{}" : "kPhrases" + suffix) + ",\n";
  entries += "        .report_template = kReport" + suffix + ",\n";
  entries += "    },\n";
  return out;
}

// "English, Danish, ... and Swedish": English first, the others by name.
std::string LanguageNames(const std::vector<LanguageFile>& files) {
  std::vector<std::string> names;
  for (const auto& file : files) {
    if (file.table.at("language") != kEnglish) {
      names.push_back(file.table.at("name"));
    }
  }
  std::sort(names.begin(), names.end());
  for (const auto& file : files) {
    if (file.table.at("language") == kEnglish) {
      names.insert(names.begin(), file.table.at("name"));
    }
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

// The help text `lines` with the paragraph that holds [[languages]] filled
// with `names` and wrapped again to kHelpWidth.
std::string Help(const fs::path& path, const std::string& names) {
  const std::vector<std::string> lines = ReadLines(path);
  std::string out;
  bool filled = false;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t end = i;
    std::string paragraph;
    while (end < lines.size() && !lines[end].empty()) {
      paragraph += (end == i ? "" : " ") + lines[end];
      ++end;
    }
    const auto at = paragraph.find(kLanguagesKey);
    if (at == std::string::npos) {
      const std::size_t stop = std::max(end, i + 1);
      for (; i < stop; ++i) {
        out += lines[i] + '\n';
      }
      continue;
    }
    paragraph.replace(at, std::string(kLanguagesKey).size(), names);
    std::string line;
    for (const auto& word : Words(paragraph)) {
      if (!line.empty() && line.size() + 1 + word.size() > kHelpWidth) {
        out += line + '\n';
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    out += line + '\n';
    filled = true;
    i = end;
  }
  if (!filled) {
    Fail(path.string(), std::string("holds no ") + kLanguagesKey);
  }
  return out;
}

void Write(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    Fail(path.string(), "cannot be written");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: " << argv[0] << " SKELETON HELP_IN SOURCE HELP TABLE...\n";
    return 2;
  }
  const Skeleton skeleton = ReadSkeleton(argv[1]);
  std::vector<LanguageFile> files;
  const LanguageFile* english = nullptr;
  for (int i = 5; i < argc; ++i) {
    files.push_back(ReadTable(argv[i]));
  }
  for (const auto& file : files) {
    if (file.table.at("language") == kEnglish) {
      english = &file;
    }
  }
  if (english == nullptr) {
    Fail(argv[3], "no English table (en.txt) was given");
  }
  std::string definitions;
  std::string entries;
  for (const auto& file : files) {
    definitions += LanguageSource(file, Expand(skeleton, file, *english), entries);
  }
  Write(argv[3],
        "// Generated from resources/languages/ by cmake/expand_languages.cpp; do not edit.\n"
        "#include \"extract/page_language.h\"\n\n"
        "namespace quorvel {\n"
        "namespace {\n\n" +
            definitions + "constexpr LanguageTable kTables[] = {\n" + entries +
            "};\n\n"
            "}  // namespace\n\n"
            "std::span<const LanguageTable> LanguageTables() { return kTables; }\n\n"
            "}  // namespace quorvel\n");
  Write(argv[4], Help(argv[2], LanguageNames(files)));
  return 0;
}
