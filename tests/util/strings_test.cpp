#include "util/strings.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AsciiCase, ChangesAsciiLettersOnly) {
  // "É" is two UTF-8 bytes that must come through untouched.
  EXPECT_EQ(AsciiLower("BuiltIn-\xC3\x89 9_Z"), "builtin-\xC3\x89 9_z");
  EXPECT_EQ(AsciiUpper("builtin-\xC3\xA9 9_a"), "BUILTIN-\xC3\xA9 9_A");
  EXPECT_TRUE(EqualsIgnoringAsciiCase("ISO-8859-1", "iso-8859-1"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("iso", "iso-8859-1"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("Content-Type: text/html", "content-type:"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("Content", "content-type:"));
}

TEST(SplitFields, KeepsEmptyFields) {
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a||b", {"a", "", "b"}},
      {"|a|", {"", "a", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitFields(c.text, '|'), c.fields) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
