/*
 * Checks how the program starts, at three depths: RunCommandLine and ExportBuiltInTemplate called
 * directly, RunProgram with a dialog function handed in, and the built executable run through a
 * shell. RunArguments, RunProgramWith and RunBinary each turn one run into captured text and an
 * end state, which tables of cases compare with exact messages. The direct calls share
 * process-wide state: the global CommandLine, environment variables and the current folder. A test
 * therefore sets these up through scoped objects before its run, and a run leaves CommandLine
 * empty for the next one.
 */
#include "app/main_dialog_unit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "extract/page_language.h"
#include "output/templates.h"
#include "test_support.h"
#include "util/resources.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Brackets keep an empty argument visible in a failure message: {"", "a"} gives "[][a]", while no
// arguments at all give an empty text.
std::string Describe(const Strings& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    text += "[" + argument + "]";
  }
  return text;
}

// What one RunCommandLine over `arguments` (the program not included) leaves.
struct Outcome {
  std::string output;
  std::string errors;
  bool ok = false;
  // Set when the run is over after RunCommandLine; false means that control would go on to the
  // dialog.
  bool terminated = false;
  std::string input, template_selector, output_path;
};

// Puts the program name in front, so callers pass only what a user would type after it. Messages
// come back as text, and the values stored for the dialog are fetched even after a failed run.
Outcome RunArguments(const Strings& arguments) {
  Strings all{"quorvel"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  Application application(all);
  std::ostringstream out, err;
  Outcome run;
  // Starts at a value no check accepts, so the expectation of 0 below also proves that
  // RunCommandLine wrote to it.
  int interrupted_by = -1;
  run.ok = RunCommandLine(application, out, err, &interrupted_by);
  EXPECT_EQ(interrupted_by, 0) << Describe(arguments);
  run.output = out.str();
  run.errors = err.str();
  run.terminated = application.Terminated();
  // Copied out while CommandLine is still there. The global has to be gone before this function
  // returns, because the local `application` ends with it.
  GetCommandLineValues(run.input, run.template_selector, run.output_path);
  CommandLine.reset();  // it refers to `application`
  return run;
}

// Expected texts are built from the same resource the program prints, so a new wording in the
// resource needs no change in the tests that call this.
std::string Resource(const char* name) {
  TextLines lines;
  LoadResourceLines(name, lines);
  return LinesText(lines);
}

// Makes `folder` the current folder for the life of the object.
class ScopedCurrentPath {
 public:
  // The initialiser saves the old folder before the body changes it; the other way round there
  // would be nothing to go back to.
  explicit ScopedCurrentPath(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedCurrentPath() { fs::current_path(old_); }

 private:
  // An absolute path, as current_path returns it, so the way back does not depend on which folder
  // is current at the end.
  fs::path old_;
};

// None of these runs names work that can be done without the dialog, so each must end with its
// values stored and the application still going.
TEST(RunCommandLine, StoresValuesForTheDialog) {
  struct Case {
    Strings arguments;
    const char* input;
    const char* template_selector;
    const char* output;
    const char* printed;
  };
  // A page named by -i wins over a bare one: "-i a.html b.html" stores a.html. The template names
  // "default" and "builtin" become "BUILTIN" in whatever case they are typed, but "builtin.html"
  // is a file name and stays. The output path keeps its "~" unexpanded at this stage.
  const Case cases[] = {
      {{}, "", "", "", ""},
      {{""}, "", "", "", ""},
      {{"--dialog", "a.html"}, "a.html", "", "", ""},
      {{"-i", "a.html", "b.html", "--dialog"}, "a.html", "", "", ""},
      {{"--dialog", "-t", "default"}, "", "BUILTIN", "", ""},
      {{"--template=Builtin"}, "", "BUILTIN", "", ""},
      {{"-t", "builtin.html", "-o", "~/out.html"}, "", "builtin.html", "~/out.html", ""},
      {{"-t", "DeFault", "--output=x", "--dialog", "p.html"}, "p.html", "BUILTIN", "x", ""},
      // The input option counts although it lost its value: no job runs.
      {{"--input", "a.html"},
       "",
       "",
       "",
       "Error: EListError\nOption at position 1 needs an argument : input\n\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunArguments(c.arguments);
    EXPECT_FALSE(run.terminated) << Describe(c.arguments);
    // Holds for the last case too: a wrongly used option is reported on the output stream but does
    // not make the run a failure.
    EXPECT_TRUE(run.ok) << Describe(c.arguments);
    EXPECT_EQ(run.input, c.input) << Describe(c.arguments);
    EXPECT_EQ(run.template_selector, c.template_selector) << Describe(c.arguments);
    EXPECT_EQ(run.output_path, c.output) << Describe(c.arguments);
    EXPECT_EQ(run.output, c.printed) << Describe(c.arguments);
  }
}

TEST(RunCommandLine, InformationalRunsEndWithoutStoringValues) {
  testing::ScopedTempDir home;
  // The folder has to exist before the runs, since the export falls back to the current folder
  // when there is no desktop folder.
  fs::create_directory(home.path() / "Desktop");
  testing::ScopedEnv env("HOME", home.path().c_str());
  const std::string templates_help = "\nquorvel\n\n" + Resource("HELP-TEXT-TEMPLATES") + "\n\n";
  const std::string version = "\nquorvel\n\n" + Resource("VERSION-TEXT") + "\n\n";
  const std::string exported =
      "Template exported to: " + (home.path() / "Desktop/quorvel-template.html").string() + "\n";

  struct Case {
    Strings arguments;
    std::string output;
  };
  // The last case gives its options in the order export, templates help, version, and expects the
  // texts in the order version, templates help, export. The order is fixed by the program, not by
  // the command line.
  const Case cases[] = {
      {{"--help-templates", "a.html"}, templates_help},
      {{"--version", "a.html", "-i", "b.html"}, version},
      {{"--export-template", "--help-templates", "-v"}, version + templates_help + exported},
  };
  for (const auto& c : cases) {
    const Outcome run = RunArguments(c.arguments);
    EXPECT_TRUE(run.terminated) << Describe(c.arguments);
    EXPECT_TRUE(run.ok) << Describe(c.arguments);
    EXPECT_EQ(run.output, c.output) << Describe(c.arguments);
    // The first two cases do name a page, yet it is not stored, because an informational run ends
    // before that step.
    EXPECT_EQ(run.input, "") << Describe(c.arguments);
  }

  // Help comes first, before the templates help.
  const Outcome run = RunArguments({"--help-templates", "--help"});
  // rfind with position 0 can match only at the start, which makes this a prefix test. The option
  // list in between is left to the parser's own tests.
  EXPECT_EQ(run.output.rfind("\nquorvel\n\n" + Resource("HELP-TEXT") + "\nUsage: quorvel", 0), 0u);
  EXPECT_TRUE(run.output.ends_with("Enable debug info\n\n" + templates_help));
}

TEST(RunCommandLine, BatchJobFailurePrintsErrorLine) {
  testing::ScopedTempDir dir;
  const std::string missing = (dir.path() / "missing.html").string();

  Outcome run = RunArguments({missing});
  EXPECT_EQ(run.output, "** ERROR: Not found: " + missing + "\n");
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.terminated);
  // The input is stored before the job runs, so it is there even though the page was not found.
  EXPECT_EQ(run.input, missing);

  // A wrong file's message follows the same mark.
  const std::string empty = dir.Write("empty.html", "").string();
  run = RunArguments({empty});
  EXPECT_EQ(run.output, "** ERROR: \"" + empty +
                            "\" is empty. Open your event's latest results page in the browser "
                            "and save it as \"Web page, HTML only\".\n");

  // With --debug the job prints its (empty) context before the result.
  run = RunArguments({"--debug", "-i", missing});
  // Only the end is compared, because --debug also lists the parsed arguments ahead of the job's
  // own lines.
  EXPECT_TRUE(run.output.ends_with("\n{}\n** ERROR: Not found: " + missing + "\n")) << run.output;
  EXPECT_FALSE(run.ok);
}

// The batch job's progress and result go to the output stream, what it has
// to warn of to the error stream.
TEST(RunCommandLine, BatchJobWarningsGoToTheErrorStream) {
  testing::ScopedTempDir dir;
  // With PATH and the configuration folder both pointing at the temporary folder, programs and
  // templates installed on the machine cannot change the result. The expected line "Using built-in
  // template" depends on this.
  testing::ScopedEnv no_converter("PATH", dir.path().c_str());
  testing::ScopedEnv no_templates("XDG_CONFIG_HOME", dir.path().c_str());
  // The byte EB opens a three-byte sequence in UTF-8, but "<" follows it instead of a continuation
  // byte. That makes the page invalid UTF-8 while the rest of it remains a usable results page.
  const std::string page = dir.Write("page.html", testing::ReadFile(testing::SourceDir() /
                                                                    "examples/latestresults.html") +
                                                      "<p>Zo\xEB</p>\n")
                               .string();
  const Outcome run = RunArguments({page});
  EXPECT_TRUE(run.ok) << run.output;
  // The draft's name passes over the page's own.
  const std::string draft = (dir.path() / "page_00001.html").string();
  EXPECT_EQ(run.output, "Using built-in template\nDONE--OUTPUT TO:\n" + draft + "\n\n");
  // The three bytes EF BF BD are the UTF-8 form of the replacement character U+FFFD. The warning
  // must not fail the run or get into the output stream.
  EXPECT_EQ(
      run.errors,
      "Warning: the page holds bytes that are not UTF-8; they are shown as \"\xEF\xBF\xBD\".\n");
}

// A page of the event's results history, as the browser saved it (its
// address in a comment after the document type), is drafted with a warning;
// the same page saved from the latest results gets none.
TEST(RunCommandLine, WarnsOfAPageFromTheResultsHistory) {
  const fs::path sample = testing::SharedDir() / "pages" / "p007-oldmill.html";
  if (testing::SharedDir().empty() || !fs::exists(sample)) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no sample pages");
  }
  const std::string text = testing::ReadFile(sample);
  // Index of the first character after the first line, so the comment lands behind the document
  // type. If the text had no line break, npos + 1 would wrap to 0 and the comment would go to the
  // very front.
  const auto line_end = text.find('\n') + 1;
  // The address decides only whether there is a warning. The history address ends in 1 while the
  // message says #378, so that number is taken from the page itself.
  const struct {
    const char* name;
    const char* address;
    std::string errors;
  } cases[] = {
      {"history", "https://www.parkrun.com.au/oldmill/results/1/",
       "Warning: this page is the results of event #378, not the latest results; its run counts "
       "are today's, so milestones and first parkruns may not be that day's.\n"},
      {"latest", "https://www.parkrun.com.au/oldmill/results/latestresults/", ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the draft's name at page_00001.html; in a shared folder the
    // second case would get the next number.
    testing::ScopedTempDir dir;
    testing::ScopedEnv no_converter("PATH", dir.path().c_str());
    testing::ScopedEnv no_templates("XDG_CONFIG_HOME", dir.path().c_str());
    // The number in brackets is the length of the address that follows it, computed here so that
    // the two always agree. The history address gives "(45)".
    const std::string comment = "<!-- saved from url=(" +
                                std::to_string(std::string_view(c.address).size()) + ")" +
                                c.address + " -->\n";
    const fs::path page =
        dir.Write("page.html", text.substr(0, line_end) + comment + text.substr(line_end));
    const Outcome run = RunArguments({page.string()});
    EXPECT_TRUE(run.ok) << c.name << ": " << run.output;
    EXPECT_TRUE(fs::exists(dir.path() / "page_00001.html")) << c.name;
    EXPECT_EQ(run.errors, c.errors) << c.name;
  }
}

// The steps build on each other in one home folder: each export finds the copies left by the ones
// before it, so their order decides which number comes next.
TEST(ExportBuiltInTemplate, NeverOverwritesAnEarlierCopy) {
  testing::ScopedTempDir home;
  testing::ScopedTempDir work;
  testing::ScopedEnv env("HOME", home.path().c_str());
  // Declared after `work` and so destroyed before it: the process leaves the temporary folder
  // before that object ends.
  ScopedCurrentPath cwd(work.path());
  // The English template, whatever the language of the user.
  const std::string expected = LinesText(BuiltInTemplateLines(LanguageOfCode("en")));

  // Without a desktop folder the copy goes to the current folder.
  std::ostringstream out;
  // Built from current_path and not from work.path(), because the two can spell the same folder
  // differently when a link lies on the way to it.
  const auto here = fs::current_path() / "quorvel-template.html";
  EXPECT_EQ(ExportBuiltInTemplate(out), here.string());
  EXPECT_EQ(out.str(), "Template exported to: " + here.string() + "\n");

  // From here on the exports go to the desktop folder. The copy already in the current folder does
  // not count towards the numbering there.
  fs::create_directory(home.path() / "Desktop");
  const auto first = home.path() / "Desktop/quorvel-template.html";
  const auto second = home.path() / "Desktop/quorvel-template_00001.html";
  out.str("");
  EXPECT_EQ(ExportBuiltInTemplate(out), first.string());
  // The added line makes the first copy differ from the template, so a second export that wrote
  // over it would show in the comparison below.
  std::ofstream(first, std::ios::app) << "edited\n";
  EXPECT_EQ(ExportBuiltInTemplate(out), second.string());
  EXPECT_EQ(out.str(), "Template exported to: " + first.string() + "\n" +
                           "Template exported to: " + second.string() + "\n");
  EXPECT_EQ(testing::ReadFile(first), expected + "edited\n");
  EXPECT_EQ(testing::ReadFile(second), expected);

  // A link at the next name, though it leads nowhere, is passed over and
  // never written through.
  const auto link = home.path() / "Desktop/quorvel-template_00002.html";
  const auto third = home.path() / "Desktop/quorvel-template_00003.html";
  // Asking whether a file exists follows the link and answers no, so a plain existence test would
  // take this name as free. The export has to treat the link itself as an occupied name.
  fs::create_symlink(work.path() / "elsewhere.html", link);
  EXPECT_EQ(ExportBuiltInTemplate(out), third.string());
  EXPECT_EQ(testing::ReadFile(third), expected);
  // The link's target would appear here if the export had opened the name and written through it.
  EXPECT_FALSE(fs::exists(work.path() / "elsewhere.html"));

  // A name that cannot be created: reported, and no path is claimed. A
  // desktop folder whose path leaves no room for the file's name makes one.
  std::string deep = home.path().string() + "/long";
  // Lengthens the path by 101 characters at a time, a slash and a name of 100, while it stays
  // under 4000. With a short temporary path it ends between 3899 and 3999 characters.
  while (deep.size() + 101 < 4000) {
    deep += "/" + std::string(100, 'd');
  }
  // Fills the path up to exactly 4081 characters. The last name then has 81 to 181 letters, below
  // the usual limit of 255 for one name. "/Desktop" brings the path to 4089, which Linux still
  // accepts within its 4096 bytes including the final null, but "/quorvel-template.html" adds 22
  // and makes 4111, which it refuses.
  deep += "/" + std::string(4081 - deep.size() - 1, 'e');
  fs::create_directories(deep + "/Desktop");
  // Stays in force for the RunArguments call at the end as well, so that run meets the same
  // failure.
  testing::ScopedEnv deep_home("HOME", deep.c_str());
  out.str("");
  EXPECT_EQ(ExportBuiltInTemplate(out), "");
  EXPECT_EQ(out.str(), "** ERROR: Unable to create file \"" + deep +
                           "/Desktop/quorvel-template.html\": File name too long\n");
  // The same failure through the command line: the run counts as failed but is still over, so no
  // dialog opens after it.
  const Outcome run = RunArguments({"--export-template"});
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.terminated);
}

// The dialog stand-in: records that it ran and what it was prefilled with.
int dialog_runs = 0;
// Kept outside FakeDialog, whose parameters give it no way to report to the test. The loop over
// the cases resets this and the counter before each run.
std::string dialog_input;
// Returns 7 because the other cases end in 0 or 1; a status of 7 shows that the dialog's own
// result was passed on unchanged.
int FakeDialog(Application&, const DialogStart& start, std::ostream&, std::ostream&) {
  ++dialog_runs;
  dialog_input = start.input;
  return 7;
}

// Takes the arguments by value because argv needs writable characters. The pointers refer to the
// strings of this copy, which must not be changed or moved until RunProgram is done. Unlike
// RunArguments, the list must begin with the program name.
int RunProgramWith(Strings arguments, DialogRunner runner, std::string& out, std::string& err) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  std::ostringstream out_stream, err_stream;
  const ProgramEnd end =
      RunProgram(static_cast<int>(argv.size()), argv.data(), runner, out_stream, err_stream);
  out = out_stream.str();
  err = err_stream.str();
  EXPECT_EQ(end.signal, 0);
  return end.status;
}

TEST(RunProgram, OpensTheDialogOnlyWhenItCan) {
  struct Case {
    const char* name;
    // Null and "" both count as no display. The first case has null here and "" for Wayland, and
    // the dialog is refused.
    const char* display;
    const char* wayland;
    const char* platform;  // QT_QPA_PLATFORM
    // Null means a build without a dialog, which has a message of its own even when a display is
    // there.
    DialogRunner runner;
    Strings arguments;
    int status;
    int dialog_runs;
    const char* err;
  };
  const char* const kNoDisplay =
      "quorvel: no display available for the dialog; name a results page to run without it: "
      "quorvel PAGE.html\n";
  const char* const kNoScreen =
      "quorvel: the dialog needs a screen; give the page on the command line\n";
  // The platform is judged before the display: "offscreen" without a display gives the screen
  // message, not the display one. Its name is compared without regard to case and without what
  // follows the colon, and in a list such as "minimal;xcb" the first name decides. A platform
  // given as an argument wins over the variable, as in the case with "xcb" set and
  // --platform=minimal passed. Help is printed whatever the platform.
  const Case cases[] = {
      {"no display", nullptr, "", nullptr, FakeDialog, {"/usr/bin/quorvel"}, 1, 0, kNoDisplay},
      {"X display",
       ":99",
       nullptr,
       nullptr,
       FakeDialog,
       {"quorvel", "--dialog", "a.html"},
       7,
       1,
       ""},
      {"Wayland display",
       "",
       "wayland-0",
       nullptr,
       FakeDialog,
       {"quorvel", "a.html", "--dialog"},
       7,
       1,
       ""},
      {"no dialog built",
       ":99",
       nullptr,
       nullptr,
       nullptr,
       {"quorvel"},
       1,
       0,
       "quorvel: this build has no dialog; name a results page to run without it: "
       "quorvel PAGE.html\n"},
      {"help", ":99", nullptr, nullptr, FakeDialog, {"quorvel", "-h"}, 0, 0, ""},
      // Platforms that show no window: the dialog would run unseen for ever.
      {"offscreen",
       ":99",
       nullptr,
       "offscreen",
       FakeDialog,
       {"quorvel", "--dialog"},
       1,
       0,
       kNoScreen},
      {"offscreen without a display",
       nullptr,
       nullptr,
       "offscreen",
       FakeDialog,
       {"quorvel"},
       1,
       0,
       kNoScreen},
      {"offscreen with options, in capitals",
       ":99",
       nullptr,
       "OFFSCREEN:fontengine=freetype",
       FakeDialog,
       {"quorvel"},
       1,
       0,
       kNoScreen},
      {"minimal before a fallback",
       ":99",
       nullptr,
       "minimal;xcb",
       FakeDialog,
       {"quorvel"},
       1,
       0,
       kNoScreen},
      {"-platform offscreen",
       ":99",
       nullptr,
       nullptr,
       FakeDialog,
       {"quorvel", "-platform", "offscreen"},
       1,
       0,
       kNoScreen},
      {"--platform=minimal",
       ":99",
       nullptr,
       "xcb",
       FakeDialog,
       {"quorvel", "--platform=minimal"},
       1,
       0,
       kNoScreen},
      {"a platform with a screen",
       ":99",
       nullptr,
       "xcb",
       FakeDialog,
       {"quorvel", "--dialog", "a.html"},
       7,
       1,
       ""},
      {"a batch run needs no screen",
       nullptr,
       nullptr,
       "offscreen",
       FakeDialog,
       {"quorvel", "--help"},
       0,
       0,
       ""},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv display("DISPLAY", c.display);
    testing::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    testing::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    dialog_runs = 0;
    dialog_input.clear();
    std::string out, err;
    EXPECT_EQ(RunProgramWith(c.arguments, c.runner, out, err), c.status) << c.name;
    EXPECT_EQ(dialog_runs, c.dialog_runs) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
    // Every case that opens the dialog names a.html, so one expected value serves them all.
    if (c.dialog_runs > 0) {
      EXPECT_EQ(dialog_input, "a.html") << c.name;
    }
    EXPECT_EQ(CommandLine, nullptr) << c.name;  // released at exit
  }
}

// Runs the built program in `folder` without a display and without soffice,
// after the shell commands `setup` (such as a ulimit), when given.
int RunBinary(const fs::path& folder, const std::string& arguments, std::string& out,
              std::string& err, const std::string& setup = "true") {
  // The parts are joined with && in one shell, so a limit set by `setup` carries over to the
  // program, and the default "true" keeps the chain valid. The redirections belong to the program
  // alone. QUORVEL_BINARY has to be an absolute path, as the folder and PATH change before it is
  // started. `arguments` goes in unquoted, so callers quote what the shell would split.
  const std::string command = "cd '" + folder.string() + "' && " + setup +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY PATH=/nonexistent '" +
                              QUORVEL_BINARY + "' " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  out = testing::ReadFile(folder / "out.txt");
  err = testing::ReadFile(folder / "err.txt");
  // WEXITSTATUS means something only after a normal exit; -1 is a value no exit status can have.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QuorvelBinary, ExitStatusesAndOutput) {
  testing::ScopedTempDir dir;
  // Links are resolved first, because the draft's path printed for a relative page starts from the
  // current folder as the system reports it.
  const fs::path folder = fs::canonical(dir.path());
  std::string out, err;

  EXPECT_EQ(RunBinary(folder, "--help", out, err), 0);
  EXPECT_TRUE(out.starts_with("\nquorvel\n\nGenerate a draft event report")) << out;
  EXPECT_NE(out.find("\nUsage: quorvel [options] [parameters]\n\nOptions:\n"), std::string::npos);
  EXPECT_EQ(err, "");

  // No arguments means the dialog, and RunBinary removes both display variables, so the refusal is
  // the expected end.
  EXPECT_EQ(RunBinary(folder, "", out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "quorvel: no display available for the dialog; name a results page to run without "
            "it: quorvel PAGE.html\n");

  EXPECT_EQ(RunBinary(folder, "missing.html", out, err), 1);
  EXPECT_EQ(out, "** ERROR: Not found: missing.html\n");

  // Every result is one line: a path with a line break is refused.
  std::ofstream(folder / "odd\nname.html") << "page";
  // The single quotes carry the real line break through the shell. In the message it is shown as
  // the two characters \n, which keeps the error on one line.
  EXPECT_EQ(RunBinary(folder, "'odd\nname.html'", out, err), 1);
  EXPECT_EQ(out,
            "** ERROR: The path holds a line break, which quorvel does not accept: "
            "\"odd\\nname.html\"\n");
  // The refused page leaves no draft: besides the page there are only the two files RunBinary
  // redirects into.
  EXPECT_EQ(testing::FolderContent(folder),
            (std::vector<std::string>{"err.txt", "odd\nname.html", "out.txt"}));

  const fs::path page = testing::SharedDir() / "pages" / "p007-oldmill.html";
  // Comes this late so that the checks above run even where the sample pages are not available.
  if (testing::SharedDir().empty() || !fs::exists(page)) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("no shared sample pages");
  }
  fs::copy_file(page, folder / "page.html");
  EXPECT_EQ(RunBinary(folder, "-t builtin page.html", out, err), 0) << out << err;
  EXPECT_EQ(out, "Using built-in template\nDONE--OUTPUT TO:\n" +
                     (folder / "page_00001.html").string() + "\n\n");
  EXPECT_TRUE(fs::exists(folder / "page_00001.html"));
}

// On a platform that shows no window the dialog would run unseen and never
// end: the program refuses it at start-up, with a display there or not.
TEST(QuorvelBinary, RefusesTheDialogOnAPlatformWithoutAScreen) {
  testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  // The platform comes from the variable in three runs and from an option in the last. The second
  // run has no --dialog but no page either, which leads to the dialog all the same. The third has
  // no display and must still get the screen message.
  for (const char* run :
       {"DISPLAY=:65000 QT_QPA_PLATFORM=offscreen '%s' --dialog",
        "DISPLAY=:65000 QT_QPA_PLATFORM=minimal '%s'", "QT_QPA_PLATFORM=offscreen '%s' --dialog",
        "DISPLAY=:65000 '%s' -platform offscreen --dialog"}) {
    std::string command(run);
    command.replace(command.find("%s"), 2, QUORVEL_BINARY);
    const auto start = std::chrono::steady_clock::now();
    // env first drops the three variables and then applies the assignments that open `command`, so
    // each run sees only the settings it names. The time limit keeps a dialog that did open from
    // blocking the whole test.
    const int status = std::system(("cd '" + folder.string() +
                                    "' && timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "
                                    "-u QT_QPA_PLATFORM PATH=/nonexistent " +
                                    command + " >out.txt 2>err.txt")
                                       .c_str());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status)) << run;
    EXPECT_EQ(WEXITSTATUS(status), 1) << run;  // 124 when it had to be ended
    EXPECT_LT(seconds.count(), 10) << run;
    EXPECT_EQ(testing::ReadFile(folder / "err.txt"),
              "quorvel: the dialog needs a screen; give the page on the command line\n")
        << run;
  }
}

// Runs of the program at once into one folder, over several rounds: each
// gets a draft of its own, whole, and prints its own path. Every run renders
// its own template, of its own length, so that a draft written over another
// one shows.
TEST(QuorvelBinary, RunsAtOnceNeverShareADraft) {
  // Sixteen processes compete in each of four rounds, 64 runs in all, numbered 0 to 63. Later
  // rounds also meet the drafts of the earlier ones.
  constexpr int kRuns = 16;
  constexpr int kRounds = 4;
  testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  fs::copy_file(testing::SourceDir() / "examples/latestresults.html", folder / "page.html");
  fs::create_directory(folder / "out");

  // Maps each printed path to the run that printed it, so a path that turns up twice is noticed on
  // insertion.
  std::map<std::string, int> runs_by_path;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> children;
    for (int k = 0; k < kRuns; ++k) {
      const int run = round * kRuns + k;
      const std::string id = std::to_string(run);
      // The stream is a temporary and closes at the end of this statement, so the template is
      // complete before the child starts. Run 1 gets 997 letters and run 6 gets 5982 % 5000 = 982;
      // since 997 and 5000 share no factor, no two of the 64 runs get the same length.
      std::ofstream(folder / ("t" + id + ".html")) << "<p>run " << id << "</p>\n"
                                                   << std::string(run * 997 % 5000, 'x') << "\n";
      const std::string command = "cd '" + folder.string() + "' && PATH=/nonexistent '" +
                                  QUORVEL_BINARY + "' -t t" + id + ".html -o out/ page.html >o" +
                                  id + ".txt 2>&1";
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell could not be started. _exit ends the child at once; without
        // it the child would carry on with the test as a second copy of the parent.
        _exit(127);
      }
      children.push_back(child);
    }
    // Waiting starts only after the whole round has been launched, otherwise the runs would follow
    // one another and never compete.
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }

  const std::string head = "DONE--OUTPUT TO:\n";
  for (int run = 0; run < kRuns * kRounds; ++run) {
    const std::string id = std::to_string(run);
    const std::string printed = testing::ReadFile(folder / ("o" + id + ".txt"));
    // Searched for rather than expected at the start, since other lines can precede it and the
    // error stream goes into the same file.
    const auto at = printed.find(head);
    ASSERT_NE(at, std::string::npos) << printed;
    // Drops the two line breaks after the path. With "/p" as the path the text has 17 + 2 + 2 = 21
    // characters, and 21 - 0 - 17 - 2 leaves 2.
    const std::string path =
        printed.substr(at + head.size(), printed.size() - at - head.size() - 2);
    EXPECT_TRUE(runs_by_path.emplace(path, run).second) << path << " printed twice";
    // The template names no character set, so the program puts the meta line in front of it. The
    // rest must match this run's number and length exactly, which a mixed or cut draft would not.
    EXPECT_EQ(testing::ReadFile(path), "<meta charset=\"utf-8\">\n<p>run " + id + "</p>\n" +
                                           std::string(run * 997 % 5000, 'x') + "\n")
        << path;
  }
  // As many entries as runs: nothing was lost, and no temporary file was left beside the drafts.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()),
            kRuns * kRounds);
}

// Running out of memory ends a run with the error line and status 1, never an
// abort, and leaves no draft behind. Nested sections over the volunteers make
// a draft that stays below the renderer's bound but needs more memory than
// the run is given.
TEST(QuorvelBinary, ReportsRunningOutOfMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer cannot start under a limit on address space";
#endif
  testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  fs::copy_file(testing::SourceDir() / "examples/latestresults.html", folder / "page.html");
  fs::create_directory(folder / "out");
  // Four sections over the same list multiply: 20 volunteers would give 20 to the fourth power,
  // 160,000 paragraphs of over 300 bytes each, roughly 50 MB before any working copies.
  std::ofstream(folder / "deep.html")
      << "{{#volunteers.list}}{{#volunteers.list}}"
      << "{{#volunteers.list}}{{#volunteers.list}}<p>{{name}} " << std::string(300, 'x') << "</p>\n"
      << "{{/volunteers.list}}{{/volunteers.list}}"
      << "{{/volunteers.list}}{{/volunteers.list}}";
  std::string out, err;
  // ulimit -v counts in kilobytes, so this allows 200 MB of address space. The shell sets the
  // limit on itself and the program inherits it.
  EXPECT_EQ(RunBinary(folder, "-t deep.html -o out/ page.html", out, err, "ulimit -v 204800"), 1)
      << out << err;
  // Only the end is compared, since progress lines may come before the error.
  EXPECT_TRUE(out.ends_with("** ERROR: Out of memory: the report could not be finished\n")) << out;
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fs::is_empty(folder / "out"));
}

}  // namespace
}  // namespace quorvel
