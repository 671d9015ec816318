/*
 * Searches the embedded table in order up to its null name. FindResource returns a view of the
 * embedded bytes; LoadResourceLines copies them into a string, decodes it and splits it into
 * lines.
 */
#include "util/resources.h"

#include "util/text_encoding.h"

namespace quorvel {

std::optional<std::string_view> FindResource(std::string_view name) {
  for (const auto* entry = detail::kResources; entry->name != nullptr; ++entry) {
    if (name == entry->name) {
      return std::string_view(reinterpret_cast<const char*>(entry->data), entry->size);
    }
  }
  return std::nullopt;
}

bool LoadResourceLines(std::string_view name, TextLines& lines) {
  lines.clear();
  const auto bytes = FindResource(name);
  if (!bytes) {
    return false;
  }
  SetLinesFromText(lines, DecodeText(std::string(*bytes)));
  return true;
}

}  // namespace quorvel
