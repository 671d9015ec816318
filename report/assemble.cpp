#include "report/assemble.h"

#include "extract/event_details.h"
#include "extract/page_language.h"
#include "extract/saved_page.h"
#include "extract/tabulate.h"
#include "extract/volunteers.h"
#include "report/classify.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

constexpr char kNoVolunteers[] = "Could not extract volunteers data.";
constexpr char kVolunteersNotAdded[] = "Error processing volunteers data.";
// What names a page given as text in the messages for a wrong file.
constexpr char kTextName[] = "page";

// The summary tables that get column lists, in this order.
constexpr const char* kColumnTables[] = {"volunteers", "pb", "first_timer", "first_parkrun",
                                         "second_parkrun"};

// Runs the stages on `page`, the text of the page's list of lines. Each stage
// reads the text as it is and builds what it needs from it, so no stage sees
// another's work and the page itself never becomes a list.
bool RunStages(const std::string& page, Context& context, std::string& language,
               std::string& message) {
  if (!ExtractEventDetails(page, context, message)) {
    return false;
  }
  language = DetectPageLanguage(page);
  const PageWords words = WordsOfLanguage(language);

  TextLines rows;
  TabulateResults(page, "\t", rows);
  if (!ClassifyResults(rows, words, context, message)) {
    return false;
  }

  TextLines volunteers;
  if (!ExtractVolunteers(page, words, volunteers)) {
    message = kNoVolunteers;
    return false;
  }
  if (!AddSummaryList(context, "volunteers", volunteers)) {
    message = kVolunteersNotAdded;
    return false;
  }

  for (const char* table : kColumnTables) {
    SplitColumns(context, table);
  }
  message.clear();
  return true;
}

// A page on which the stages found neither the event heading (so no event
// details) nor a table is no results page at all: the message says so,
// rather than what the page lacks.
void NameWrongPage(std::string_view name, std::string_view page, const Context& context,
                   std::string& message) {
  if (!context.contains("event_name") && !HasTableRow(page)) {
    message = WrongFileMessage(name, kIsNoResultsPage);
  }
}

}  // namespace

bool AssembleReportData(const std::filesystem::path& path, Context& context,
                        std::string& language, std::string& message) {
  std::string page;
  if (!ReadSavedPage(path, page, message)) {
    return false;
  }
  if (RunStages(page, context, language, message)) {
    return true;
  }
  NameWrongPage(path.string(), page, context, message);
  return false;
}

bool AssembleReportData(const std::filesystem::path& path, Context& context,
                        std::string& message) {
  std::string language;
  return AssembleReportData(path, context, language, message);
}

bool AssembleReportDataFromText(std::string_view text, Context& context, std::string& message) {
  std::string page;
  std::ostream no_warnings(nullptr);
  if (!SavedPageText(std::string(text), kTextName, page, message, no_warnings)) {
    return false;
  }
  std::string language;
  if (RunStages(page, context, language, message)) {
    return true;
  }
  NameWrongPage(kTextName, page, context, message);
  return false;
}

}  // namespace quorvel
