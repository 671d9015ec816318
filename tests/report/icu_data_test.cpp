#include "report/icu_data.h"

#include <gtest/gtest.h>
#include <unicode/udata.h>

#include <fstream>
#include <string>

#include "extract/page_language.h"
#include "test_support.h"

namespace quorvel {
namespace {

// Whether ICU reads the item `name` of type `type` ("res") in the tree
// `tree` ("" for the locales' own, "curr", "rbnf") from the built-in part;
// `found` tells whether ICU has the item at all.
bool ReadFromBuiltInPart(const std::string& tree, const std::string& type, const std::string& name,
                         bool& found) {
  // ICU's own name for a tree of its data, as it opens the currencies'
  // (U_ICUDATA_CURR); no name for the locales' own tree.
  const std::string package = U_ICUDATA_NAME U_TREE_SEPARATOR_STRING + tree;
  UErrorCode status = U_ZERO_ERROR;
  UDataMemory* data =
      udata_open(tree.empty() ? nullptr : package.c_str(), type.c_str(), name.c_str(), &status);
  found = U_SUCCESS(status);
  if (!found) {
    return false;
  }
  const auto* at = static_cast<const char*>(udata_getMemory(data));
  const std::string_view part = BuiltInIcuData();
  const bool inside = at >= part.data() && at < part.data() + part.size();
  udata_close(data);
  return inside;
}

class BuiltInIcuDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BuiltInIcuData().empty()) {
      if (::quorvel::testing::SharedDataRequired()) {
        FAIL() << "built without the part of ICU's data (CI is set: libicudata.a and icupkg "
                  "must be installed)";
      }
      GTEST_SKIP() << "built without the part of ICU's data (no libicudata.a or icupkg)";
    }
    UseBuiltInIcuData();
  }
};

// Every item the list names comes from the part, not from ICU's whole data:
// a package under another name, or an item left out, would be read from the
// whole data and the part would save nothing.
TEST_F(BuiltInIcuDataTest, EveryListedItemIsReadFromThePart) {
  std::ifstream list(::quorvel::testing::SourceDir() / "cmake/icu-data-items.txt");
  ASSERT_TRUE(list);
  int items = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::size_t slash = line.rfind('/');
    const std::size_t dot = line.rfind('.');
    ASSERT_NE(dot, std::string::npos) << line;
    const std::string tree = slash == std::string::npos ? "" : line.substr(0, slash);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    bool found = false;
    EXPECT_TRUE(
        ReadFromBuiltInPart(tree, line.substr(dot + 1), line.substr(start, dot - start), found))
        << line << (found ? " is read from ICU's whole data" : " is not in ICU's data");
    ++items;
  }
  EXPECT_GT(items, 0);
}

// What the part lacks is still read, from ICU's whole data behind it, also
// where ICU's code is linked into the program and the part stands in for its
// linked-in data: Zulu is no language of the tables.
TEST_F(BuiltInIcuDataTest, AnItemThePartLacksIsReadFromTheWholeData) {
  bool found = false;
  EXPECT_FALSE(ReadFromBuiltInPart("", "res", "zu", found));
  EXPECT_TRUE(found) << "zu.res is not read from ICU's whole data";
}

// Whatever ICU holds for a language table's locales (the language, and the
// language with each site's country) in the trees the report reads lies in
// the part: a language or site added to the tables adds its items to the
// list. Placings that stay bare numbers read no ordinal rules.
TEST_F(BuiltInIcuDataTest, HoldsEveryItemOfTheTablesLocales) {
  for (const LanguageTable& table : LanguageTables()) {
    std::vector<std::string> names = {std::string(table.code)};
    for (const LanguageSite& site : table.sites) {
      names.push_back(std::string(table.code) + "_" + std::string(site.country));
    }
    for (const std::string tree : {"", "curr", "rbnf"}) {
      if (tree == "rbnf" && table.placing == PlacingForm::kBareNumber) {
        continue;
      }
      for (const std::string& name : names) {
        bool found = false;
        const bool inside = ReadFromBuiltInPart(tree, "res", name, found);
        EXPECT_TRUE(!found || inside) << tree << (tree.empty() ? "" : "/") << name
                                      << ".res is missing from cmake/icu-data-items.txt";
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
