// The Mustache renderer over the template context.
//
// Lookup: the stack of section values is searched from the top down and the
// first value in which the whole dotted name resolves wins; "." is the top
// value. Strings print unchanged, integers as digits, booleans as "True" and
// "False"; an object or array in a variable tag is an error. Plain variables
// escape only & < > and ". No partials are registered.
//
// Bounds: sections nest at most 1000 deep; a draft that would grow past
// 64 MB, or take more than 64 million steps (sections repeating without
// text), is an error that names the section being repeated.
#pragma once

#include <string>
#include <string_view>

#include "report/context.h"

namespace quorvel {

// Renders `template_text` against `context` into `output`. Returns false with
// an error text that names the fault and its line and column in `error`.
[[nodiscard]] bool RenderMustache(std::string_view template_text, const Context& context,
                                  std::string& output, std::string& error);

}  // namespace quorvel
