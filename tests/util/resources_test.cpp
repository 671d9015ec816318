/*
 * Checks that embedded texts are found by their exact name and that loading one as lines replaces
 * what the caller's list held.
 */
#include "util/resources.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FindResource, FindsEmbeddedTextsByExactName) {
  const auto text = FindResource("COMMAND-LINE-SPECIFICATION");
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->starts_with("i|input|"));
  EXPECT_FALSE(FindResource("help-text").has_value());
  EXPECT_FALSE(FindResource("NO-SUCH-RESOURCE").has_value());
}

TEST(LoadResourceLines, MissingResourceGivesNoLines) {
  // The old entry shows that a failed load empties the list instead of leaving earlier lines
  // behind.
  TextLines lines{"stale"};
  EXPECT_FALSE(LoadResourceLines("NO-SUCH-RESOURCE", lines));
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(LoadResourceLines("COMMAND-LINE-SPECIFICATION", lines));
  EXPECT_EQ(lines.size(), 6u);
}

}  // namespace
}  // namespace quorvel
