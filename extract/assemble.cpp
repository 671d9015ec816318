#include "extract/assemble.h"

#include <algorithm>
#include <utility>

#include "extract/event_details.h"
#include "extract/tabulate.h"
#include "extract/volunteers.h"
#include "report/classify.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

constexpr char kNoVolunteers[] = "Could not extract volunteers data.";
constexpr char kVolunteersNotAdded[] = "Error processing volunteers data.";

// The summary tables that get column lists, in this order.
constexpr const char* kColumnTables[] = {"volunteers", "pb", "first_timer", "first_parkrun",
                                         "second_parkrun"};

// Runs the stages on `page`, each on a list of its own: the event details
// stage only reads it, the results stage takes it over, and the volunteers
// stage gets it anew from its text.
bool RunStages(TextLines page, Context& context, std::string& message) {
  if (!ExtractEventDetails(page, context, message)) {
    return false;
  }

  const std::string page_text = LinesText(page);
  const std::size_t line_count = page.size();
  TextLines rows = std::move(page);
  TabulateResults(rows, "\t");
  if (!ClassifyResults(rows, context, message)) {
    return false;
  }

  TextLines volunteers;
  volunteers.reserve(line_count);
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
  return RunStages(std::move(page), context, message);
}

bool AssembleReportDataFromText(std::string_view text, Context& context, std::string& message) {
  const std::string decoded = DecodeText(text);
  TextLines page;
  // Room for every line at once: a page of many short lines is not copied
  // over and over while the list grows.
  page.reserve(std::count(decoded.begin(), decoded.end(), '\n') +
               std::count(decoded.begin(), decoded.end(), '\r') + 1);
  SetLinesFromText(page, decoded);
  return RunStages(std::move(page), context, message);
}

}  // namespace quorvel
