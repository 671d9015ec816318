#include "app/dialog_module.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TEST(DialogModulePaths, BesideTheExecutableThenWhereItIsInstalled) {
  const auto paths = DialogModulePaths("/opt/q/bin/quorvel");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/opt/q/bin/quorvel-dialog.so");
  const fs::path installed = paths[1];
  EXPECT_TRUE(installed.is_absolute()) << installed;
  EXPECT_EQ(installed, installed.lexically_normal());
  EXPECT_EQ(installed.filename(), "quorvel-dialog.so");
  EXPECT_EQ(installed.parent_path().filename(), "quorvel");
  EXPECT_NE(installed.parent_path(), "/opt/q/bin");
}

TEST(LoadDialogModule, SaysWhyItCannot) {
  testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  const std::string beside = (folder / "bin/quorvel-dialog.so").string();
  const std::string installed = (folder / "lib/quorvel/quorvel-dialog.so").string();
  std::string error;

  EXPECT_EQ(LoadDialogModule({beside, installed}, error), nullptr);
  EXPECT_EQ(error, "no quorvel-dialog.so in " + (folder / "bin").string() + " or " +
                       (folder / "lib/quorvel").string());

  // The first that exists is the one loaded: the loader's reason is given.
  dir.Write("lib/quorvel/quorvel-dialog.so", "not a shared object\n");
  EXPECT_EQ(LoadDialogModule({beside, installed}, error), nullptr);
  EXPECT_TRUE(error.starts_with(installed + ": ")) << error;

#ifdef QUORVEL_WITH_DIALOG
  // A module without the entry.
  EXPECT_EQ(LoadDialogModule({QUORVEL_FAKE_DIALOG_WITHOUT_ENTRY, installed}, error), nullptr);
  EXPECT_NE(error.find("undefined symbol: quorvel_run_dialog"), std::string::npos) << error;
#endif
}

#ifdef QUORVEL_WITH_DIALOG

// Runs `program` in `folder` with an X display named that no server serves
// (the dialog is asked for: it must not stop at "no display"), without
// soffice; returns the exit status.
int RunWithDisplay(const fs::path& folder, const fs::path& program, const std::string& arguments,
                   std::string& out, std::string& err) {
  const std::string command =
      "cd '" + folder.string() +
      "' && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE DISPLAY=:65000 "
      "PATH=/nonexistent '" +
      program.string() + "' " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  out = testing::ReadFile(folder / "out.txt");
  err = testing::ReadFile(folder / "err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the executable alone in "<dir>/bin", and where it looks for the
// dialog module.
struct LoneExecutable {
  testing::ScopedTempDir dir;
  fs::path folder = fs::canonical(dir.path());
  fs::path program = folder / "bin/quorvel";
  std::vector<std::string> module_paths = DialogModulePaths(program.string());

  LoneExecutable() {
    fs::create_directory(folder / "bin");
    fs::copy_file(QUORVEL_BINARY, program);
    fs::permissions(program, fs::perms::owner_all);
  }
  void PlaceModule(std::size_t place, const fs::path& module) const {
    fs::create_directories(fs::path(module_paths.at(place)).parent_path());
    fs::copy_file(module, module_paths.at(place), fs::copy_options::overwrite_existing);
  }
};

TEST(QuorvelBinary, WithoutTheDialogModuleSaysSoInOneLine) {
  LoneExecutable lone;
  std::string out, err;
  EXPECT_EQ(RunWithDisplay(lone.folder, lone.program, "", out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "quorvel: the dialog window is not available (no quorvel-dialog.so in " +
                     fs::path(lone.module_paths[0]).parent_path().string() + " or " +
                     fs::path(lone.module_paths[1]).parent_path().string() +
                     "); name a results page to run without it: quorvel PAGE.html\n");

  // A file that is no module: the loader's reason.
  std::ofstream(lone.module_paths[0]) << "not a shared object\n";
  EXPECT_EQ(RunWithDisplay(lone.folder, lone.program, "--dialog", out, err), 1);
  EXPECT_TRUE(err.starts_with("quorvel: the dialog window is not available (" +
                              lone.module_paths[0] + ": "))
      << err;
  EXPECT_TRUE(err.ends_with("); name a results page to run without it: quorvel PAGE.html\n"))
      << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// The module gets what the command line named as its entry's arguments.
TEST(QuorvelBinary, DialogModuleSeesTheCommandLine) {
  LoneExecutable lone;
  const std::string arguments = "--debug -t default -o out/ --dialog a.html";
  const std::string seen =
      "dialog of quorvel: input=a.html template=BUILTIN output=out/ debug=yes\n";
  std::string out, err;

  // Where installation puts it...
  lone.PlaceModule(1, QUORVEL_FAKE_DIALOG);
  EXPECT_EQ(RunWithDisplay(lone.folder, lone.program, arguments, out, err), 7) << err;
  EXPECT_TRUE(out.starts_with("Command line argument specifications\n")) << out;  // --debug
  EXPECT_TRUE(out.ends_with("\n" + seen)) << out;
  EXPECT_EQ(err, "");

  // ...but the one beside the executable comes first.
  lone.PlaceModule(0, QUORVEL_FAKE_DIALOG_WITHOUT_ENTRY);
  EXPECT_EQ(RunWithDisplay(lone.folder, lone.program, arguments, out, err), 1);
  EXPECT_NE(err.find(lone.module_paths[0] + ": undefined symbol: quorvel_run_dialog"),
            std::string::npos)
      << err;
  lone.PlaceModule(0, QUORVEL_FAKE_DIALOG);
  EXPECT_EQ(RunWithDisplay(lone.folder, lone.program, "--dialog -o b/", out, err), 7) << err;
  EXPECT_EQ(out, "dialog of quorvel: input= template= output=b/ debug=no\n");
}

// The real module beside the built executable loads (every symbol it needs is
// found in the executable) and starts Qt, which finds no display server.
TEST(QuorvelBinary, LoadsTheDialogModuleBesideIt) {
  ASSERT_TRUE(fs::exists(QUORVEL_DIALOG_MODULE));
  ASSERT_EQ(fs::path(QUORVEL_DIALOG_MODULE).parent_path(), fs::path(QUORVEL_BINARY).parent_path());
  testing::ScopedTempDir dir;
  std::string out, err;
  EXPECT_EQ(RunWithDisplay(dir.path(), QUORVEL_BINARY, "", out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "quorvel: cannot connect to the display for the dialog; name a results page to run "
            "without it: quorvel PAGE.html\n");
}

#endif  // QUORVEL_WITH_DIALOG

}  // namespace
}  // namespace quorvel
