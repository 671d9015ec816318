/*
 * Tests a report job from its path arguments to the finished drafts. The first groups call the
 * resolving steps one at a time: input page, templates folder, template list and output file, then
 * ResolveFiles, which joins them. The later groups run RunReportJob on a copy of the sample page
 * and compare the message, the printed lines and the files left behind. Since the results depend
 * on HOME, XDG_CONFIG_HOME, PATH and the working folder, the tests set those they need through
 * scoped objects. Output arguments start with marker values, so that a changed or an untouched one
 * shows.
 */
#include "output/report_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "processes.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// What every message for a file that is no results page ends with.
constexpr char kAdvice[] =
    " Open your event's latest results page in the browser and save it as \"Web page, HTML "
    "only\".";

// Lists subfolders as well as files, by paths relative to the folder. The order in which a
// directory is read is unspecified, so the names are sorted to make two listings comparable. A
// link to a folder is listed but not entered.
std::vector<std::string> FolderContent(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ResolveInputFile, TakesThePhysicalPathOfARegularFile) {
  testing::ScopedTempDir dir;
  // The expected paths of the linked inputs are built from this root, so they match physical paths
  // as long as the root itself contains no link.
  const std::string root = dir.path().string();
  const auto page = dir.Write("pages/latestresults.html", "page");
  fs::create_directory_symlink(root + "/pages", root + "/linked-folder");
  // Reaching the page from here takes two links: this one, whose relative target starts at the
  // root, and then the linked folder inside that target.
  fs::create_symlink("linked-folder/latestresults.html", root + "/link-to-link");
  fs::create_directory(root + "/saved");
  // A relative target counts from the folder of the link, not from the working folder:
  // saved/../pages/./latestresults.html becomes pages/latestresults.html.
  fs::create_symlink("../pages/./latestresults.html", root + "/saved/relative.html");
  fs::create_symlink(root + "/missing.html", root + "/dangling.html");
  // The pipe has no writer, so a plain open for reading would block and the test would hang
  // instead of failing.
  ASSERT_EQ(mkfifo((root + "/pipe.html").c_str(), 0600), 0);
  fs::create_symlink(root + "/pipe.html", root + "/link-to-pipe.html");
  // chainN reaches the page through N + 1 links: twelve resolve, thirteen
  // are too many.
  fs::create_symlink(page, root + "/chain0");
  for (int i = 1; i <= 12; ++i) {
    fs::create_symlink("chain" + std::to_string(i - 1), root + "/chain" + std::to_string(i));
  }

  const struct {
    const char* name;
    std::string input;
    std::string resolved;  // empty: failure
    std::string message;
  } cases[] = {
      {"plain file", page.string(), page.string(), ""},
      {"dot kept without links", root + "/./pages/latestresults.html",
       root + "/./pages/latestresults.html", ""},
      {"linked folder", root + "/linked-folder/latestresults.html", page.string(), ""},
      {"link through a linked folder", root + "/link-to-link", page.string(), ""},
      {"relative target", root + "/saved/relative.html", page.string(), ""},
      {"twelve links", root + "/chain11", page.string(), ""},
      {"thirteen links", root + "/chain12", "",
       "Could not resolve file name: " + root + "/chain12"},
      // Each kind is told without opening it: a named pipe must not wait.
      {"folder", root + "/pages", "",
       "\"" + root + "/pages\" is a folder, not a web page." + kAdvice},
      {"named pipe", root + "/pipe.html", "",
       "\"" + root + "/pipe.html\" is a named pipe, not a web page." + kAdvice},
      {"link to a named pipe", root + "/link-to-pipe.html", "",
       "\"" + root + "/link-to-pipe.html\" is a named pipe, not a web page." + kAdvice},
      {"device", "/dev/null", "",
       std::string("\"/dev/null\" is a device, not a web page.") + kAdvice},
      {"missing", root + "/nothing.html", "", "Not found: " + root + "/nothing.html"},
      {"dangling link", root + "/dangling.html", "", "Not found: " + root + "/dangling.html"},
      {"empty", "", "", "Not found: "},
      {"web address", "https://www.parkrun.org.uk/riverside/results/latestresults/", "",
       "\"https://www.parkrun.org.uk/riverside/results/latestresults/\" is a web address, not "
       "a saved page. Open your event's latest results page in the browser and save it as "
       "\"Web page, HTML only\"."},
  };
  for (const auto& c : cases) {
    // A case with an empty message expects success. The two markers check both sides of the
    // contract: success clears the old message, and failure leaves the resolved path as it was.
    std::string resolved = "untouched";
    std::string message = "old";
    EXPECT_EQ(ResolveInputFile(c.input, resolved, message), c.message.empty()) << c.name;
    EXPECT_EQ(resolved, c.message.empty() ? c.resolved : "untouched") << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(ResolveInputFile, KeepsARelativePathWithoutLinks) {
  testing::ScopedTempDir dir;
  dir.Write("pages/latestresults.html", "page");
  fs::create_directory_symlink("pages", dir.path() / "linked");
  // Declared after dir, so it is destroyed first and the process has left the folder before dir is
  // cleaned up. The same order holds wherever a test enters its own temporary folder.
  testing::ScopedWorkingFolder working(dir.path());
  std::string resolved;
  std::string message;
  ASSERT_TRUE(ResolveInputFile("pages/latestresults.html", resolved, message));
  EXPECT_EQ(resolved, "pages/latestresults.html");
  // Following the link swaps "linked" for its target "pages" but does not make the path absolute.
  ASSERT_TRUE(ResolveInputFile("linked/latestresults.html", resolved, message));
  EXPECT_EQ(resolved, "pages/latestresults.html");
}

TEST(TemplatesFolder, FollowsTheConfigurationHome) {
  // A non-empty XDG_CONFIG_HOME wins over HOME, and an empty one counts as unset. A slash at the
  // end of either value is not doubled. With neither usable, the folder is relative to the working
  // folder.
  const struct {
    const char* xdg_config_home;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/cfg", "/home/ann", "/cfg/quorvel/templates/"},
      {"/cfg/", "/home/ann", "/cfg/quorvel/templates/"},
      {"", "/home/ann", "/home/ann/.config/quorvel/templates/"},
      {nullptr, "/home/ann/", "/home/ann/.config/quorvel/templates/"},
      {nullptr, "", ".config/quorvel/templates/"},
      {nullptr, nullptr, ".config/quorvel/templates/"},
  };
  for (const auto& c : cases) {
    // A null value stands for an unset variable. Both objects live for one round of the loop, so
    // no case sees the values of the one before.
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    testing::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(TemplatesFolder(), c.folder) << (c.xdg_config_home ? c.xdg_config_home : "(unset)")
                                           << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(ResolveTemplates, TurnsTheSelectorIntoTheTemplateList) {
  testing::ScopedTempDir dir;
  const std::string root = dir.path().string();
  const auto mine = dir.Write("mine.html", "{{event_name}}");
  // The working folder holds files with both spellings. The upper-case word still selects the
  // built-in template, while the lower-case one is taken as the path of the file.
  dir.Write("BUILTIN", "a file of that name");
  dir.Write("builtin", "a template file");
  // This folder does not exist yet, so a selector that finds no file falls through the templates
  // folder to the built-in template.
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", (root + "/config").c_str());
  testing::ScopedWorkingFolder working(root);

  const struct {
    const char* name;
    std::string selector;
    TextLines templates;
  } cases[] = {
      {"word", "BUILTIN", {"BUILTIN"}},
      {"file", mine.string(), {mine.string()}},
      {"missing file, no folder", root + "/gone.html", {"BUILTIN"}},
      {"lower case word is a path", "builtin", {"builtin"}},
      {"empty, no folder", "", {"BUILTIN"}},
  };
  for (const auto& c : cases) {
    // The stale entry shows that the list is replaced, not added to.
    TextLines templates = {"stale"};
    std::string message = "old";
    EXPECT_TRUE(ResolveTemplates(c.selector, templates, message)) << c.name;
    EXPECT_EQ(templates, c.templates) << c.name;
    EXPECT_EQ(message, "") << c.name;
  }

  // An existing templates folder without files gives the same result as a missing one.
  fs::create_directories(root + "/config/quorvel/templates");
  TextLines templates;
  std::string message;
  ResolveTemplates("", templates, message);
  EXPECT_EQ(templates, TextLines{"BUILTIN"}) << "empty folder";
}

TEST(ResolveTemplates, ListsTheFolderBeforeItsSubfolders) {
  testing::ScopedTempDir dir;
  const std::string folder = dir.path().string() + "/config/quorvel/templates/";
  dir.Write("config/quorvel/templates/a/deep/c.html", "c");
  dir.Write("config/quorvel/templates/b.txt", "b");
  dir.Write("config/quorvel/templates/z.html", "z");
  dir.Write("config/quorvel/templates/a/a.html", "a");
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", (dir.path() / "config").c_str());

  // All three selectors lead to the folder: an empty one, a word that names no file, and the path
  // of a missing file. The second relies on the folder the tests run in holding no file called
  // "builtin".
  for (const std::string& selector : TextLines{"", "builtin", folder + "none.html"}) {
    TextLines templates;
    std::string message;
    ASSERT_TRUE(ResolveTemplates(selector, templates, message));
    // This has to stop the test on a wrong size, because the sort below reaches two entries into
    // the list.
    ASSERT_EQ(templates.size(), 4u) << selector;
    // Files within one folder come in no fixed order, so b.txt and z.html are sorted before the
    // comparison. The other two are not: each is alone at its depth, and a/a.html must come before
    // a/deep/c.html.
    std::sort(templates.begin(), templates.begin() + 2);
    EXPECT_EQ(templates, (TextLines{folder + "b.txt", folder + "z.html", folder + "a/a.html",
                                    folder + "a/deep/c.html"}))
        << selector;
  }
}

TEST(ResolveOutputFile, ExpandsThePathAndChecksItsFolder) {
  testing::ScopedTempDir dir;
  const std::string root = dir.path().string();
  const std::string input = dir.Write("pages/latestresults.html", "page").string();
  fs::create_directories(root + "/home/reports");
  fs::create_directories(root + "/out");
  testing::ScopedEnv home("HOME", (root + "/home").c_str());
  // Relative outputs count from root/out. For "./../home/./reports/../r.html" the first ".." leads
  // from out to the root, and the second takes reports away again, which gives root/home/r.html.
  testing::ScopedWorkingFolder working(root + "/out");

  // An empty output yields the input path itself, and an output that is an existing folder takes
  // the input's file name. A "~" means HOME when it stands alone or before a slash; "~ann" is an
  // ordinary name. An existing file used as a folder is reported as not writable, whereas a path
  // below that file is reported as not existing.
  const struct {
    const char* name;
    std::string output;
    std::string resolved;  // empty: failure
    std::string message;
  } cases[] = {
      {"empty", "", input, ""},
      {"file", root + "/out/report.html", root + "/out/report.html", ""},
      {"relative", "report", root + "/out/report", ""},
      {"home", "~/report.html", root + "/home/report.html", ""},
      {"home folder", "~", root + "/home/latestresults.html", ""},
      {"folder", root + "/home/reports", root + "/home/reports/latestresults.html", ""},
      {"folder with slash", "../out/", root + "/out/latestresults.html", ""},
      {"working folder", ".", root + "/out/latestresults.html", ""},
      {"dot segments", "./../home/./reports/../r.html", root + "/home/r.html", ""},
      {"not home", "~ann/r.html", root + "/out/~ann/r.html",
       "Output folder does not exist: " + root + "/out/~ann"},
      {"missing folder", root + "/missing/r.html", "",
       "Output folder does not exist: " + root + "/missing"},
      {"missing folder with slash", "new/", "",
       "Output folder does not exist: " + root + "/out/new"},
      {"file as folder", input + "/r.html", "", "Output folder not writable: " + input},
      {"below a file", input + "/sub/r.html", "",
       "Output folder does not exist: " + input + "/sub"},
  };
  for (const auto& c : cases) {
    std::string resolved = "untouched";
    std::string message = "old";
    EXPECT_EQ(ResolveOutputFile(input, c.output, resolved, message), c.message.empty()) << c.name;
    // The message alone decides what is expected: where one is set, the marker must survive,
    // whatever the table's resolved field says.
    EXPECT_EQ(resolved, c.message.empty() ? c.resolved : "untouched") << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

// A folder whose disk is full is named so, not as one that may not be
// written.
TEST(ResolveOutputFile, NamesAFullDisk) {
  testing::ScopedTempDir dir;
  const std::string input = dir.Write("latestresults.html", "page").string();
  const fs::path folder = dir.path() / "full";
  fs::create_directory(folder);
  // The mount point has to exist first, hence the folder created above. Being declared after dir,
  // the disk is unmounted before dir is destroyed.
  const testing::ScopedSmallDisk disk(folder, "full");
  if (!disk.Mounted()) {
    GTEST_SKIP() << "mounting a small file system needs root";
  }
  std::string resolved = "untouched";
  std::string message;
  EXPECT_FALSE(ResolveOutputFile(input, (folder / "r.html").string(), resolved, message));
  EXPECT_EQ(message, "Output folder " + folder.string() + ": the disk is full");
  EXPECT_EQ(resolved, "untouched");
  EXPECT_EQ(testing::FolderContent(folder), std::vector<std::string>{".filler"});
}

TEST(ResolveOutputFile, ProbesTheFolderWithoutTouchingItsFiles) {
  testing::ScopedTempDir dir;
  const std::string input = dir.Write("latestresults.html", "page").string();
  dir.Write(".quorvel-probe", "mine");
  dir.Write("probe.tmp", "mine too");
  // The names this process's probe would take first: a file, and a link that
  // leads nowhere (writing through it would create its target).
  const std::string probe = ".quorvel-probe-" + std::to_string(getpid());
  dir.Write(probe + ".tmp", "mine as well");
  // A check that follows links would report this name as free, since its target does not exist.
  // The probe has to notice the link itself and move on to another name.
  fs::create_symlink(dir.path() / "target.html", dir.path() / (probe + "_00001.tmp"));
  // Taken after the last file is set up, so a probe file left behind, a lost file or a newly
  // created target.html would make the later listing differ.
  const auto before = FolderContent(dir.path());
  std::string resolved;
  std::string message;
  ASSERT_TRUE(ResolveOutputFile(input, "", resolved, message));
  EXPECT_EQ(FolderContent(dir.path()), before);
  EXPECT_EQ(testing::ReadFile(dir.path() / ".quorvel-probe"), "mine");
  EXPECT_EQ(testing::ReadFile(dir.path() / "probe.tmp"), "mine too");
  EXPECT_EQ(testing::ReadFile(dir.path() / (probe + ".tmp")), "mine as well");
}

TEST(ResolveFiles, StopsAtTheFirstStepThatFails) {
  testing::ScopedTempDir dir;
  const std::string root = dir.path().string();
  const std::string input = dir.Write("latestresults.html", "page").string();
  // The configuration folder does not exist, so the empty selector used below resolves to the
  // built-in template without an error.
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", (root + "/config").c_str());

  const struct {
    const char* name;
    std::string input;
    std::string output;
    std::string message;
  } cases[] = {
      {"input", root + "/none.html", "", "Not found: " + root + "/none.html"},
      {"output", input, root + "/missing/r.html",
       "Output folder does not exist: " + root + "/missing"},
  };
  for (const auto& c : cases) {
    // In the output case, the input and the templates have already been resolved when the failure
    // comes, yet their markers must remain: results are handed over together, once each step has
    // succeeded.
    std::string resolved_input = "untouched";
    TextLines templates = {"untouched"};
    std::string resolved_output = "untouched";
    std::string message;
    EXPECT_FALSE(
        ResolveFiles(c.input, "", c.output, resolved_input, templates, resolved_output, message))
        << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(resolved_input, "untouched") << c.name;
    EXPECT_EQ(templates, TextLines{"untouched"}) << c.name;
    EXPECT_EQ(resolved_output, "untouched") << c.name;
  }

  std::string resolved_input;
  TextLines templates = {"stale"};
  std::string resolved_output;
  std::string message = "old";
  // The output is the folder of the input, so it takes the input's name and both resolved paths
  // are equal. Resolving does not pick a free name; the numbered draft names appear when a job
  // writes.
  ASSERT_TRUE(ResolveFiles(input, "BUILTIN", root + "/", resolved_input, templates, resolved_output,
                           message));
  EXPECT_EQ(resolved_input, input);
  EXPECT_EQ(templates, TextLines{"BUILTIN"});
  EXPECT_EQ(resolved_output, input);
  EXPECT_EQ(message, "");
}

// The result lines name one path a line: a path with a line break in it, as
// given or as it resolves, is refused before anything is written.
TEST(ResolveFiles, RefusesAPathWithALineBreak) {
  testing::ScopedTempDir dir;
  // The system reports the working folder without links, so the root is made canonical to match
  // the last case, where a relative output is joined to that folder.
  const std::string root = fs::canonical(dir.path()).string();
  const std::string input = dir.Write("latestresults.html", "page").string();
  const std::string odd_input = dir.Write("odd\nname.html", "page").string();
  fs::create_symlink("odd\nname.html", root + "/link.html");
  fs::create_directories(root + "/a\rb");
  // The empty selector would list this file, so the cases about other paths mostly pass "BUILTIN".
  // The control character case can leave the selector empty because its input is refused first.
  dir.Write("config/quorvel/templates/x\ny.html", "{{event_name}}");
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", (root + "/config").c_str());
  const std::string kRefused = "The path holds a line break, which quorvel does not accept: \"";

  // The message shows control characters in escaped form and so stays on one line itself: a line
  // feed appears as \n, a carriage return as \r, and others as two hex digits, such as \x09 for a
  // tab.
  const struct {
    const char* name;
    std::string input;
    std::string selector;
    std::string output;
    std::string working_folder;
    std::string message;
  } cases[] = {
      {"input", odd_input, "BUILTIN", "", root, kRefused + root + "/odd\\nname.html\""},
      {"output", input, "BUILTIN", root + "/r\n.html", root, kRefused + root + "/r\\n.html\""},
      {"template", input, root + "/t\r\n.html", "", root, kRefused + root + "/t\\r\\n.html\""},
      {"other control characters shown too", "\x01\t\n\x7f", "", "", root,
       kRefused + "\\x01\\x09\\n\\x7f\""},
      {"a link's target", root + "/link.html", "BUILTIN", "", root,
       kRefused + root + "/odd\\nname.html\""},
      {"a file of the templates folder", input, "", "", root,
       kRefused + root + "/config/quorvel/templates/x\\ny.html\""},
      {"the working folder", input, "BUILTIN", "r.html", root + "/a\rb",
       kRefused + root + "/a\\rb/r.html\""},
  };
  for (const auto& c : cases) {
    // Listed anew for each case. An output check creates a probe file, so equal listings show that
    // none was left behind and no draft was written.
    const std::vector<std::string> before = FolderContent(root);
    testing::ScopedWorkingFolder working(c.working_folder);
    std::string resolved_input = "untouched";
    TextLines templates = {"untouched"};
    std::string resolved_output = "untouched";
    std::string message;
    EXPECT_FALSE(ResolveFiles(c.input, c.selector, c.output, resolved_input, templates,
                              resolved_output, message))
        << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(resolved_input, "untouched") << c.name;
    EXPECT_EQ(resolved_output, "untouched") << c.name;
    EXPECT_EQ(FolderContent(root), before) << c.name;
    EXPECT_EQ(FolderContent(root + "/a\rb"), std::vector<std::string>{}) << c.name;
  }
}

TEST(RunReportJob, PrintsAnEmptyContextWhenTheJobFailsEarly) {
  testing::ScopedTempDir dir;
  const std::string input = (dir.path() / "none.html").string();
  std::ostringstream out;
  std::string message;
  // With the debug option the context is printed even though the job failed while resolving its
  // input. Nothing had been filled in by then, which leaves an empty object.
  EXPECT_FALSE(RunReportJob(input, "", "", message, {.debug = true, .out = &out}));
  EXPECT_EQ(message, "Not found: " + input);
  EXPECT_EQ(out.str(), "{}\n");

  std::ostringstream quiet;
  EXPECT_FALSE(RunReportJob(input, "", "", message, {.debug = false, .out = &quiet}));
  EXPECT_EQ(quiet.str(), "");
}

// A job on a copy of the sample page in a fresh folder, with soffice off PATH
// and an empty configuration home.
class RunReportJobTest : public ::testing::Test {
 protected:
  // Runs after the members below are initialized, so root_ and page_ are ready. The pages folder
  // must exist before the copy, which does not create folders.
  void SetUp() override {
    fs::create_directories(root_ + "/pages");
    fs::copy_file(testing::SourceDir() / "examples/latestresults.html", page_);
  }

  testing::ScopedTempDir dir_;
  // Members are initialized in the order of their declaration, and each one here is built from
  // those above it: dir_ gives root_, and root_ gives page_ and the three variables. Changing the
  // order would read strings that are not constructed yet. The bin, config and home folders are
  // not created here; a test that needs one makes it.
  const std::string root_ = dir_.path().string();
  const std::string page_ = root_ + "/pages/latestresults.html";
  testing::ScopedEnv path_{"PATH", (root_ + "/bin").c_str()};
  testing::ScopedEnv xdg_{"XDG_CONFIG_HOME", (root_ + "/config").c_str()};
  testing::ScopedEnv home_{"HOME", (root_ + "/home").c_str()};
};

TEST_F(RunReportJobTest, WritesTheDraftBesideThePhysicalPage) {
  fs::create_directories(root_ + "/links");
  fs::create_symlink("../pages/latestresults.html", root_ + "/links/latest.html");
  std::ostringstream out;
  std::string message;
  // The job follows the link, so the draft belongs in pages, not in links. There the page itself
  // holds the name latestresults.html, and the draft moves on to latestresults_00001.html instead
  // of overwriting it.
  ASSERT_TRUE(RunReportJob(root_ + "/links/latest.html", "", "", message, {.out = &out}));
  EXPECT_EQ(message, root_ + "/pages/latestresults_00001.html\n");
  EXPECT_EQ(out.str(), "Using built-in template\n");
  const std::string draft = testing::ReadFile(root_ + "/pages/latestresults_00001.html");
  EXPECT_NE(draft.find("Riverside parkrun - event 412: Saturday, 28 November 2026</h1>"),
            std::string::npos);
  EXPECT_EQ(FolderContent(root_ + "/links"), std::vector<std::string>{"latest.html"});
}

TEST_F(RunReportJobTest, UsesTheBuiltInTemplateOfThePageLanguage) {
  // The sample page in German: its lang attribute and its words.
  std::string page = testing::ReadFile(page_);
  for (const auto& [english, german] : std::initializer_list<std::pair<std::string, std::string>>{
           {"lang=\"en-GB\"", "lang=\"de-DE\""},
           {"age grade", "alterskorrigierte Leistung"},
           {"New PB", "Neue PB"},
           {"First Timer", "Erstteilnahme"},
           {"volunteers who made this event happen:",
            "Ein großes Dankeschön an die Helfenden, die diesen parkrun möglich gemacht haben:"}}) {
    // The search resumes behind the inserted text. Starting again at the same place would loop
    // forever on a replacement that contains its own search text.
    for (auto at = page.find(english); at != std::string::npos;
         at = page.find(english, at + german.size())) {
      page.replace(at, english.size(), german);
    }
  }
  const std::string german = dir_.Write("pages/german.html", page).string();
  std::ostringstream out;
  std::string message;
  ASSERT_TRUE(RunReportJob(german, "BUILTIN", "", message, {.out = &out}));
  EXPECT_EQ(message, root_ + "/pages/german_00001.html\n");
  EXPECT_EQ(out.str(), "Using built-in template\n");
  // A heading in German that none of the replacements above put into the page, so it must come
  // from the template.
  EXPECT_NE(testing::ReadFile(root_ + "/pages/german_00001.html").find("<b>Teilnehmende</b>"),
            std::string::npos);
}

TEST_F(RunReportJobTest, RendersEveryTemplateOfTheTemplatesFolder) {
  const std::string folder = root_ + "/config/quorvel/templates/";
  dir_.Write("config/quorvel/templates/names.html", "{{event_short_name}}");
  dir_.Write("config/quorvel/templates/more/count.html", "{{participants}}");
  fs::create_directories(root_ + "/home/reports");
  std::ostringstream out;
  std::string message;
  // The "~" leads to the fixture's HOME, and the existing reports folder lends the drafts the
  // page's file name. Since no page lies there, the first draft gets the plain name and the second
  // the number. The file directly in the templates folder is rendered before the one in its
  // subfolder.
  ASSERT_TRUE(RunReportJob(page_, "", "~/reports/", message, {.out = &out}));
  const std::string reports = root_ + "/home/reports/";
  EXPECT_EQ(message, reports + "latestresults.html\n" + reports + "latestresults_00001.html\n");
  EXPECT_EQ(out.str(), "Reading template from: " + folder + "names.html\n" +
                           "Reading template from: " + folder + "more/count.html\n");
  EXPECT_EQ(testing::ReadFile(reports + "latestresults.html"),
            "<meta charset=\"utf-8\">\nRiverside\n");
  EXPECT_EQ(testing::ReadFile(reports + "latestresults_00001.html"),
            "<meta charset=\"utf-8\">\n92\n");
}

TEST_F(RunReportJobTest, EndsWithTheMessageOfTheStepThatFailed) {
  const std::string empty_page = dir_.Write("pages/empty.html", "").string();
  const std::string bad_template = dir_.Write("bad.html", "{{#pb.ready?}}").string();
  // A later event heading whose name is spaces before a word ending in
  // "parkrun": each step back over the spaces scans them again, which goes
  // over the search's limit.
  const std::string hostile_page =
      dir_.Write("hostile.html", testing::ReadFile(page_) + "<h1>a" + std::string(200'000, ' ') +
                                     "xparkrun</h1><span class=\"format-date\">b</span>"
                                     "<span>#1</span>")
          .string();
  // For the hostile page, a search that rescans the rest of 200,000 spaces from each of them needs
  // about 200,000 * 200,000 / 2, or 20 billion, steps. The limit turns that into an error message
  // instead of a job that seems to hang.
  const struct {
    const char* name;
    std::string input;
    std::string selector;
    std::string output;
    std::string message;
  } cases[] = {
      {"input", root_ + "/pages", "", "",
       "\"" + root_ + "/pages\" is a folder, not a web page." + kAdvice},
      {"output", page_, "", root_ + "/none/r.html",
       "Output folder does not exist: " + root_ + "/none"},
      {"page", empty_page, "", "",
       "\"" + empty_page +
           "\" is empty. Open your event's latest results page in the browser and save it as "
           "\"Web page, HTML only\"."},
      {"hostile page", hostile_page, "", "",
       "The page is too complex to read: a search for \"^(.*)\\s+parkrun$\" went over its "
       "limit."},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::string message = "old";
    EXPECT_FALSE(RunReportJob(c.input, c.selector, c.output, message, {.out = &out})) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    // Template lines are printed once rendering starts. These cases fail while resolving paths or
    // reading the page, so the stream must still be empty.
    EXPECT_EQ(out.str(), "") << c.name;
  }

  std::ostringstream out;
  std::string message;
  // This failure comes later than those in the table: the page has been read and the template
  // announced before its unclosed section is found.
  EXPECT_FALSE(RunReportJob(page_, bad_template, "", message, {.out = &out}));
  EXPECT_TRUE(message.starts_with("Template ")) << message;
  EXPECT_EQ(out.str(), "Reading template from: " + bad_template + "\n");
  // No draft was left in the output folder. The other two files of this test lie outside pages, so
  // they do not appear in the listing.
  EXPECT_EQ(FolderContent(root_ + "/pages"),
            (std::vector<std::string>{"empty.html", "latestresults.html"}));
}

// Markup in a name reaches the draft as text: a finisher's and a volunteer's
// name with an image tag, and a ">" in attribute values, cost no entry.
TEST_F(RunReportJobTest, NamesReachTheDraftAsText) {
  std::string page = testing::ReadFile(page_);
  // Changes the first match only. If the sample page no longer holds the text, find returns npos
  // and replace throws, so the test cannot pass on an unmarked page.
  const auto replace = [&](std::string_view from, std::string_view to) {
    page.replace(page.find(from), from.size(), to);
  };
  replace("data-name=\"Wendy IBRAHIM\"", "data-name=\"Wendy <img src=x onerror=alert(1)>\"");
  // The link text is given in escaped form and differs from the attribute above, so the draft
  // reveals which was used: this name comes from the link text, and the one replaced next from its
  // attribute.
  replace(">Wendy IBRAHIM</a>", ">Wendy &lt;img src=x&gt; &amp; Co > IBRAHIM</a>");
  replace("data-name=\"Gareth MARSDEN\"",
          "data-name=\"Gareth <img src=x onerror=alert(1)> &amp; > MARSDEN\"");
  const std::string marked = dir_.Write("pages/marked.html", page).string();
  std::ostringstream out;
  std::string message;
  ASSERT_TRUE(RunReportJob(marked, "BUILTIN", "", message, {.debug = true, .out = &out}));
  const std::string draft = testing::ReadFile(root_ + "/pages/marked_00001.html");
  EXPECT_NE(draft.find("Wendy &lt;img src=x&gt; &amp; Co &gt; IBRAHIM"), std::string::npos);
  EXPECT_NE(draft.find("Gareth &lt;img src=x onerror=alert(1)&gt; &amp; &gt; MARSDEN"),
            std::string::npos);
  EXPECT_EQ(draft.find("<img"), std::string::npos);
  // Entities must be decoded on reading and escaped once on writing: "&amp;" becomes "&" and then
  // "&amp;" again. Escaping without decoding would leave "&amp;amp;".
  EXPECT_EQ(draft.find("&amp;amp;"), std::string::npos);
  EXPECT_NE(draft.find("Thanks to these 20 volunteers, who made this event happen:"),
            std::string::npos);
  EXPECT_NE(out.str().find("\n  \"participants\": 92,\n"), std::string::npos);
}

TEST_F(RunReportJobTest, PrintsTheContextWithTheDebugOption) {
  // The event details stage fails on it, leaving the place name.
  const std::string other_page =
      dir_.Write("pages/other.html", "<html><body><p>Nothing here</p></body></html>\n").string();
  std::ostringstream out;
  std::string message;
  EXPECT_FALSE(RunReportJob(other_page, "", "", message, {.debug = true, .out = &out}));
  // What was gathered before the failing stage is still printed, here a single entry.
  EXPECT_EQ(out.str(), "{\n  \"place_name\": \"parkrun\"\n}\n");

  std::ostringstream done;
  ASSERT_TRUE(RunReportJob(page_, "BUILTIN", "", message, {.debug = true, .out = &done}));
  const std::string printed = done.str();
  const std::string start =
      "Using built-in template\n{\n  \"event_name\": \"Riverside parkrun\",\n";
  // The template line comes before the context. Just the two ends of the output are compared, so
  // further entries in between do not break the test.
  EXPECT_EQ(printed.substr(0, start.size()), start);
  EXPECT_TRUE(printed.ends_with("\n}\n"));

  // A page saved in Latin-1 holds bytes that are no UTF-8; they print as U+FFFD.
  std::string latin1 = testing::ReadFile(page_);
  const std::string heading = "<h1>Riverside parkrun</h1>";
  // In UTF-8 the byte E9 opens a sequence of three bytes, but a space follows, so it is invalid on
  // its own. It alone is replaced, by EF BF BD, and the text around it stays.
  latin1.replace(latin1.find(heading), heading.size(), "<h1>Caf\xE9 parkrun</h1>");
  const std::string latin1_page = dir_.Write("pages/latin1.html", latin1).string();
  std::ostringstream replaced;
  ASSERT_TRUE(RunReportJob(latin1_page, "BUILTIN", "", message, {.debug = true, .out = &replaced}));
  EXPECT_NE(replaced.str().find("\n  \"event_name\": \"Caf\xEF\xBF\xBD parkrun\",\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quorvel
