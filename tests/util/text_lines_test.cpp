#include "util/text_lines.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel {
namespace {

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

TEST(DecodeText, DropsByteOrderMarksAndConvertsUtf16) {
  EXPECT_EQ(DecodeText("\xEF\xBB\xBFhi"), "hi");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFEh\0\xE9\0", 6)), "h\xC3\xA9");
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0h\x20\x19", 6)), "h\xE2\x80\x99");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x00\xD8h", 5)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(DecodeText("plain \xE9 bytes"), "plain \xE9 bytes");
}

TEST(ReadTextFile, ReadsLinesAndReportsOpenErrors) {
  testing::ScopedTempDir dir;
  const auto file = dir.Write("page.html", "\xEF\xBB\xBFone\r\ntwo\rthree\n");
  TextLines lines;
  std::string message;
  ASSERT_TRUE(ReadTextFile(file, lines, message));
  EXPECT_EQ(lines, (TextLines{"one", "two", "three"}));

  const auto missing = dir.path() / "missing.html";
  EXPECT_FALSE(ReadTextFile(missing, lines, message));
  EXPECT_EQ(message, "Unable to open file \"" + missing.string() + "\": No such file or directory");
  EXPECT_TRUE(lines.empty());

  EXPECT_FALSE(ReadTextFile(dir.path(), lines, message));
  EXPECT_EQ(message, "Unable to open file \"" + dir.path().string() + "\": Is a directory");
}

TEST(NormaliseLineEnds, IsTheTextOfTheListCutFromIt) {
  const std::string texts[] = {"",       "a",         "a\nb",     "a\nb\n", "a\n\n",
                               "\n",     "\r",        "\r\n",     "a\r\nb\r", "a\r\n\rb\nc",
                               "a\n\rb", "\r\r\n\n", std::string("x\0\ry", 4)};
  for (const auto& text : texts) {
    TextLines lines;
    SetLinesFromText(lines, text);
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

TEST(WriteTextFile, WritesUtf8WithLfAfterEveryLine) {
  testing::ScopedTempDir dir;
  const auto file = dir.path() / "out.html";
  std::string message;
  ASSERT_TRUE(WriteTextFile(file, {"caf\xC3\xA9", ""}, message));
  EXPECT_EQ(testing::ReadFile(file), "caf\xC3\xA9\n\n");
  ASSERT_TRUE(WriteTextFile(file, {"short"}, message));
  EXPECT_EQ(testing::ReadFile(file), "short\n");

  EXPECT_FALSE(WriteTextFile(dir.path() / "no" / "such" / "x.html", {"a"}, message));
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

}  // namespace
}  // namespace quorvel
