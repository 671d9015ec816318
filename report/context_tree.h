// The template context's document model: a JSON object tree whose members
// keep the order in which they were added. report/context.h holds the
// operations that fill it.
#pragma once

#include <nlohmann/json.hpp>

namespace quorvel {

using Context = nlohmann::ordered_json;

}  // namespace quorvel
