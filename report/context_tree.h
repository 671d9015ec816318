// The template context's document model: a JSON object tree whose members
// keep the order in which they were added. report/context.h holds the
// operations that fill its tables; the event details are written into it
// directly.
#pragma once

#include <nlohmann/json.hpp>

namespace quorvel {

using Context = nlohmann::ordered_json;

}  // namespace quorvel
