// One report job: from a saved page, a template selector and an output path
// to the written drafts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "output/job_control.h"
#include "output/write_report.h"
#include "util/text_lines.h"

namespace quorvel {

// The message of a job that ran out of memory.
inline constexpr char kOutOfMemory[] = "Out of memory: the report could not be finished";

struct JobOptions {
  bool debug = false;           // print the context as JSON when the job ends
  std::ostream* out = nullptr;  // progress lines and the debug JSON; none when null
  std::ostream* err = nullptr;  // a draft's missing .docx; none when null
  // The page's warnings (its character set, its language, that it is no
  // latest results); `err` when null.
  std::ostream* warnings = nullptr;
  // When given, receives each written draft's outcome, .docx included.
  std::vector<DraftOutcome>* drafts = nullptr;
  // When given, receives the signal that interrupted a conversion, or 0.
  int* interrupted_by = nullptr;
  // When given, hears of each step (kReadingPage first) and may cancel the
  // conversions (see WriteReport).
  const JobControl* control = nullptr;
};

// Resolves the inputs, fills a fresh context from the page and renders and
// writes every template. On success `message` lists the written HTML paths,
// each followed by LF; on failure it is the failing step's message, that of
// a search over its limit (PatternTooComplex) on a hostile page, or
// kOutOfMemory when memory ran out. With
// `options.debug` the context is printed as indented JSON whatever happened
// ("{}" when the job failed before reading the page), except after a signal
// interrupted a conversion: then the job stops at once, false with
// "Interrupted by signal N", and the program is to end as the signal would.
bool RunReportJob(const std::string& input, const std::string& template_selector,
                  const std::string& output, std::string& message, JobOptions options = {});

// Resolves all three inputs; fills the out-values only when all succeed.
// A path that holds a line break (CR or LF), as given or as resolved (a link's
// target, a file of the templates folder), is refused before anything is
// written, with its control characters shown as "\n", "\r" or "\xNN":
//   The path holds a line break, which quorvel does not accept: "/tmp/a\nb.html"
bool ResolveFiles(const std::string& input, const std::string& template_selector,
                  const std::string& output, std::string& resolved_input, TextLines& templates,
                  std::string& resolved_output, std::string& message);

// The physical path of an existing regular file (every link component
// replaced by its target, at most 12 links). Otherwise "Not found: <input>";
// the message for a wrong file (extract/wrong_file.h) for a web address that
// names no file and for a folder, a named pipe, a socket or a device, told
// without opening it: `"<input>" is a folder, not a web page. Open your
// event's ...`; or "Could not resolve file name: <input>".
bool ResolveInputFile(const std::string& input, std::string& resolved_input, std::string& message);

// "BUILTIN", an existing file, or every file of the templates folder
// (recursively), else "BUILTIN". Never fails.
bool ResolveTemplates(const std::string& template_selector, TextLines& templates,
                      std::string& message);

// The absolute output path ("~/" expanded, "." and ".." resolved; empty means
// the input's path). A path that names a folder or ends in "/" means that
// folder with the input's file name. The folder must exist ("Output folder
// does not exist: <folder>") and accept a new file, which a probe file shows
// and which is removed again ("Output folder not writable: <folder>", or
// "Output folder <folder>: the disk is full", or "...: over the disk quota",
// when the probe found no room);
// "Could not resolve file name: <output>" when the path expands to nothing;
// a path that comes to hold a line break (from HOME or the working folder) is
// refused before the probe, as ResolveFiles refuses one.
bool ResolveOutputFile(const std::string& resolved_input, const std::string& output,
                       std::string& resolved_output, std::string& message);

// The folder users keep their templates in: "$XDG_CONFIG_HOME/quorvel/templates/"
// or "$HOME/.config/quorvel/templates/".
std::string TemplatesFolder();

}  // namespace quorvel
