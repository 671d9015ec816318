/*
 * Runs RenderTemplates on templates written to a temporary folder and compares the return value,
 * the message, the progress lines and the drafts on disk. The fixture points PATH at an empty
 * folder and keeps the drafts in the root of its own, while the templates lie in a subfolder.
 */
#include "output/render_templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "output/mustache.h"
#include "output/templates.h"
#include "report/context.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

PageLanguage English() { return LanguageOfCode("en"); }

// Where drafts go; soffice is kept off PATH so that nothing is converted.
class RenderTemplatesTest : public ::testing::Test {
 protected:
  testing::ScopedTempDir dir_;
  testing::ScopedTempDir empty_bin_;
  // Must stay below empty_bin_, whose path it reads while the fixture is being built.
  testing::ScopedEnv path_{"PATH", empty_bin_.path().c_str()};

  std::string Output(const char* name) const { return (dir_.path() / name).string(); }
};

TEST_F(RenderTemplatesTest, AnEmptyListWritesAndPrintsNothing) {
  std::string message = "old";
  std::ostringstream out, err;
  EXPECT_FALSE(
      RenderTemplates({}, Output("report.html"), Context::object(), English(), message, out, err));
  EXPECT_EQ(message, "");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(RenderTemplatesTest, WritesOneDraftPerTemplateWithLineFeeds) {
  // The draft starts with the meta line instead of this byte order mark, and each CR LF pair comes
  // out as one line feed.
  const auto first = dir_.Write("t/first.html", "\xEF\xBB\xBF<h1>{{event_name}}</h1>\r\n\r\n");
  // Here lone carriage returns end the lines. The context has no pb.ready?, so the section goes
  // together with the lines of its tags; "end" is left and gains a final line feed.
  const auto second = dir_.Write("t/second.html", "{{#pb.ready?}}\rPB\r{{/pb.ready?}}\rend");
  Context context = Context::object();
  context["event_name"] = "Riverside & Co";

  std::string message;
  std::ostringstream out, err;
  ASSERT_TRUE(RenderTemplates({first.string(), second.string()}, Output("report.html"), context,
                              English(), message, out, err));
  // The first draft already took report.html, so the second gets a number.
  EXPECT_EQ(message, Output("report.html") + "\n" + Output("report_00001.html") + "\n");
  EXPECT_EQ(out.str(), "Reading template from: " + first.string() +
                           "\nReading template from: " + second.string() + "\n");
  EXPECT_EQ(testing::ReadFile(Output("report.html")),
            "<meta charset=\"utf-8\">\n<h1>Riverside &amp; Co</h1>\n\n");
  EXPECT_EQ(testing::ReadFile(Output("report_00001.html")), "<meta charset=\"utf-8\">\nend\n");
}

TEST_F(RenderTemplatesTest, ReportsTheFirstFailureOnly) {
  const auto good = dir_.Write("t/good.html", "<p>{{event_name}}</p>");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"object in a variable", "<a href=\"{{link}}\">"},
      {"unclosed section", "{{#pb.ready?}}\n<p>PB</p>\n"},
      {"closing tag without section", "{{/pb.ready?}}"},
  };
  Context context = Context::object();
  context["event_name"] = "Riverside parkrun";
  context["link"] = {{"ready?", false}};
  for (const auto& c : cases) {
    testing::ScopedTempDir out_dir;
    const auto bad = dir_.Write("t/bad.html", c.text);
    std::string rendered;
    std::string error;
    // Rendering the text directly supplies the error that RenderTemplates must repeat after
    // "Template ". The bad template stands between two good ones: the draft before it stays, and
    // the one after it is not even read.
    ASSERT_FALSE(RenderMustache(c.text, context, rendered, error)) << c.name;

    std::string message;
    std::ostringstream out, err;
    EXPECT_FALSE(RenderTemplates({good.string(), bad.string(), good.string()},
                                 (out_dir.path() / "r.html").string(), context, English(), message,
                                 out, err))
        << c.name;
    EXPECT_EQ(message, "Template " + error) << c.name;
    EXPECT_EQ(out.str(), "Reading template from: " + good.string() +
                             "\nReading template from: " + bad.string() + "\n")
        << c.name;
    EXPECT_EQ(testing::ReadFile(out_dir.path() / "r.html"),
              "<meta charset=\"utf-8\">\n<p>Riverside parkrun</p>\n")
        << c.name;
    EXPECT_FALSE(fs::exists(out_dir.path() / "r_00001.html")) << c.name;
  }
}

TEST_F(RenderTemplatesTest, PassesOnTheWritingError) {
  // The folder "gone" is not created, so opening the draft fails. The system's reason must arrive
  // unchanged, without the "Template " prefix of a rendering error.
  const std::string output = Output("gone/report.html");
  std::string message;
  std::ostringstream out, err;
  EXPECT_FALSE(
      RenderTemplates({"BUILTIN"}, output, Context::object(), English(), message, out, err));
  EXPECT_EQ(message, "Unable to create file \"" + output + "\": No such file or directory");
}

}  // namespace
}  // namespace quorvel
