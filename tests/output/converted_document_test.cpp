// Runs of quorvel with the real office suite: what a report writer opens in a
// word processor. Each conversion takes seconds, so these tests are few and
// have a binary and a CTest label ("soffice") of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "output/converter.h"
#include "output/run_program.h"
#include "test_support.h"

extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Starts `arguments` with this process's environment, standard output and
// error into the files `out` and `err`.
pid_t Start(std::vector<std::string> arguments, const fs::path& out, const fs::path& err) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// True when the process ended with exit status 0.
bool Succeeded(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// LibreOffice with a fresh profile and a lock folder of its own, so that the
// test neither uses nor waits for the user's; quorvel with the built-in
// template.
class ConvertedDocument : public ::testing::Test {
 protected:
  ConvertedDocument()
      : home_("HOME", (dir_.path() / "home").c_str()),
        runtime_("XDG_RUNTIME_DIR", (dir_.path() / "run").c_str()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "home/.config").c_str()) {
    fs::create_directories(dir_.path() / "home");
    fs::create_directories(dir_.path() / "run");
    fs::create_directories(out());
  }

  void SetUp() override {
    soffice_ = FindExecutableOnPath("soffice").value_or("");
    if (soffice_.empty()) {
      GTEST_SKIP() << "soffice is not installed";
    }
  }

  fs::path out() const { return dir_.path() / "out"; }

  testing::ScopedTempDir dir_;
  testing::ScopedEnv home_, runtime_, config_;
  std::string soffice_;
};

// A word of a PDF page and its box, as pdftotext -bbox lists them.
struct Word {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// Decodes the character references that page texts and pdftotext's output
// hold; others are left as they are.
std::string DecodeReferences(const std::string& text) {
  static const std::regex reference("&(#[0-9]+|#x[0-9a-fA-F]+|amp|lt|gt|quot|apos|nbsp);");
  std::string result;
  auto at = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    result.append(at, (*it)[0].first);
    const std::string name = (*it)[1];
    unsigned long code = name == "amp"    ? '&'
                         : name == "lt"   ? '<'
                         : name == "gt"   ? '>'
                         : name == "quot" ? '"'
                         : name == "apos" ? '\''
                         : name == "nbsp" ? 0xA0
                         : name[1] == 'x' ? std::stoul(name.substr(2), nullptr, 16)
                                          : std::stoul(name.substr(1));
    if (code < 0x80) {
      result += static_cast<char>(code);
    } else if (code < 0x800) {
      result += static_cast<char>(0xC0 | (code >> 6));
      result += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      result += static_cast<char>(0xE0 | (code >> 12));
      result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (code & 0x3F));
    }
    at = (*it)[0].second;
  }
  result.append(at, text.cend());
  return result;
}

std::vector<Word> ReadWords(const fs::path& bbox_html) {
  static const std::regex word_line(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</"
      "word>");
  std::vector<Word> words;
  std::istringstream in(testing::ReadFile(bbox_html));
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("<page ") != std::string::npos) {
      ++page;
    } else if (std::regex_search(line, m, word_line)) {
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                       DecodeReferences(m[5])});
    }
  }
  return words;
}

// The text of `words` without spaces, and where each word begins in it.
struct Joined {
  std::string text;
  std::vector<std::size_t> starts;
};

Joined Join(const std::vector<Word>& words) {
  Joined joined;
  for (const auto& word : words) {
    joined.starts.push_back(joined.text.size());
    joined.text += word.text;
  }
  return joined;
}

// Where `name` (spaces, no-break ones too, ignored) begins at a word's start at or after `from`
// in `joined`; npos when it does not.
std::size_t FindName(const Joined& joined, const std::string& name, std::size_t from) {
  std::string wanted = std::regex_replace(name, std::regex(" |\xC2\xA0"), "");
  for (std::size_t at = joined.text.find(wanted, from); at != std::string::npos;
       at = joined.text.find(wanted, at + 1)) {
    if (std::binary_search(joined.starts.begin(), joined.starts.end(), at)) {
      return at;
    }
  }
  return std::string::npos;
}

// Every name of the four lists of the built-in template must be readable in
// the printed .docx: no word drawn over another, and each column's names in
// their order under their section's heading. The page with the longest lists
// of the shared samples makes columns run over a page break.
TEST_F(ConvertedDocument, ListsEveryNameInOrderWithoutOverlaps) {
  const fs::path page = testing::SharedDir() / "pages" / "p000-oldmill.html";
  if (testing::SharedDir().empty() || !fs::exists(page)) {
    QUORVEL_SKIP_WITHOUT_SHARED_DATA("the shared sample pages are not there");
  }
  const fs::path stdout_file = dir_.path() / "out.txt", stderr_file = dir_.path() / "err.txt";
  ASSERT_TRUE(Succeeded(Start({QUORVEL_BINARY, "--debug", "-o", out().string() + "/", page},
                              stdout_file, stderr_file)));
  EXPECT_EQ(testing::ReadFile(stderr_file), "");
  const fs::path docx = out() / "p000-oldmill.docx";
  ASSERT_TRUE(fs::exists(docx)) << testing::ReadFile(stdout_file);

  std::string why;
  ASSERT_TRUE(RunAndWait(soffice_, {"--headless", "--convert-to", "pdf", "--outdir", out(), docx},
                         kConversionStepLimit, why))
      << why;
  const fs::path pdf = out() / "p000-oldmill.pdf", bbox = out() / "bbox.html";
  ASSERT_TRUE(RunAndWait("/usr/bin/pdftotext", {"-bbox", pdf, bbox}, kConversionStepLimit, why))
      << why;
  const std::vector<Word> words = ReadWords(bbox);
  ASSERT_GT(words.size(), 1000u);

  // A box is as high as its font's ascent and descent, which exceeds the
  // line spacing of a list: the boxes of two lines overlap by a tenth of
  // their height where no glyphs touch. A word drawn over another overlaps it
  // by more.
  int overlaps = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
      const Word &a = words[i], &b = words[j];
      const double lower_height = std::min(a.y_max - a.y_min, b.y_max - b.y_min);
      if (std::min(a.x_max, b.x_max) - std::max(a.x_min, b.x_min) > 0.25 &&
          std::min(a.y_max, b.y_max) - std::max(a.y_min, b.y_min) > 0.25 * lower_height &&
          ++overlaps <= 5) {
        ADD_FAILURE() << "page " << a.page << ": \"" << a.text << "\" overlaps \"" << b.text
                      << "\"";
      }
    }
  }
  EXPECT_EQ(overlaps, 0);

  const std::string printed = testing::ReadFile(stdout_file);
  std::istringstream json_text(printed.substr(printed.find("\n{\n") + 1));
  nlohmann::json context;
  json_text >> context;
  const Joined joined = Join(words);
  const struct {
    const char* table;
    const char* heading;
  } sections[] = {
      {"volunteers", "The volunteers"},
      {"first_parkrun", "First-time parkrunners"},
      {"second_parkrun", "Welcome back!"},
      {"pb", "Personal best times"},
  };
  // The section ends where the next heading of the template begins.
  const char* headings[] = {"The volunteers", "First-time parkrunners", "Welcome back!",
                            "Milestones",     "From the results sheet", "Personal best times",
                            "Event report:"};
  std::size_t section_start = 0;
  for (const auto& section : sections) {
    section_start = FindName(joined, section.heading, section_start);
    ASSERT_NE(section_start, std::string::npos) << section.heading;
    std::size_t section_end = joined.text.size();
    for (const char* heading : headings) {
      section_end = std::min(section_end, FindName(joined, heading, section_start + 1));
    }
    int names = 0;
    for (const char* column : {"col1", "col2", "col3"}) {
      std::size_t at = section_start;
      for (const auto& entry : context[section.table].value(column, nlohmann::json::array())) {
        const std::string name = DecodeReferences(entry["name"].get<std::string>());
        at = FindName(joined, name, at);
        ASSERT_LT(at, section_end) << section.table << " " << column << ": " << name;
        ++at;
        ++names;
      }
    }
    EXPECT_EQ(names, context[section.table]["count"].get<int>()) << section.table;
  }
}

// Runs started together into one folder all get their document, and leave
// no .odt behind.
TEST_F(ConvertedDocument, ParallelRunsEachGetTheirDocument) {
  const std::string page = (testing::SourceDir() / "examples/latestresults.html").string();
  constexpr int kRuns = 8;
  std::vector<pid_t> runs;
  for (int run = 1; run <= kRuns; ++run) {
    const std::string name = "report-" + std::to_string(run);
    runs.push_back(Start({QUORVEL_BINARY, "-o", (out() / (name + ".html")).string(), page},
                         dir_.path() / (name + ".out"), dir_.path() / (name + ".err")));
  }
  for (int run = 1; run <= kRuns; ++run) {
    const std::string name = "report-" + std::to_string(run);
    EXPECT_TRUE(Succeeded(runs[run - 1])) << name;
    EXPECT_EQ(testing::ReadFile(dir_.path() / (name + ".err")), "") << name;
    EXPECT_TRUE(fs::exists(out() / (name + ".docx"))) << name;
  }
  for (const auto& entry : fs::directory_iterator(out())) {
    EXPECT_NE(entry.path().extension(), ".odt") << entry.path();
  }
}

// soffice decodes "%XX" in the folder it writes to: a draft in "My%20Reports"
// must not be converted into "My Reports", over a document of the user's.
TEST_F(ConvertedDocument, WritesNothingIntoAFolderNamedAsTheDecodedOne) {
  const std::string page = (testing::SourceDir() / "examples/latestresults.html").string();
  const fs::path drafts = out() / "My%20Reports", sibling = out() / "My Reports";
  fs::create_directories(drafts);
  fs::create_directories(sibling);
  const std::string users_own = "the user's own document\n";
  std::ofstream(sibling / "report.odt") << users_own;

  ASSERT_TRUE(Succeeded(Start({QUORVEL_BINARY, "-o", (drafts / "report.html").string(), page},
                              dir_.path() / "out.txt", dir_.path() / "err.txt")));
  EXPECT_EQ(testing::ReadFile(dir_.path() / "err.txt"), "");
  EXPECT_EQ(testing::FolderContent(drafts),
            (std::vector<std::string>{"report.docx", "report.html"}));
  EXPECT_EQ(testing::ReadFile(drafts / "report.docx").substr(0, 2), "PK");
  EXPECT_EQ(testing::FolderContent(sibling), std::vector<std::string>{"report.odt"});
  EXPECT_EQ(testing::ReadFile(sibling / "report.odt"), users_own);
}

}  // namespace
}  // namespace quorvel
