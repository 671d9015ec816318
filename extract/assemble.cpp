#include "extract/assemble.h"

#include "extract/event_details.h"
#include "extract/tabulate.h"
#include "extract/volunteers.h"
#include "report/classify.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

constexpr char kNoVolunteers[] = "Could not extract volunteers data.";
constexpr char kVolunteersNotAdded[] = "Error processing volunteers data.";

// The summary tables that get column lists, in this order.
constexpr const char* kColumnTables[] = {"volunteers", "pb", "first_timer", "first_parkrun",
                                         "second_parkrun"};

// Runs the stages on `page`, each on its own copy.
bool RunStages(const TextLines& page, Context& context, std::string& message) {
  const std::string page_text = LinesText(page);

  TextLines details;
  SetLinesFromText(details, page_text);
  if (!ExtractEventDetails(details, context, message)) {
    return false;
  }

  TextLines rows;
  SetLinesFromText(rows, page_text);
  TabulateResults(rows, "\t");
  if (!ClassifyResults(rows, context, message)) {
    return false;
  }

  TextLines volunteers;
  SetLinesFromText(volunteers, page_text);
  if (!ExtractVolunteers(volunteers)) {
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

}  // namespace

bool AssembleReportData(const std::filesystem::path& path, Context& context,
                        std::string& message) {
  TextLines page;
  if (!ReadTextFile(path, page, message)) {
    return false;
  }
  return RunStages(page, context, message);
}

bool AssembleReportDataFromText(std::string_view text, Context& context, std::string& message) {
  TextLines page;
  SetLinesFromText(page, DecodeText(text));
  return RunStages(page, context, message);
}

}  // namespace quorvel
