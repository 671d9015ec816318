/*
 * Checks that new files are created without touching what already stands at a name.
 * WriteNewTextFile moves on to a numbered name when the wanted one is taken, while CreateFileNamed
 * takes the exact name or fails. Both report through a `message` argument, and a NewFile removes
 * its file when it goes out of scope unless Keep was called. The tests work in temporary folders
 * of their own and look at the disk afterwards as well as at the results.
 */
#include "util/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TEST(WriteNewTextFile, WritesUtf8WithLfAfterEveryLine) {
  testing::ScopedTempDir dir;
  const auto wanted = (dir.path() / "out.html").string();
  // The mask is fixed so that the expected mode does not depend on who runs the test: 0666 without
  // 022 is 0644. It belongs to the whole process, so it is put back before the first ASSERT, which
  // could leave the test early.
  const mode_t old_mask = umask(022);
  std::string name;
  std::string message;
  const bool written = WriteNewTextFile(wanted, {"caf\xC3\xA9", ""}, name, message);
  umask(old_mask);
  ASSERT_TRUE(written) << message;
  EXPECT_EQ(name, wanted);
  // The second line is empty and still gets its line feed, hence two at the end.
  EXPECT_EQ(testing::ReadFile(wanted), "caf\xC3\xA9\n\n");
  EXPECT_EQ(fs::status(wanted).permissions(), static_cast<fs::perms>(0644));

  // A second file of the same wanted name never replaces the first.
  ASSERT_TRUE(WriteNewTextFile(wanted, {"short"}, name, message));
  EXPECT_EQ(name, (dir.path() / "out_00001.html").string());
  EXPECT_EQ(testing::ReadFile(wanted), "caf\xC3\xA9\n\n");
  EXPECT_EQ(testing::ReadFile(name), "short\n");

  // A caller's own rule passes over names too.
  const auto passed_over = [](const std::string& candidate) {
    // Returns true for a name to be passed over. "out.html" and "out_00001.html" exist by now and
    // "out_00002.html" is free but refused, so the third number is the first to be taken.
    return !candidate.ends_with("_00003.html");
  };
  ASSERT_TRUE(WriteNewTextFile(wanted, {"third"}, name, message, passed_over));
  EXPECT_EQ(name, (dir.path() / "out_00003.html").string());

  // A missing folder is an error that no other number could mend, so the call fails with the
  // wanted name in its message.
  const auto nowhere = dir.path() / "no" / "such" / "x.html";
  // Set to a known value to show that a failed call leaves the caller's `name` alone.
  name = "untouched";
  EXPECT_FALSE(WriteNewTextFile(nowhere.string(), {"a"}, name, message));
  EXPECT_EQ(message,
            "Unable to create file \"" + nowhere.string() + "\": No such file or directory");
  EXPECT_EQ(name, "untouched");
}

// A link at a wanted name, whatever it leads to, is passed over and never
// written through.
TEST(WriteNewTextFile, NeverWritesThroughALink) {
  const struct {
    const char* name;
    bool target_exists;
    bool target_is_folder;
  } cases[] = {
      {"dangling link", false, false},
      {"link to a file", true, false},
      {"link to a folder", true, true},
  };
  for (const auto& c : cases) {
    testing::ScopedTempDir dir;
    const auto target = dir.path() / "target";
    // The folder is asked for first because its row has `target_exists` set as well.
    if (c.target_is_folder) {
      fs::create_directory(target);
    } else if (c.target_exists) {
      dir.Write("target", "earlier");
    }
    fs::create_symlink(target, dir.path() / "report.html");
    // Taken once the link and its target are in place, so the new report is the only difference
    // allowed later on.
    const auto before = testing::FolderContent(dir.path());

    std::string name;
    std::string message;
    ASSERT_TRUE(WriteNewTextFile((dir.path() / "report.html").string(), {"draft"}, name, message))
        << c.name;
    EXPECT_EQ(name, (dir.path() / "report_00001.html").string()) << c.name;
    EXPECT_EQ(testing::ReadFile(name), "draft\n") << c.name;
    EXPECT_EQ(fs::read_symlink(dir.path() / "report.html"), target) << c.name;
    // For the dangling link this is where a write through it would show: the target would have
    // come into being.
    EXPECT_EQ(fs::exists(target), c.target_exists) << c.name;
    if (c.target_exists && !c.target_is_folder) {
      EXPECT_EQ(testing::ReadFile(target), "earlier") << c.name;
    }
    auto expected = before;
    expected.push_back("report_00001.html");
    std::sort(expected.begin(), expected.end());
    // Comparing the whole listing also catches a leftover temporary file.
    EXPECT_EQ(testing::FolderContent(dir.path()), expected) << c.name;
  }
}

TEST(CreateNewFile, RemovesAFileThatIsNotKept) {
  testing::ScopedTempDir dir;
  const auto wanted = (dir.path() / "draft.html").string();
  std::string message;
  {
    // The inner block ends the life of `file` without Keep, which is what removes the half-written
    // draft.
    NewFile file;
    ASSERT_TRUE(CreateNewFile(wanted, file, message));
    EXPECT_EQ(file.Name(), wanted);
    ASSERT_TRUE(file.Write("half a dr", message));
    EXPECT_TRUE(fs::exists(wanted));
  }
  EXPECT_FALSE(fs::exists(wanted));
  {
    // The removed draft has freed the name, so this file gets it again without a number.
    NewFile file;
    ASSERT_TRUE(CreateNewFile(wanted, file, message));
    ASSERT_TRUE(file.Write("whole", message));
    // Close comes before Keep: if it fails, the test ends here and the file is never marked as one
    // to keep.
    ASSERT_TRUE(file.Close(message));
    file.Keep();
  }
  EXPECT_EQ(testing::ReadFile(wanted), "whole");
}

// The name itself or nothing: whatever stands there, a link that leads
// nowhere included, stays as it was.
TEST(CreateFileNamed, CreatesOnlyAFreeName) {
  testing::ScopedTempDir dir;
  const auto name = (dir.path() / "report.docx").string();
  std::string message;
  {
    NewFile file;
    ASSERT_TRUE(CreateFileNamed(name, file, message)) << message;
    EXPECT_EQ(file.Name(), name);
    ASSERT_TRUE(file.Write("made", message));
    ASSERT_TRUE(file.Close(message));
    file.Keep();
  }
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "link.docx");
  for (const auto& taken : {name, (dir.path() / "link.docx").string()}) {
    NewFile file;
    EXPECT_FALSE(CreateFileNamed(taken, file, message)) << taken;
    EXPECT_EQ(message, "Unable to create file \"" + taken + "\": File exists");
    // The error number stays readable after the failure, so a caller can tell a taken name from
    // other errors without reading the message.
    EXPECT_EQ(file.Error(), EEXIST) << taken;
  }
  EXPECT_EQ(testing::ReadFile(name), "made");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
  EXPECT_EQ(testing::FolderContent(dir.path()),
            (std::vector<std::string>{"link.docx", "report.docx"}));
}

TEST(SystemErrorText, NamesAFullDiskInWords) {
  // The two errors that mean no room have wording of their own; EACCES stands for the rest, which
  // keep the system's text and do not count as lack of room.
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "the disk is full"},
      {EDQUOT, "over the disk quota"},
      {EACCES, "Permission denied"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
    EXPECT_EQ(IsNoRoomError(c.error), c.error != EACCES) << c.error;
  }
}

}  // namespace
}  // namespace quorvel
