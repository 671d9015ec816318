#include "util/handy.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace quorvel {
namespace {

// Treats errors of the file system as "nothing is there".
bool NameTaken(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

std::string DateSuffix(std::string_view extension) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "_%.4d-%.2d-%.2d_%.2d%.2d%.2d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(buffer) + std::string(extension);
}

std::string SequenceSuffix(unsigned counter, std::string_view extension) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "_%.5u", counter);
  return std::string(buffer) + std::string(extension);
}

}  // namespace

TUniqueFileNameModes::TUniqueFileNameModes(std::initializer_list<TUniqueFileNameMode> modes) {
  for (const auto mode : modes) {
    bits_ |= 1u << static_cast<unsigned>(mode);
  }
}

bool TUniqueFileNameModes::Has(TUniqueFileNameMode mode) const {
  return (bits_ & (1u << static_cast<unsigned>(mode))) != 0;
}

std::string_view FileExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= component) {
    return {};
  }
  return path.substr(dot);
}

std::string ChangeFileExtension(std::string_view path, std::string_view extension) {
  const auto current = FileExtension(path);
  return std::string(path.substr(0, path.size() - current.size())) + std::string(extension);
}

std::string UniqueFileName(std::string_view wanted, TUniqueFileNameModes modes) {
  std::string candidate(wanted);
  if (!modes.Has(TUniqueFileNameMode::ufForce) && !NameTaken(candidate)) {
    return candidate;
  }
  unsigned counter = 0;
  do {
    const auto extension = FileExtension(candidate);
    const std::string suffix = modes.Has(TUniqueFileNameMode::ufDate)
                                   ? DateSuffix(extension)
                                   : SequenceSuffix(++counter, extension);
    candidate = ChangeFileExtension(wanted, "") + suffix;
  } while (NameTaken(candidate));
  return candidate;
}

std::string Ordinal(std::string_view number) {
  std::string text(number);
  if (text.ends_with("11") || text.ends_with("12") || text.ends_with("13")) {
    return text + "th";
  }
  if (text.ends_with('1')) {
    return text + "st";
  }
  if (text.ends_with('2')) {
    return text + "nd";
  }
  if (text.ends_with('3')) {
    return text + "rd";
  }
  return text + "th";
}

std::string Ordinal(std::int32_t number) { return Ordinal(std::to_string(number)); }

}  // namespace quorvel
