/*
 * Builds file names and tests whether they are free, creating nothing. UniqueFileName tries
 * candidates until FileNameTaken finds one free. Each candidate is split by FileExtension and
 * joined again by FittedFileName, which shortens only the stem, so the suffix and extension
 * survive whole.
 */
#include "util/handy.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <ctime>

namespace quorvel {
namespace {

// The longest name one folder entry may have on Linux's file systems, in bytes.
constexpr std::size_t kLongestName = NAME_MAX;

// True for a byte that continues a UTF-8 character rather than starting one.
bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string DateSuffix(std::string_view extension) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "_%.4d-%.2d-%.2d_%.2d%.2d%.2d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(buffer) + std::string(extension);
}

}  // namespace

bool FileNameTaken(const std::string& name) {
  // lstat, not stat: a dangling link holds its name too, and writing to the
  // name would create the file at the link's target.
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string FittedFileName(std::string_view stem, std::string_view ending) {
  const auto slash = stem.rfind('/');
  const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  // Held at 0, because the unsigned subtraction would wrap for an ending longer than the limit.
  const std::size_t room = kLongestName > ending.size() ? kLongestName - ending.size() : 0;
  std::size_t end = stem.size();
  if (end - name_at > room) {
    end = name_at + room;
    // stem[end] is the first byte dropped; if it continues a character, the cut moves back to that
    // character's start. With an 11-byte ending the room is 244, and a two-byte character at
    // offsets 243 and 244 moves the cut to 243.
    while (end > name_at && ContinuesCharacter(stem[end])) {
      --end;
    }
  }
  return std::string(stem.substr(0, end)) + std::string(ending);
}

std::string NumberedFileName(std::string_view wanted, unsigned number) {
  if (number == 0) {
    return std::string(wanted);
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%.5u", number);
  const std::string extension(FileExtension(wanted));
  // The extension travels in the ending, out of reach of the shortening: "a/report.html" with 3
  // becomes "a/report" plus "_00003.html".
  return FittedFileName(ChangeFileExtension(wanted, ""), suffix + extension);
}

TUniqueFileNameModes::TUniqueFileNameModes(std::initializer_list<TUniqueFileNameMode> modes) {
  for (const auto mode : modes) {
    // One bit for each mode, by its enumerator value: ufDate is 1 and sets the bit worth 2.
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
  // A full stop before the component belongs to a folder: in "dir.d/name" it stands at 3 and the
  // component starts at 6, so there is no extension.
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
  if (!modes.Has(TUniqueFileNameMode::ufForce) && !FileNameTaken(candidate)) {
    return candidate;
  }
  unsigned counter = 0;
  do {
    candidate =
        modes.Has(TUniqueFileNameMode::ufDate)
            ? FittedFileName(ChangeFileExtension(wanted, ""), DateSuffix(FileExtension(wanted)))
            : NumberedFileName(wanted, ++counter);
  } while (FileNameTaken(candidate));
  return candidate;
}

}  // namespace quorvel
