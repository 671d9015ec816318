#include "extract/history_page.h"

#include <algorithm>
#include <vector>

#include "util/strings.h"

namespace quorvel {
namespace {

constexpr std::string_view kSavedFrom = "saved from url=(";
constexpr std::string_view kResults = "/results/";
constexpr std::string_view kEventHistory = "eventhistory/";
constexpr std::string_view kWeeklyResults = "weeklyresults/?runseqnumber=";
constexpr char kWarningTail[] =
    " not the latest results; its run counts are today's, so milestones and first parkruns may "
    "not be that day's.";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The digits at the start of `text`.
std::string_view LeadingDigits(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) {
    ++end;
  }
  return text.substr(0, end);
}

// The value of the attribute `name` (lower case, with its "=") in the text
// of one tag, quoted or not; nothing when the tag has no such attribute.
std::optional<std::string_view> AttributeValue(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = FindIgnoringAsciiCase(tag, name, at)) != std::string_view::npos) {
    // "data-rel=" holds "rel=": the name must start an attribute.
    if (at > 0 && IsBlank(tag[at - 1])) {
      std::string_view value = tag.substr(at + name.size());
      if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
        const char quote = value[0];
        value.remove_prefix(1);
        return value.substr(0, value.find(quote));
      }
      std::size_t end = 0;
      while (end < value.size() && !IsBlank(value[end]) && value[end] != '>') {
        ++end;
      }
      return value.substr(0, end);
    }
    at += name.size();
  }
  return std::nullopt;
}

// The part of `page` before its body: the whole page when it has no "<body"
// (any letter case). The saved-from comment heads the page, and a link tag
// belongs to the head, so the results that fill the body are not searched.
std::string_view HeadOf(std::string_view page) {
  const std::size_t body = FindIgnoringAsciiCase(page, "<body");
  return body == std::string_view::npos ? page : page.substr(0, body);
}

// The addresses the page gives for itself in its head: its saved-from
// comment, and the href of each link tag whose rel is "canonical" or
// "shortlink".
std::vector<std::string_view> OwnAddresses(std::string_view page) {
  page = HeadOf(page);
  std::vector<std::string_view> addresses;
  if (const auto at = FindIgnoringAsciiCase(page, kSavedFrom); at != std::string_view::npos) {
    std::string_view rest = page.substr(at + kSavedFrom.size());
    rest.remove_prefix(std::min(rest.find(')'), rest.size()));
    if (!rest.empty()) {
      rest.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]) && rest.substr(end, 3) != "-->") {
      ++end;
    }
    addresses.push_back(rest.substr(0, end));
  }
  std::size_t at = 0;
  while ((at = FindIgnoringAsciiCase(page, "<link", at)) != std::string_view::npos) {
    const std::size_t end = page.find('>', at);
    const std::string_view tag =
        page.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at += tag.size();
    const auto rel = AttributeValue(tag, "rel=");
    const auto href = AttributeValue(tag, "href=");
    if (rel && href &&
        (EqualsIgnoringAsciiCase(*rel, "canonical") ||
         EqualsIgnoringAsciiCase(*rel, "shortlink"))) {
      addresses.push_back(*href);
    }
  }
  return addresses;
}

}  // namespace

std::optional<std::string> HistoryEventNumber(std::string_view address) {
  std::size_t at = 0;
  while ((at = FindIgnoringAsciiCase(address, kResults, at)) != std::string_view::npos) {
    at += kResults.size();
    const std::string_view rest = address.substr(at);
    const std::string_view number = LeadingDigits(rest);
    if (!number.empty() &&
        (number.size() == rest.size() ||
         std::string_view("/?#").find(rest[number.size()]) != std::string_view::npos)) {
      return std::string(number);
    }
    if (StartsWithIgnoringAsciiCase(rest, kEventHistory)) {
      return std::string();
    }
    if (StartsWithIgnoringAsciiCase(rest, kWeeklyResults)) {
      const std::string_view run = LeadingDigits(rest.substr(kWeeklyResults.size()));
      if (!run.empty()) {
        return std::string(run);
      }
    }
  }
  return std::nullopt;
}

std::string HistoryPageWarning(std::string_view page, std::string_view event_number) {
  for (const std::string_view address : OwnAddresses(page)) {
    const auto number = HistoryEventNumber(address);
    if (!number) {
      continue;
    }
    const std::string shown = !event_number.empty() ? std::string(event_number) : *number;
    return shown.empty()
               ? std::string("Warning: this page is") + kWarningTail
               : "Warning: this page is the results of event #" + shown + "," + kWarningTail;
  }
  return {};
}

}  // namespace quorvel
