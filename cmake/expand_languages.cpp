// Expands the language tables of resources/languages/ at build time into the
// resources the program embeds:
//   REPORT-TEMPLATE.html, REPORT-TEMPLATE-DE.html, ...  the built-in report of
//       each language: the skeleton with every [[key]] filled from the table
//   PAGE-LANGUAGES.txt  one line per language, fields separated by "|": code,
//       sites (host=COUNTRY, separated by spaces), the countries whose sites
//       write dates month first, the kind of ordinals, and the results pages'
//       new-PB note, first-timer note, age-grade words and volunteers sentence
//
// usage: quorvel_expand_languages SKELETON OUTPUT_FOLDER TABLE...
//
// A table holds "key: text" lines (blank lines and lines starting with "#"
// aside); its file is named after its language code (de.txt). The skeleton
// may start with lines "[[name]] = text" that define texts every phrase and
// the skeleton can use as [[name]]. Every [[key]] of the skeleton must be a
// phrase of each table, and every phrase of a table must fill one; any fault
// ends the build with a message naming the file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/strings.h"

namespace {

namespace fs = std::filesystem;

// The keys of a table that describe the language rather than fill the report.
const std::vector<std::string> kLanguageKeys = {
    "language",         "sites",          "month_first",     "ordinals", "page_new_pb",
    "page_first_timer", "page_age_grade", "page_volunteers",
};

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

using Table = std::map<std::string, std::string>;

Table ReadTable(const fs::path& path) {
  Table table;
  int number = 0;
  for (const auto& line : ReadLines(path)) {
    ++number;
    const std::string where = path.string() + ":" + std::to_string(number);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto colon = line.find(':');
    const std::string key = line.substr(0, colon);
    if (colon == std::string::npos || !IsKey(key)) {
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
  }
  for (const auto& key : kLanguageKeys) {
    if (!table.contains(key)) {
      Fail(path.string(), "has no \"" + key + "\"");
    }
    if (table[key].find('|') != std::string::npos) {
      Fail(path.string(), "\"" + key + "\" holds a \"|\"");
    }
  }
  if (table["language"] != path.stem().string()) {
    Fail(path.string(), "is named after another language than \"" + table["language"] + "\"");
  }
  if (table["ordinals"] != "icu" && table["ordinals"] != "number") {
    Fail(path.string(), "\"ordinals\" must be \"icu\" or \"number\"");
  }
  return table;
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
    if (!IsKey(key)) {
      Fail(where, "\"[[\" opens no [[key]]");
    }
    out += text.substr(at, open - at) + lookup(key);
    used.insert(key);
    at = close + 2;
  }
}

std::string Expand(const Skeleton& skeleton, const Table& table, const fs::path& table_path) {
  std::set<std::string> used;
  std::set<std::string> defined_used;
  const auto definition = [&](const std::string& key) {
    const auto found = skeleton.definitions.find(key);
    if (found == skeleton.definitions.end()) {
      Fail(table_path.string(),
           "a phrase uses [[" + key + "]], which the skeleton does not define");
    }
    return found->second;
  };
  const auto phrase = [&](const std::string& key) {
    if (skeleton.definitions.contains(key)) {
      return skeleton.definitions.at(key);
    }
    const auto found = table.find(key);
    if (found == table.end()) {
      Fail(table_path.string(), "has no phrase \"" + key + "\"");
    }
    return Fill(found->second, table_path.string() + " (" + key + ")", definition, defined_used);
  };
  const std::string report = Fill(skeleton.text, "the skeleton", phrase, used);
  for (const auto& [key, text] : table) {
    const bool describes_language =
        std::find(kLanguageKeys.begin(), kLanguageKeys.end(), key) != kLanguageKeys.end();
    if (!describes_language && !used.contains(key)) {
      Fail(table_path.string(), "\"" + key + "\" fills no [[key]] of the skeleton");
    }
  }
  return report;
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    Fail(path.string(), "cannot be written");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " SKELETON OUTPUT_FOLDER TABLE...\n";
    return 2;
  }
  const Skeleton skeleton = ReadSkeleton(argv[1]);
  const fs::path output = argv[2];
  fs::create_directories(output);
  std::string page_languages;
  bool english = false;
  for (int i = 3; i < argc; ++i) {
    const fs::path path = argv[i];
    Table table = ReadTable(path);
    const std::string& code = table["language"];
    english = english || code == "en";
    const std::string name = code == "en"
                                 ? "REPORT-TEMPLATE.html"
                                 : "REPORT-TEMPLATE-" + quorvel::AsciiUpper(code) + ".html";
    Write(output / name, Expand(skeleton, table, path));
    page_languages += code + "|" + table["sites"] + "|" + table["month_first"] + "|" +
                      table["ordinals"] + "|" + table["page_new_pb"] + "|" +
                      table["page_first_timer"] + "|" + table["page_age_grade"] + "|" +
                      table["page_volunteers"] + "\n";
  }
  if (!english) {
    Fail(output.string(), "no English table (en.txt) was given");
  }
  Write(output / "PAGE-LANGUAGES.txt", page_languages);
  return 0;
}
