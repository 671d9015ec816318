#include "util/handy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "test_support.h"

namespace quorvel {
namespace {

using M = TUniqueFileNameMode;

TEST(FileExtension, TakesTheLastFullStopOfTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/report.html", ".html"},
      {"/data/report", ""},
      {"/data/.report", ""},
      {"/da.ta/report", ""},
      {"a.b.c", ".c"},
      {"/data/.report.x", ".x"},
      {"report.", "."},
  };
  for (const auto& [path, extension] : cases) {
    EXPECT_EQ(FileExtension(path), extension) << path;
  }
  EXPECT_EQ(ChangeFileExtension("/data/.report", ".html"), "/data/.report.html");
  EXPECT_EQ(ChangeFileExtension("/data/report.docx", ".html"), "/data/report.html");
}

TEST(UniqueFileName, NumbersTakenNamesAndKeepsFreeOnes) {
  testing::ScopedTempDir dir;
  const auto name = (dir.path() / "report.html").string();
  const auto in = [&](const char* leaf) { return (dir.path() / leaf).string(); };

  EXPECT_EQ(UniqueFileName(name, {M::ufSequence}), name);
  EXPECT_EQ(UniqueFileName(in("nowhere/report.html"), {M::ufSequence}), in("nowhere/report.html"));
  EXPECT_EQ(UniqueFileName(name, {M::ufForce, M::ufSequence}), in("report_00001.html"));

  dir.Write("report.html", "x");
  EXPECT_EQ(UniqueFileName(name, {M::ufSequence}), in("report_00001.html"));
  std::filesystem::create_directory(in("report_00001.html"));  // a folder counts too
  EXPECT_EQ(UniqueFileName(name, {M::ufSequence}), in("report_00002.html"));
  // So does a link that leads nowhere: writing to it would create its target.
  std::filesystem::create_symlink(in("elsewhere.html"), in("report_00002.html"));
  EXPECT_EQ(UniqueFileName(name, {M::ufSequence}), in("report_00003.html"));

  dir.Write("plain", "x");
  EXPECT_EQ(UniqueFileName(in("plain"), {M::ufSequence}), in("plain_00001"));
  dir.Write(".hidden", "x");
  EXPECT_EQ(UniqueFileName(in(".hidden"), {M::ufSequence}), in(".hidden_00001"));
}

TEST(UniqueFileName, ShortensTheStemOfANameThatWouldBeTooLong) {
  testing::ScopedTempDir dir;
  // A stem of 250 bytes, the longest a ".html" name can have; the cut for
  // "_00001.html" falls inside the two-byte character, which goes whole.
  const std::string stem = std::string(243, 'a') + "\xc3\xa9" + std::string(5, 'b');
  const auto name = dir.Write(stem + ".html", "x").string();
  const auto numbered = UniqueFileName(name, {M::ufSequence});
  const auto leaf = std::filesystem::path(numbered).filename().string();
  EXPECT_EQ(leaf, std::string(243, 'a') + "_00001.html") << leaf;
  dir.Write(leaf, "x");  // the shortened name can be created
  EXPECT_EQ(std::filesystem::path(UniqueFileName(name, {M::ufSequence})).filename().string(),
            std::string(243, 'a') + "_00002.html");
  // A name that fits keeps its whole stem.
  EXPECT_EQ(FittedFileName("/d/report", "_00001.html"), "/d/report_00001.html");
}

TEST(UniqueFileName, DateModeUsesTheLocalClock) {
  testing::ScopedTempDir dir;
  const auto name = dir.Write("report.html", "x").string();
  const auto unique = UniqueFileName(name, {M::ufDate});
  EXPECT_TRUE(std::regex_match(unique, std::regex(".*/report_\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.html")))
      << unique;
}

}  // namespace
}  // namespace quorvel
