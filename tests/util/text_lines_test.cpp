/*
 * Checks the helpers that cut text into lines, join lines again, and read files as lines, as
 * normalised text or as raw bytes. Tables pin down which characters end a line; the file tests
 * write small files into a temporary directory, read them back and compare both result and
 * message. The readers share one contract here: true with the output filled, or false with a
 * message that gives the path and the reason.
 */
#include "util/text_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "test_support.h"

namespace quorvel {
namespace {

// CR LF is one break but LF CR is two, so "a\n\rb" has an empty line in the middle. A final break
// ends the last line and opens no new one: "a\nb\n" gives two lines and "\n" gives one empty line.
TEST(SetLinesFromText, CutsAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    TextLines lines;
  } cases[] = {
      {"empty", "", {}},
      {"no final break", "a\nb", {"a", "b"}},
      {"final break adds nothing", "a\nb\n", {"a", "b"}},
      {"two final breaks give an empty line", "a\n\n", {"a", ""}},
      {"CR LF is one break", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\n\rb\nc", {"a", "", "b", "c"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"lone break", "\n", {""}},
  };
  for (const auto& c : cases) {
    // The leftover line would show up if the call appended instead of replacing, even for the
    // empty text.
    TextLines lines{"stale"};
    SetLinesFromText(lines, c.text);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(LinesText, EndsEveryLineWithLf) {
  EXPECT_EQ(LinesText({}), "");
  EXPECT_EQ(LinesText({""}), "\n");
  EXPECT_EQ(LinesText({"a", "b"}), "a\nb\n");
}

TEST(ReadTextFile, ReadsLinesAndReportsOpenErrors) {
  testing::ScopedTempDir dir;
  const auto file = dir.Write("page.html", "\xEF\xBB\xBFone\r\ntwo\rthree\n");
  TextLines lines;
  std::string message;
  ASSERT_TRUE(ReadTextFile(file, lines, message));
  EXPECT_EQ(lines, (TextLines{"one", "two", "three"}));
  // A template saved in Latin-1 gives no draft bytes that are not UTF-8.
  ASSERT_TRUE(ReadTextFile(dir.Write("template.html", "<p>{{name}} \xE9</p>\n"), lines, message));
  // The byte E9 starts a three-byte sequence in UTF-8, but "<" cannot continue it, so it comes
  // back as U+FFFD, which is EF BF BD.
  EXPECT_EQ(lines, (TextLines{"<p>{{name}} \xEF\xBF\xBD</p>"}));

  // `lines` still holds the template's line at this point, so the empty check below proves that a
  // failed read clears it.
  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(ReadTextFile(missing, lines, message));
  EXPECT_EQ(message, "Unable to open file \"" + missing.string() + "\": No such file or directory");
  EXPECT_TRUE(lines.empty());

  // A directory can be opened read-only on Linux, so a successful open alone does not mean there
  // is a file to read.
  EXPECT_FALSE(ReadTextFile(dir.path(), lines, message));
  EXPECT_EQ(message, "Unable to open file \"" + dir.path().string() + "\": Is a directory");
}

TEST(NormaliseLineEnds, IsTheTextOfTheListCutFromIt) {
  // The last text is given its length because it contains a NUL, where a plain literal would end.
  const std::string texts[] = {"",
                               "a",
                               "a\nb",
                               "a\nb\n",
                               "a\n\n",
                               "\n",
                               "\r",
                               "\r\n",
                               "a\r\nb\r",
                               "a\r\n\rb\nc",
                               "a\n\rb",
                               "\r\r\n\n",
                               std::string("x\0\ry", 4)};
  for (const auto& text : texts) {
    TextLines lines;
    SetLinesFromText(lines, text);
    // Cutting and joining is the reference result: "\r\r\n\n" holds three breaks (CR, CR LF, LF)
    // and becomes three LFs, and "a" gains a final LF.
    EXPECT_EQ(NormaliseLineEnds(text), LinesText(lines)) << ::testing::PrintToString(text);
  }
}

TEST(ReadTextFileText, ReadsTheTextOfTheLinesAndReportsOpenErrors) {
  testing::ScopedTempDir dir;
  const auto file = dir.Write("page.html", "\xEF\xBB\xBFone\r\ntwo\rthree");
  std::string text = "stale";
  std::string message;
  ASSERT_TRUE(ReadTextFileText(file, text, message));
  EXPECT_EQ(text, "one\ntwo\nthree\n");

  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(ReadTextFileText(missing, text, message));
  EXPECT_EQ(message, "Unable to open file \"" + missing.string() + "\": No such file or directory");
  EXPECT_TRUE(text.empty());

  EXPECT_FALSE(ReadTextFileText(dir.path(), text, message));
  EXPECT_EQ(message, "Unable to open file \"" + dir.path().string() + "\": Is a directory");
}

// A named pipe would wait for a writer and a device may never end: neither
// is read, and neither holds the call up.
TEST(ReadTextFile, ReadsNothingButRegularFiles) {
  testing::ScopedTempDir dir;
  const auto pipe = dir.path() / "pipe.html";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {pipe.string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.path().string(), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    TextLines lines = {"stale"};
    std::string message;
    EXPECT_FALSE(ReadTextFile(path, lines, message)) << path;
    EXPECT_EQ(message, "Unable to open file \"" + path + "\": " + reason);
    EXPECT_TRUE(lines.empty()) << path;
  }
}

// The descriptors open in this process.
std::size_t OpenDescriptors() {
  // The iterator's own descriptor is listed too. It adds the same amount to each count, so only
  // the difference between two counts means something.
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(ReadFileBytes, ClosesTheFileItReadsOrRefuses) {
  testing::ScopedTempDir dir;
  const auto file = dir.Write("page.html", "<p>a</p>");
  const std::size_t before = OpenDescriptors();
  for (const std::string& path : {file.string(), dir.path().string(), std::string("/dev/null")}) {
    std::string bytes;
    std::string message;
    EXPECT_EQ(ReadFileBytes(path, bytes, message), path == file.string()) << path;
    // A descriptor left open keeps the count above `before` for the rest of the loop, so the first
    // path reported is the one that leaked.
    EXPECT_EQ(OpenDescriptors(), before) << path;
  }
}

// The page's own read: the same bytes and the same refusals as ReadFileBytes,
// for files below and above the size that maps room of its own.
TEST(ReadFileMemory, ReadsAsReadFileBytesDoes) {
  testing::ScopedTempDir dir;
  std::string large(std::size_t{5} << 20, 'x');
  // Marks 4093 bytes apart sit three bytes earlier in each following 4096-byte block, so a block
  // read twice or put in the wrong place would show.
  for (std::size_t i = 0; i < large.size(); i += 4093) {
    large[i] = static_cast<char>('a' + i % 26);
  }
  const auto pipe = dir.path() / "pipe.html";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string paths[] = {dir.Write("empty.html", "").string(),
                               dir.Write("small.html", "<p>a</p>\n").string(),
                               dir.Write("large.html", large).string(),
                               pipe.string(),
                               dir.path().string(),
                               (dir.path() / "missing.html").string()};
  for (const std::string& path : paths) {
    std::string bytes;
    std::string bytes_message;
    const bool bytes_read = ReadFileBytes(path, bytes, bytes_message);
    PageMemory memory;
    // The empty file has size 0, so a call that left `size` alone would fail.
    std::size_t size = 1;
    std::string message;
    EXPECT_EQ(ReadFileMemory(path, memory, size, message), bytes_read) << path;
    EXPECT_EQ(std::string_view(memory.data(), size), bytes) << path;
    if (bytes_read) {
      EXPECT_GT(memory.capacity(), size) << path << ": no room to end the last line";
    }
    EXPECT_EQ(message, bytes_message) << path;
  }
}

}  // namespace
}  // namespace quorvel
