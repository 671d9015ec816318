#include "output/report_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "extract/regex_engine.h"
#include "extract/wrong_file.h"
#include "output/render_templates.h"
#include "output/templates.h"
#include "report/assemble.h"
#include "report/context.h"
#include "util/new_file.h"
#include "util/resources.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Links followed while resolving one input path; more means a loop or a
// chain too long to trust.
constexpr int kMaxLinks = 12;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) {
    folder += '/';
  }
  return folder;
}

// The parts of `path` between slashes, empty ones dropped.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      parts.emplace_back(path.substr(start, slash - start));
    }
    start = slash + 1;
  }
  return parts;
}

// `path` with every component that is a symbolic link replaced by the link's
// target, from the left; a relative target counts from the link's folder.
// Components that are no links are kept as written, so a path without links
// comes back unchanged. False when a component is missing or unreadable, a
// folder component is no folder, or more than kMaxLinks links are met.
bool PhysicalPath(const std::string& path, std::string& physical) {
  struct Pending {
    std::string name;
    bool from_link;  // "." and ".." of a link's target are resolved here
  };
  std::deque<Pending> pending;
  for (auto& name : Components(path)) {
    pending.push_back({std::move(name), false});
  }
  // The components taken so far, none of them a link.
  std::vector<std::string> taken;
  bool absolute = path.starts_with('/');
  const auto joined = [&] {
    std::string text = absolute ? "/" : "";
    for (std::size_t i = 0; i < taken.size(); ++i) {
      text += (i > 0 ? "/" : "") + taken[i];
    }
    return text;
  };
  int links = 0;
  while (!pending.empty()) {
    Pending part = std::move(pending.front());
    pending.pop_front();
    if (part.from_link && part.name == ".") {
      continue;
    }
    if (part.from_link && part.name == "..") {
      // The folder before it is no link, so going up from it is lexical.
      if (!taken.empty() && taken.back() != "." && taken.back() != "..") {
        taken.pop_back();
        continue;
      }
      if (absolute && taken.empty()) {
        continue;  // above the root is the root
      }
    }
    taken.push_back(part.name);
    const std::string current = joined();
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      return false;
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) {
        return false;
      }
      std::error_code error;
      const std::string target = fs::read_symlink(current, error).string();
      if (error || target.empty()) {
        return false;
      }
      taken.pop_back();
      if (target.starts_with('/')) {
        taken.clear();
        absolute = true;
      }
      auto parts = Components(target);
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        pending.push_front({std::move(*it), true});
      }
      continue;
    }
    if (!pending.empty() && !S_ISDIR(info.st_mode)) {
      return false;
    }
  }
  physical = joined();
  return !physical.empty();
}

// `path` with a leading "~" taken as HOME, made absolute from the working
// folder, with "." and ".." resolved lexically. Empty when the working folder
// cannot be read.
std::string ExpandPath(const std::string& path) {
  std::string expanded = path;
  if (expanded == "~" || expanded.starts_with("~/")) {
    expanded = Environment("HOME") + expanded.substr(1);
  }
  if (expanded.empty()) {
    return {};
  }
  if (!expanded.starts_with('/')) {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (error) {
      return {};
    }
    expanded = WithSlash(working.string()) + expanded;
  }
  std::string normal = fs::path(expanded).lexically_normal().string();
  // "/reports/" and "/reports/." both name the folder: keep the one slash.
  if (normal.size() > 1 && normal.ends_with('/')) {
    normal.pop_back();
  }
  return normal;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// 0 when a new file can be made in `folder`: a probe file, created as a new
// file of its own (so never an existing file, nor through a link), takes a few
// bytes and is removed again. Otherwise the system's error (errno) that
// stopped it.
int NewFileError(const std::string& folder) {
  const std::string probe =
      WithSlash(folder) + ".quorvel-probe-" + std::to_string(getpid()) + ".tmp";
  NewFile file;
  std::string message;
  if (CreateNewFile(probe, file, message) && file.Write("probe\n", message) &&
      file.Close(message)) {
    return 0;
  }
  return file.Error() != 0 ? file.Error() : EIO;
}

// Adds the files of `folder` to `files`, then those of each subfolder.
void ListFilesRecursively(const fs::path& folder, TextLines& files) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    return;
  }
  std::vector<fs::path> subfolders;
  for (const auto& entry : entries) {
    std::error_code type_error;
    // Linked folders are not entered: a link to a parent would never end.
    if (entry.is_directory(type_error) && !entry.is_symlink(type_error)) {
      subfolders.push_back(entry.path());
    } else if (entry.is_regular_file(type_error)) {
      files.push_back(entry.path().string());
    }
  }
  for (const auto& subfolder : subfolders) {
    ListFilesRecursively(subfolder, files);
  }
}

// `path` as a message can show it on one line: a line break as "\n" or "\r",
// another control character as "\xNN".
std::string ShownPath(std::string_view path) {
  std::string shown;
  for (const char c : path) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[(c >> 4) & 0xf];
      shown += kHex[c & 0xf];
    } else {
      shown += c;
    }
  }
  return shown;
}

// False, with the message, when `path` holds a line break: the result lines
// name each path on a line of its own.
bool OnOneLine(std::string_view path, std::string& message) {
  if (path.find_first_of("\r\n") == std::string_view::npos) {
    return true;
  }
  message =
      "The path holds a line break, which quorvel does not accept: \"" + ShownPath(path) + "\"";
  return false;
}

}  // namespace

std::string TemplatesFolder() {
  std::string configuration_home = Environment("XDG_CONFIG_HOME");
  if (!configuration_home.empty()) {
    configuration_home = WithSlash(configuration_home);
  } else if (const std::string home = Environment("HOME"); !home.empty()) {
    configuration_home = WithSlash(home) + ".config/";
  } else {
    configuration_home = ".config/";
  }
  return configuration_home + std::string(kApplicationTitle) + "/templates/";
}

bool ResolveInputFile(const std::string& input, std::string& resolved_input, std::string& message) {
  message.clear();
  // Links are followed; nothing is opened, so a named pipe cannot hold the
  // job up.
  struct stat info {};
  const bool found = stat(input.c_str(), &info) == 0;
  if (!found || !S_ISREG(info.st_mode)) {
    const std::string what = found ? WrongFileType(info.st_mode) : WrongPath(input);
    message = what.empty() ? "Not found: " + input : WrongFileMessage(input, what);
    return false;
  }
  std::string physical;
  if (!PhysicalPath(input, physical)) {
    message = "Could not resolve file name: " + input;
    return false;
  }
  resolved_input = physical;
  return true;
}

bool ResolveTemplates(const std::string& template_selector, TextLines& templates,
                      std::string& message) {
  templates.clear();
  message.clear();
  std::error_code error;
  if (template_selector == kBuiltInTemplate) {
    templates.emplace_back(kBuiltInTemplate);
  } else if (!template_selector.empty() && fs::is_regular_file(template_selector, error)) {
    templates.push_back(template_selector);
  } else {
    ListFilesRecursively(TemplatesFolder(), templates);
  }
  if (templates.empty()) {
    templates.emplace_back(kBuiltInTemplate);
  }
  return true;
}

bool ResolveOutputFile(const std::string& resolved_input, const std::string& output,
                       std::string& resolved_output, std::string& message) {
  message.clear();
  const std::string wanted = output.empty() ? resolved_input : output;
  std::string expanded = ExpandPath(wanted);
  if (expanded.empty()) {
    message = "Could not resolve file name: " + wanted;
    return false;
  }
  // A folder, or a path ending in "/", "." or "..", asks for the draft in that
  // folder under the input page's name: "-o reports/" must not write
  // "reports/.html", nor "-o /tmp" "/tmp.html".
  const std::string last = wanted.substr(wanted.rfind('/') + 1);
  const bool names_folder = last.empty() || last == "." || last == ".." || IsFolder(expanded);
  if (names_folder) {
    expanded = WithSlash(expanded) + fs::path(resolved_input).filename().string();
  }
  if (!OnOneLine(expanded, message)) {
    return false;
  }
  const auto slash = expanded.rfind('/');
  const std::string folder = slash == 0 ? "/" : expanded.substr(0, slash);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    message = "Output folder does not exist: " + folder;
    return false;
  }
  const int error = S_ISDIR(info.st_mode) ? NewFileError(folder) : ENOTDIR;
  if (IsNoRoomError(error)) {
    message = "Output folder " + folder + ": " + SystemErrorText(error);
    return false;
  }
  if (error != 0) {
    message = "Output folder not writable: " + folder;
    return false;
  }
  resolved_output = expanded;
  return true;
}

bool ResolveFiles(const std::string& input, const std::string& template_selector,
                  const std::string& output, std::string& resolved_input, TextLines& templates,
                  std::string& resolved_output, std::string& message) {
  message.clear();
  for (const std::string* path : {&input, &template_selector, &output}) {
    if (!OnOneLine(*path, message)) {
      return false;
    }
  }
  std::string input_path;
  TextLines template_list;
  std::string output_path;
  if (!ResolveInputFile(input, input_path, message) || !OnOneLine(input_path, message)) {
    return false;
  }
  // Never fails: a selector that names no file falls back quietly.
  ResolveTemplates(template_selector, template_list, message);
  for (const std::string& entry : template_list) {
    if (!OnOneLine(entry, message)) {
      return false;
    }
  }
  if (!ResolveOutputFile(input_path, output, output_path, message)) {
    return false;
  }
  resolved_input = std::move(input_path);
  templates = std::move(template_list);
  resolved_output = std::move(output_path);
  return true;
}

bool RunReportJob(const std::string& input, const std::string& template_selector,
                  const std::string& output, std::string& message, JobOptions options) {
  std::string resolved_input;
  TextLines templates;
  std::string resolved_output;
  Context context = Context::object();
  // A missing stream discards what would go there.
  std::ostream discard(nullptr);
  std::ostream& out = options.out != nullptr ? *options.out : discard;
  std::ostream& err = options.err != nullptr ? *options.err : discard;
  std::ostream& warnings = options.warnings != nullptr ? *options.warnings : err;
  std::vector<DraftOutcome> drafts;
  PageLanguage language;

  bool succeeded = false;
  try {
    succeeded = ResolveFiles(input, template_selector, output, resolved_input, templates,
                             resolved_output, message);
    if (succeeded) {
      if (options.control != nullptr) {
        options.control->Report(JobStep::kReadingPage);
      }
      succeeded = AssembleReportData(resolved_input, context, message, warnings, &language);
    }
    if (succeeded) {
      succeeded = RenderTemplates(templates, resolved_output, context, language, message, out, err,
                                  &drafts, options.control);
    }
  } catch (const std::bad_alloc&) {
    // A huge page or template can take more memory than the system gives;
    // what the job held is released on the way here, and a draft that was
    // being written is removed.
    succeeded = false;
    message = kOutOfMemory;
  } catch (const PatternTooComplex& too_complex) {
    // A hostile page: a search went over its limit, and the job ends with
    // what was too complex rather than with rows silently left out.
    succeeded = false;
    message = too_complex.what();
  }
  const int signal =
      !drafts.empty() && drafts.back().document == DraftOutcome::Document::kInterrupted
          ? drafts.back().signal
          : 0;
  if (options.interrupted_by != nullptr) {
    *options.interrupted_by = signal;
  }
  if (options.drafts != nullptr) {
    *options.drafts = std::move(drafts);
  }
  if (options.debug && signal == 0) {
    // Page texts are stored as found; bytes that are no UTF-8 print as U+FFFD
    // rather than ending the run.
    out << context.dump(2, ' ', false, Context::error_handler_t::replace) << '\n';
  }
  return succeeded;
}

}  // namespace quorvel
