// Text and picture resources embedded in the program, looked up by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// The program's title: it heads every help text and names the configuration
// folder and the exported template.
inline constexpr std::string_view kApplicationTitle = "quorvel";

namespace detail {
struct EmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
// The generated table, closed by an entry whose name is null.
extern const EmbeddedResource kResources[];
}  // namespace detail

// The bytes of the resource `name` (exact, case-sensitive), or nothing when the
// program holds no such resource.
std::optional<std::string_view> FindResource(std::string_view name);

// Reads the resource `name` as a text file (byte-order mark dropped, any line
// ends) into `lines`. Returns false, leaving `lines` empty, when it is missing.
bool LoadResourceLines(std::string_view name, TextLines& lines);

}  // namespace quorvel
