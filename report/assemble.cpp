#include "report/assemble.h"

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "extract/event_details.h"
#include "extract/history_page.h"
#include "extract/page_language.h"
#include "extract/saved_page.h"
#include "extract/tabulate.h"
#include "extract/volunteers.h"
#include "extract/wrong_file.h"
#include "report/classify.h"
#include "report/context.h"
#include "report/locale_forms.h"
#include "report/volunteer_tables.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

constexpr char kNoVolunteers[] = "Could not extract volunteers data.";
constexpr char kVolunteersNotAdded[] = "Error processing volunteers data.";
// What names a page given as text in the messages for a wrong file.
constexpr char kTextName[] = "page";

// The summary tables that get column lists, in this order.
constexpr const char* kColumnTables[] = {
    "volunteers", "pb", "first_timer", "first_parkrun", "second_parkrun", "visitors"};

// Stores the page's language, and the event's date as an ISO date and in
// full in the page's locale when it can be read.
void AddLanguageAndDate(Context& context, const EventDetails& details,
                        const PageLanguage& language) {
  context["language"] = language.code;
  const auto date = ReadEventDate(details.date, language.month_first);
  if (!date) {
    return;
  }
  context["date_iso"] = IsoDate(*date);
  const std::string long_date = LongDate(*date, language.locale);
  if (!long_date.empty()) {
    context["date_long"] = long_date;
  }
}

// A page on which the stages found neither the event heading (so no event
// details) nor a table is no results page at all: the message says so,
// rather than what the page lacks.
void NameWrongPage(std::string_view name, std::string_view page, const Context& context,
                   std::string& message) {
  if (const std::string what = WrongResultsPage(page, context.contains("event_name"));
      !what.empty()) {
    message = WrongFileMessage(name, what);
  }
}

// Runs the stages on `page`, the text of the page's list of lines, named
// `name` when it is no results page at all; the page's language goes to
// `found_language` when given, the warnings of its words overruling what it
// claims and of its being no latest results to `warnings`. Each stage reads
// the text as it is and builds what it needs from it, so no stage sees
// another's work and the page itself never becomes a list.
//
// Everything read from the page is read before `let_go` is called, and the
// page is not read after: the forms of the page's locale (the long date,
// placings, plural categories) are made from what was read, so that the
// locale data they load never takes memory beside the page's.
bool RunStages(std::string_view name, std::string_view page, const std::function<void()>& let_go,
               Context& context, PageLanguage* found_language, std::ostream& warnings,
               std::string& message) {
  EventDetails details;
  const bool found = ExtractEventDetails(page, details, message);
  AddEventDetails(context, details);
  if (!found) {
    NameWrongPage(name, page, context, message);
    return false;
  }
  std::string warning;
  const PageLanguage language = DetectPageLanguage(page, details.link.home, &warning);
  if (!warning.empty()) {
    warnings << warning << std::endl;
  }
  if (const std::string history = HistoryPageWarning(page, details.event_number);
      !history.empty()) {
    warnings << history << std::endl;
  }
  if (found_language != nullptr) {
    *found_language = language;
  }
  TextLines rows;
  TabulateResults(page, "\t", rows);
  TextLines volunteers;
  std::vector<VolunteerRow> volunteer_rows;
  const bool volunteers_found =
      ExtractVolunteers(page, language.words, volunteers, &volunteer_rows);
  let_go();

  AddLanguageAndDate(context, details, language);
  {
    // The rows go once classified: what is built after them takes their
    // memory rather than memory never touched (a page fault for each 4 KiB).
    const TextLines classified = std::move(rows);
    if (!ClassifyResults(classified, details, language, context, message)) {
      return false;
    }
  }
  if (!volunteers_found) {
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
  AddVolunteerTables(context, volunteer_rows, language.words);
  AddPluralCategories(context, language.locale);
  message.clear();
  return true;
}

}  // namespace

bool AssembleReportData(const std::filesystem::path& path, Context& context, std::string& message,
                        std::ostream& warnings, PageLanguage* language) {
  SavedPage page;
  const auto let_go = [&page] { page = SavedPage(); };
  return ReadSavedPage(path, page, message, warnings) &&
         RunStages(path.string(), page.Text(), let_go, context, language, warnings, message);
}

bool AssembleReportDataFromBytes(std::string bytes, std::string_view name, Context& context,
                                 std::string& message, std::ostream& warnings,
                                 PageLanguage* language) {
  std::string page;
  const auto let_go = [&page] { std::string().swap(page); };
  return SavedPageText(std::move(bytes), name, page, message, warnings) &&
         RunStages(name, page, let_go, context, language, warnings, message);
}

bool AssembleReportDataFromText(std::string_view text, Context& context, std::string& message,
                                PageLanguage* language) {
  std::string page;
  std::ostream no_warnings(nullptr);
  const auto let_go = [&page] { std::string().swap(page); };
  return SavedPageText(std::string(text), kTextName, page, message, no_warnings) &&
         RunStages(kTextName, page, let_go, context, language, no_warnings, message);
}

}  // namespace quorvel
