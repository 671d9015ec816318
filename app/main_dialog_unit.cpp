#include "app/main_dialog_unit.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "extract/page_language.h"
#include "output/report_job.h"
#include "output/templates.h"
#include "util/handy.h"
#include "util/new_file.h"
#include "util/resources.h"
#include "util/strings.h"
#include "util/text_lines.h"

namespace quorvel {

std::unique_ptr<TCommandLineParse> CommandLine;

namespace {

// What the command line named, for the dialog to prefill.
std::string InputPath;
std::string TemplateSelector;
std::string OutputPath;

// The name the built-in template is exported under: "quorvel-template.html".
std::string ExportName() { return std::string(kApplicationTitle) + "-template.html"; }

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// True when `platform` names a Qt platform that shows no window: "offscreen"
// or "minimal", before its options and fallbacks
// ("offscreen:fontengine=freetype", "minimal;xcb").
bool ShowsNoWindow(std::string_view platform) {
  const std::string_view name = platform.substr(0, platform.find_first_of(":;"));
  return EqualsIgnoringAsciiCase(name, "offscreen") || EqualsIgnoringAsciiCase(name, "minimal");
}

// True when QT_QPA_PLATFORM or a "-platform NAME" argument ("--platform",
// "-platform=NAME" as well) names a platform that shows no window: the dialog
// would run unseen, with no way to close it.
bool AskedForNoScreen(const Application& application) {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM");
      platform != nullptr && ShowsNoWindow(platform)) {
    return true;
  }
  const int count = application.ParamCount();
  for (int position = 1; position <= count; ++position) {
    const std::string& argument = application.ParamStr(position);
    for (const std::string_view option : {"-platform", "--platform"}) {
      if (argument == option && position < count &&
          ShowsNoWindow(application.ParamStr(position + 1))) {
        return true;
      }
      if (argument.starts_with(std::string(option) + "=") &&
          ShowsNoWindow(std::string_view(argument).substr(option.size() + 1))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool RunCommandLine(Application& application, std::ostream& out, std::ostream& err,
                    int* interrupted_by) {
  InputPath.clear();
  TemplateSelector.clear();
  OutputPath.clear();
  if (interrupted_by != nullptr) {
    *interrupted_by = 0;
  }

  CommandLine = std::make_unique<TCommandLineParse>(application, out);
  CommandLine->Parse();

  bool ok = true;
  if (CommandLine->HasOption("help-templates")) {
    CommandLine->ShowText("HELP-TEXT-TEMPLATES");
    application.Terminate();
  }
  if (CommandLine->HasOption("export-template")) {
    // Only a failed write is an error.
    ok = !ExportBuiltInTemplate(out).empty();
    application.Terminate();
  }
  if (application.Terminated()) {
    return ok;
  }

  // An input option counts even with an empty value; free parameters are
  // looked at only without it.
  if (!CommandLine->GetOptionValue("input", InputPath) && CommandLine->Params.Count() > 0) {
    InputPath = CommandLine->Params.Items().front();
  }
  if (CommandLine->GetOptionValue("template", TemplateSelector)) {
    const std::string word = AsciiUpper(TemplateSelector);
    if (word == kBuiltInTemplate || word == "DEFAULT") {
      TemplateSelector = kBuiltInTemplate;
    }
  }
  CommandLine->GetOptionValue("output", OutputPath);

  if (CommandLine->HasOption("dialog") || InputPath.empty()) {
    return true;
  }
  std::string message;
  JobOptions options;
  options.debug = CommandLine->HasOption("debug");
  options.out = &out;
  options.err = &err;
  int caught_signal = 0;
  options.interrupted_by = &caught_signal;
  ok = RunReportJob(InputPath, TemplateSelector, OutputPath, message, options);
  if (interrupted_by != nullptr) {
    *interrupted_by = caught_signal;
  }
  if (caught_signal != 0) {
    // The run is to end as the signal would, without a result line.
  } else if (ok) {
    out << "DONE--OUTPUT TO:\n" << message << '\n';
  } else {
    out << "** ERROR: " << message << '\n';
  }
  out.flush();
  application.Terminate();
  return ok;
}

void GetCommandLineValues(std::string& input, std::string& template_selector, std::string& output) {
  input = InputPath;
  template_selector = TemplateSelector;
  output = OutputPath;
}

DialogStart DialogStartValues() {
  DialogStart start;
  GetCommandLineValues(start.input, start.template_selector, start.output);
  start.debug = CommandLine != nullptr && CommandLine->HasOption("debug");
  return start;
}

std::string ExportBuiltInTemplate(std::ostream& out) {
  // With HOME unset or empty this looks for "/Desktop".
  const char* home = std::getenv("HOME");
  const std::string desktop = std::string(home != nullptr ? home : "") + "/Desktop";
  std::error_code error;
  std::string folder = desktop;
  if (!std::filesystem::is_directory(desktop, error)) {
    folder = std::filesystem::current_path(error).string();
  }
  const TextLines lines = BuiltInTemplateLines(LanguageOfCode("en"));
  // Named as UniqueFileName names it, and created as a new file: never over
  // an earlier, perhaps edited, copy, nor through a link at its name.
  std::string target;
  std::string message;
  if (!WriteNewTextFile(folder + "/" + ExportName(), lines, target, message)) {
    out << "** ERROR: " << message << '\n';
    return "";
  }
  out << "Template exported to: " << target << '\n';
  return target;
}

std::string DialogUnavailableLine(const Application& application, const std::string& why) {
  return application.Title() + ": " + why +
         "; name a results page to run without it: " + application.ExeName() + " PAGE.html";
}

ProgramEnd RunProgram(int argc, char** argv, DialogRunner run_dialog, std::ostream& out,
                      std::ostream& err) {
  Application application(std::vector<std::string>(argv, argv + argc));
  bool ok = false;
  ProgramEnd end;
  try {
    ok = RunCommandLine(application, out, err, &end.signal);
  } catch (const std::bad_alloc&) {
    // The job turns running out of memory into its own message; this catches
    // it anywhere else in the command-line run.
    out << "** ERROR: " << kOutOfMemory << '\n';
    out.flush();
    application.Terminate();
  }
  end.status = ok ? 0 : 1;
  if (!application.Terminated()) {
    if (AskedForNoScreen(application)) {
      err << application.Title() << ": the dialog needs a screen; give the page on the command line"
          << '\n';
      end.status = 1;
    } else if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) {
      err << DialogUnavailableLine(application, "no display available for the dialog") << '\n';
      end.status = 1;
    } else if (run_dialog == nullptr) {
      err << DialogUnavailableLine(application, "this build has no dialog") << '\n';
      end.status = 1;
    } else {
      end.status = run_dialog(application, DialogStartValues(), out, err);
    }
  }
  CommandLine.reset();
  return end;
}

}  // namespace quorvel
