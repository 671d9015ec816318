#include "output/converter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

fs::path WriteScript(const testing::ScopedTempDir& dir, const std::string& name,
                     const std::string& body) {
  const auto path = dir.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST(FindExecutableOnPath, TakesTheFirstExecutableFileInPathOrder) {
  testing::ScopedTempDir dir;
  dir.Write("plain/soffice", "not executable");
  fs::create_directories(dir.path() / "folder/soffice");
  const auto first = WriteScript(dir, "first/soffice", "exit 0\n");
  const auto second = WriteScript(dir, "second/soffice", "exit 0\n");
  const auto in = [&](const char* leaf) { return (dir.path() / leaf).string(); };

  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: not found
  } cases[] = {
      {"first executable wins", in("first") + ":" + in("second"), first.string()},
      {"plain file skipped", in("plain") + ":" + in("second"), second.string()},
      {"folder skipped", in("folder") + ":" + in("first"), first.string()},
      {"trailing slash", in("second") + "/", second.string()},
      {"empty entries", "::" + in("first") + ":", first.string()},
      {"none", in("plain") + ":" + in("folder"), ""},
      {"empty PATH", "", ""},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv path("PATH", c.path.c_str());
    const auto found = FindExecutableOnPath("soffice");
    EXPECT_EQ(found.value_or(""), c.expected) << c.name;
  }
  testing::ScopedEnv no_path("PATH", nullptr);
  EXPECT_FALSE(FindExecutableOnPath("soffice").has_value());
}

TEST(RunAndWait, PassesArgumentsUnchangedAndWaits) {
  testing::ScopedTempDir dir;
  const auto record = dir.path() / "record";
  // Reading standard input ends at once on /dev/null; the file is complete
  // when RunAndWait returns because it waits for the program.
  const auto script = WriteScript(dir, "record.sh",
                                  "out=$1; shift\n"
                                  "cat >\"$out.stdin\"\n"
                                  "echo noise; echo noise >&2\n"
                                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >\"$out\"\n"
                                  "exit 3\n");
  EXPECT_TRUE(
      RunAndWait(script.string(), {record.string(), "two words", "", "$HOME", "*", "--x=\"q\""}));
  EXPECT_EQ(testing::ReadFile(record), "[two words]\n[]\n[$HOME]\n[*]\n[--x=\"q\"]\n");
  EXPECT_EQ(testing::ReadFile(record.string() + ".stdin"), "");
}

TEST(RunAndWait, FailsWhenTheProgramCannotStart) {
  testing::ScopedTempDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(RunAndWait((dir.path() / "missing").string(), {}));
  EXPECT_FALSE(RunAndWait((dir.path() / "not-executable").string(), {}));
}

}  // namespace
}  // namespace quorvel
