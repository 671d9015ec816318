// Loading the job's templates and rendering each into a written draft.
#pragma once

#include <iostream>
#include <string>
#include <string_view>

#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Reads the template named by `entry` into `lines`: a file, or the built-in
// REPORT-TEMPLATE when `entry` is empty or "BUILTIN" or the file cannot be
// read. Prints "Reading template from: " / "Using built-in template" to `out`.
bool LoadTemplate(std::string_view entry, TextLines& lines, std::string& message,
                  std::ostream& out = std::cout);

// Renders every template of `templates` against `context` and writes each
// draft through WriteReport. On success `message` holds the written paths,
// each followed by LF; otherwise the first failure's message ("Template " and
// the renderer's error, or WriteReport's message).
bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, std::string& message,
                     std::ostream& out = std::cout);

}  // namespace quorvel
