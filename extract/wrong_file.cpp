/*
 * Tells why a given file can't be the results page, from its path, type, first bytes or text. Each
 * classifier stands alone, keeps no state and returns either the words for one fault or an empty
 * string, so a caller can try them in turn as it learns more of the file and pass the first
 * non-empty answer to WrongFileMessage. Binary kinds come from an ordered signature table; text is
 * judged by its blanks, a leading web address and table row tags.
 */
#include "extract/wrong_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "util/strings.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

// The first bytes of the files that are often given in place of a page: the
// bytes at `offset`, and at `offset2` too when `bytes2` is not empty. The
// first signature that fits names the file.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  // Read only when `bytes2` is not empty; the 0 in the other entries has no effect.
  std::size_t offset2;
  std::string_view bytes2;
  std::string_view kind;
};

// Order matters: the WEBP entry must precede plain "RIFF", and the longer "ftyp" brands plain
// "ftyp", or the general kind would win. The sv suffix keeps NUL bytes in the signatures, so
// "II*\0" is four bytes long. Some literals are split because a hex escape takes in every hex
// digit after it, such as the "E" of "ELF".
constexpr Signature kSignatures[] = {
    {0, "\x89PNG\r\n\x1A\n"sv, 0, {}, "a PNG image"},
    {0, "\xFF\xD8\xFF"sv, 0, {}, "a JPEG image"},
    {0, "GIF87a"sv, 0, {}, "a GIF image"},
    {0, "GIF89a"sv, 0, {}, "a GIF image"},
    {0, "RIFF"sv, 8, "WEBP"sv, "a WebP image"},
    {0, "II*\0"sv, 0, {}, "a TIFF image"},
    {0, "MM\0*"sv, 0, {}, "a TIFF image"},
    {4, "ftypheic"sv, 0, {}, "a HEIC image"},
    {4, "ftypheix"sv, 0, {}, "a HEIC image"},
    {4, "ftypmif1"sv, 0, {}, "a HEIC image"},
    {4, "ftypavif"sv, 0, {}, "an AVIF image"},
    {4, "ftyp"sv, 0, {}, "a video"},
    {0, "RIFF"sv, 0, {}, "a sound or video file"},
    {0, "%PDF-"sv, 0, {}, "a PDF document"},
    {0, "{\\rtf"sv, 0, {}, "an RTF document"},
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0, {}, "a .doc or other old Office document"},
    {0, "PK\x03\x04"sv, 0, {}, "a ZIP archive or .docx document"},
    {0, "PK\x05\x06"sv, 0, {}, "a ZIP archive or .docx document"},
    {0, "\x1F\x8B"sv, 0, {}, "a gzip archive"},
    {0, "BZh"sv, 4, "\x31\x41\x59\x26\x53\x59"sv, "a bzip2 archive"},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     0,
     {},
     "an xz archive"},
    {0, "\x28\xB5\x2F\xFD"sv, 0, {}, "a Zstandard archive"},
    {0, "7z\xBC\xAF\x27\x1C"sv, 0, {}, "a 7-Zip archive"},
    {0, "Rar!\x1A\x07"sv, 0, {}, "a RAR archive"},
    {257, "ustar"sv, 0, {}, "a tar archive"},
    {0,
     "\x7F"
     "ELF"sv,
     0,
     {},
     "a program"},
};

bool HasAt(std::string_view bytes, std::size_t offset, std::string_view signature) {
  // The size test comes first because substr throws when the offset lies past the end. A file too
  // short for the signature simply doesn't match: "ustar" at 257 needs at least 262 bytes.
  return bytes.size() >= offset && bytes.substr(offset).starts_with(signature);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWebAddress(std::string_view text) {
  return StartsWithIgnoringAsciiCase(text, "http://") ||
         StartsWithIgnoringAsciiCase(text, "https://");
}

// True when `text` is nothing but one web address, blanks around it aside:
//   https://www.parkrun.org.uk/riverside/results/latestresults/
bool HoldsOnlyWebAddress(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
  text.remove_prefix(first - text.begin());
  if (!IsWebAddress(text)) {
    return false;
  }
  const auto end = std::find_if(text.begin(), text.end(), IsSpace);
  return std::all_of(end, text.end(), IsSpace);
}

// True when `page` holds a table row: a page without one has no results table.
//   <tr class="Results-table-row" ...>
bool HasTableRow(std::string_view page) {
  for (auto at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
    // Near the end of the page substr gives fewer than three characters, hence the size test. The
    // third one tells "<tr>" from "<track>".
    const std::string_view tag = page.substr(at + 1, 3);
    if (tag.size() == 3 && AsciiLower(tag[0]) == 't' && AsciiLower(tag[1]) == 'r' &&
        (IsSpace(tag[2]) || tag[2] == '>')) {
      return true;
    }
  }
  return false;
}

// "is <kind>, not a web page."
std::string IsNotWebPage(std::string_view kind) {
  return "is " + std::string(kind) + ", not a web page.";
}

}  // namespace

std::string WrongFileMessage(std::string_view name, std::string_view what) {
  std::string message = "\"";
  message += name;
  message += "\" ";
  message += what;
  message += ' ';
  message += kSaveResultsPage;
  return message;
}

std::string WrongPath(std::string_view path) {
  return IsWebAddress(path) ? std::string(kIsWebAddress) : std::string();
}

std::string WrongFileType(mode_t mode) {
  if (S_ISDIR(mode)) {
    return IsNotWebPage("a folder");
  }
  if (S_ISFIFO(mode)) {
    return IsNotWebPage("a named pipe");
  }
  if (S_ISSOCK(mode)) {
    return IsNotWebPage("a socket");
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return IsNotWebPage("a device");
  }
  return {};
}

std::string WrongFileBytes(std::string_view bytes) {
  // Tested first, since KindOfBinaryFile finds no kind for zero bytes and the file would pass as
  // nothing wrong.
  if (bytes.empty()) {
    return std::string(kIsEmpty);
  }
  const std::string_view kind = KindOfBinaryFile(bytes);
  return kind.empty() ? std::string() : IsNotWebPage(kind);
}

std::string WrongPageText(std::string_view text) {
  // Also true for a text of no characters at all.
  if (std::all_of(text.begin(), text.end(), IsSpace)) {
    return std::string(kIsEmpty);
  }
  return HoldsOnlyWebAddress(text) ? std::string(kHoldsWebAddress) : std::string();
}

std::string WrongArchivePageText(std::string_view text) {
  // Must come before WrongPageText, which would call the same blank text kIsEmpty and lose the
  // mention of the archive.
  if (std::all_of(text.begin(), text.end(), IsSpace)) {
    return std::string(kIsWebArchiveWithEmptyPage);
  }
  return WrongPageText(text);
}

std::string WrongResultsPage(std::string_view page, bool has_event_heading) {
  return has_event_heading || HasTableRow(page) ? std::string() : std::string(kIsNoResultsPage);
}

std::string_view KindOfBinaryFile(std::string_view bytes) {
  for (const auto& signature : kSignatures) {
    if (HasAt(bytes, signature.offset, signature.bytes) &&
        (signature.bytes2.empty() || HasAt(bytes, signature.offset2, signature.bytes2))) {
      // The view points at a string literal of the table, so it stays valid after `bytes` is gone.
      return signature.kind;
    }
  }
  return {};
}

}  // namespace quorvel
