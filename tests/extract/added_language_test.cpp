// A twelfth language table, expanded beside the shipped ones and linked into
// this program in their place: what adding a language takes, and what it
// gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "extract/page_language.h"
#include "report/locale_forms.h"

namespace quorvel {
namespace {

// The bytes come back as stored, with no line-end translation. A file that can't be opened gives
// an empty string rather than an error, so a caller needs at least one check that some text is
// present.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The expected number is counted from the resource directory and not written down, so shipping
// another language needs no change here. Files without the .txt extension add 0.
TEST(AddedLanguage, IsOneTableMore) {
  std::size_t shipped = 0;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(QUORVEL_SOURCE_DIR) / "resources/languages")) {
    shipped += entry.path().extension() == ".txt" ? 1 : 0;
  }
  EXPECT_EQ(LanguageTables().size(), shipped + 1);
}

TEST(AddedLanguage, ReadsItsPagesByTheirLanguageOrSite) {
  const struct {
    const char* name;
    const char* page;
    const char* home;
    const char* locale;
    bool month_first;
  } cases[] = {
      {"the page's language", "<html lang=\"xx\">", "", "xx-XX", true},
      {"the site", "<html>", "https://www.parkrun.example/riverside/", "xx-XX", true},
  };
  for (const auto& c : cases) {
    const PageLanguage language = DetectPageLanguage(c.page, c.home);
    // Ends the test on null, because the checks below follow the pointer.
    ASSERT_NE(language.table, nullptr) << c.name;
    EXPECT_EQ(language.table->code, "xx") << c.name;
    EXPECT_EQ(language.table->name, "Examplish") << c.name;
    EXPECT_EQ(language.words.new_pb_note, "Xew PB") << c.name;
    EXPECT_EQ(language.words.volunteers_sentence, "xolunteers who made this event happen:")
        << c.name;
    EXPECT_EQ(language.locale, c.locale) << c.name;
    EXPECT_EQ(language.month_first, c.month_first) << c.name;
    // This table's placings are bare numbers: "17" comes back with no ending.
    EXPECT_EQ(PlacingOrdinal("17", language), "17") << c.name;
  }
  // The shipped languages are still there.
  EXPECT_EQ(LanguageOfCode("de").table->code, "de");
}

// Its own phrases, and the English ones where it has none.
TEST(AddedLanguage, ItsReportTakesTheEnglishPhrasesItLacks) {
  // The reference is to the table the pointer leads to, not into the temporary PageLanguage, so it
  // outlives this statement.
  const LanguageTable& added = *LanguageOfCode("xx").table;
  ASSERT_EQ(added.phrases.size(), 3u);
  EXPECT_EQ(added.phrases[1].key, "details_heading");
  const std::string_view report = added.report_template;
  // The three texts starting with an x-word are the table's own; the two after them are English
  // ones filled in for it. The "{{" tags stay in the template, while a "[[" left over would mean a
  // key without a phrase.
  EXPECT_TRUE(Holds(report, "{{{event_name}}} - xvent {{{event_number}}}: "));
  EXPECT_TRUE(Holds(report, ">Xvent details</h2>"));
  EXPECT_TRUE(Holds(report, ">Xersonal best times</h2>"));
  EXPECT_TRUE(Holds(report, "<b>Event report: {{#report_writer.list}}"));
  EXPECT_TRUE(Holds(report, "{{^report_writer.ready?}}[INSERT NAME HERE]"));
  EXPECT_FALSE(Holds(report, "[["));
}

TEST(AddedLanguage, TheTemplatesHelpNamesIt) {
  const std::string help = ReadFile(QUORVEL_ADDED_HELP);
  // An unreadable help file would be empty and pass the last check below, but it fails this one.
  EXPECT_TRUE(Holds(help, "(e.g. parkrun.com.de): English,")) << help;
  EXPECT_TRUE(Holds(help, "Examplish")) << help;
  EXPECT_FALSE(Holds(help, "[[languages]]"));
}

}  // namespace
}  // namespace quorvel
