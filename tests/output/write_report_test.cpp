/*
 * Exercises WriteReport from the choice of the draft's name, through writing the HTML, to its
 * conversion to .docx. Each test works in temporary folders and uses PATH to decide which soffice,
 * if any, can be found; a fake one, steered by FAKE_SOFFICE_ variables, stands in for the office
 * suite except in the last test. The message argument carries two things: the draft's path when
 * the call returns true and the error text when it returns false. A failed conversion still counts
 * as success, so its reason is looked for in the error stream and in DraftOutcome. The environment
 * belongs to the whole process, which is why variables are set through scoped objects that live as
 * long as the calls needing them.
 */
#include "output/write_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "processes.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The two constants belong together: each line gains one newline, the empty line becomes a bare
// newline, and the UTF-8 bytes and the entity pass through unchanged. A change to one needs the
// same change in the other.
const TextLines kLines = {"<h1>Riverside parkrun</h1>", "", "<p>caf\xC3\xA9 &amp; tea</p>"};
const char kText[] = "<h1>Riverside parkrun</h1>\n\n<p>caf\xC3\xA9 &amp; tea</p>\n";

// With no converter to be found, only the naming rule is at work: the extension of the requested
// path is replaced by .html, or added where there is none, and a number of five digits is appended
// while that name is taken.
TEST(WriteReport, NamesTheDraftFromTheOutputPath) {
  // In the "document name" row an existing report.docx does not move the draft, because nothing
  // will be converted. With a converter on PATH the same input gives report_00001, as
  // NeverConvertsOverAnEarlierDocument expects. A leading dot does not start an extension, so
  // .report becomes .report.html.
  const struct {
    const char* name;
    std::vector<std::string> existing;
    const char* output;
    const char* draft;
  } cases[] = {
      {"free name", {}, "latestresults.html", "latestresults.html"},
      {"taken name", {"latestresults.html"}, "latestresults.html", "latestresults_00001.html"},
      {"two taken", {"r.html", "r_00001.html"}, "r.html", "r_00002.html"},
      {"no extension", {}, "report", "report.html"},
      {"document name", {"report.docx"}, "report.docx", "report.html"},
      {"hidden name", {}, ".report", ".report.html"},
      {"other extension", {}, "results.htm", "results.html"},
  };
  testing::ScopedTempDir empty_bin;
  testing::ScopedEnv path("PATH", empty_bin.path().c_str());
  for (const auto& c : cases) {
    // A fresh folder for each row keeps the draft of one row from counting as a taken name in the
    // next, as two rows ask for latestresults.html.
    testing::ScopedTempDir dir;
    for (const auto& name : c.existing) {
      dir.Write(name, "earlier");
    }
    std::string message;
    std::ostringstream out, err;
    EXPECT_TRUE(WriteReport(kLines, (dir.path() / c.output).string(), message, out, err)) << c.name;
    EXPECT_EQ(message, (dir.path() / c.draft).string()) << c.name;
    EXPECT_EQ(testing::ReadFile(dir.path() / c.draft), kText) << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
    for (const auto& name : c.existing) {
      EXPECT_EQ(testing::ReadFile(dir.path() / name), "earlier") << c.name;
    }
  }
}

TEST(WriteReport, ReportsAFileThatCannotBeWritten) {
  testing::ScopedTempDir dir;
  testing::ScopedEnv path("PATH", dir.path().c_str());
  // The folder "gone" is never created, so opening the draft fails with the system's "No such file
  // or directory", which has to reach the message word for word.
  const auto output = dir.path() / "gone" / "report.html";
  std::string message;
  std::ostringstream out, err;
  EXPECT_FALSE(WriteReport(kLines, output.string(), message, out, err));
  EXPECT_EQ(message,
            "Unable to create file \"" + output.string() + "\": No such file or directory");
  EXPECT_EQ(out.str(), "");
}

// Follows one successful run and uses the fake converter's log to prove the order of the two
// steps: draft.html to .odt first, then draft.odt to .docx, both inside the same work folder.
TEST(WriteReport, ConvertsTheDraftThroughOdtToDocx) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedTempDir dir;
  const auto log = dir.path() / "soffice.log";
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", log.c_str());
  testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", nullptr);
  // The work folder is made below XDG_RUNTIME_DIR, so pointing it here makes the path predictable
  // enough to compare and keeps it apart from the output folder.
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir.path() / "run").c_str());
  fs::create_directory(dir.path() / "out");
  fs::create_directory(dir.path() / "run");
  const std::string folder = (dir.path() / "out").string() + "/";
  // The plain name is taken, so the draft becomes latestresults_00001.html and the .docx has to
  // follow it to the same number.
  std::ofstream(folder + "latestresults.html") << "the page";

  std::string message;
  std::ostringstream out, err;
  DraftOutcome outcome;
  ASSERT_TRUE(WriteReport(kLines, folder + "latestresults.html", message, out, err, &outcome));

  EXPECT_EQ(message, folder + "latestresults_00001.html");
  EXPECT_EQ(outcome.html, message);
  EXPECT_EQ(outcome.document, DraftOutcome::Document::kMade);
  EXPECT_EQ(outcome.docx, folder + "latestresults_00001.docx");
  // soffice converts a copy in a folder of its own, which is gone.
  const std::string calls = testing::ReadFile(log);
  // The log holds one argument per line and "--" after each call. The first slash in it therefore
  // starts the argument of --outdir, and the text up to the next newline is the work folder with
  // its closing slash.
  const auto work_at = calls.find('/');
  const std::string work = calls.substr(work_at, calls.find('\n', work_at) - work_at);
  // The last 7 characters are the closing slash and the six before it that vary from run to run,
  // so only the fixed part in front of them is compared.
  EXPECT_EQ(work.substr(0, work.size() - 7),
            (dir.path() / "run/quorvel/quorvel-convert-").string());
  EXPECT_EQ(calls, "--convert-to\nodt\n--outdir\n" + work + "\n" + work +
                       "draft.html\n--\n"
                       "--convert-to\ndocx\n--outdir\n" +
                       work + "\n" + work + "draft.odt\n--\n");
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(out.str(), folder + "latestresults_00001.docx done\n");
  EXPECT_EQ(err.str(), "");
  // The listing also proves that the intermediate .odt was not left beside the draft, and that the
  // earlier page is still there.
  EXPECT_EQ(testing::FolderContent(folder),
            (std::vector<std::string>{"latestresults.html", "latestresults_00001.docx",
                                      "latestresults_00001.html"}));
}

// The draft is the result whatever the converter does; a conversion that
// makes no .docx is said on the error stream and leaves nothing beside the
// draft. A link that soffice writes is no document.
TEST(WriteReport, SaysWhyNoDocxWasMade) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", nullptr);
  // A fault names the step that goes wrong and then how. The "docx:" rows get through the .odt
  // step first, so they also show that a finished .odt is not left in the output folder. The
  // reason names the step, and tells a bad exit status, a signal, a missing result and an empty
  // one apart.
  const struct {
    const char* fault;
    const char* why;
  } cases[] = {
      {"odt:refuse", "converting to .odt: soffice ended with exit status 1"},
      {"odt:partial", "converting to .odt: soffice ended with exit status 1"},
      {"odt:crash", "converting to .odt: soffice was killed by signal 9"},
      {"odt:silent", "converting to .odt: soffice wrote no .odt"},
      {"odt:empty", "converting to .odt: soffice wrote an empty .odt"},
      {"odt:link", "converting to .odt: soffice wrote no .odt"},
      {"docx:partial", "converting to .docx: soffice ended with exit status 1"},
      {"docx:silent", "converting to .docx: soffice wrote no .docx"},
      {"docx:empty", "converting to .docx: soffice wrote an empty .docx"},
      {"docx:link", "converting to .docx: soffice wrote no .docx"},
  };
  for (const auto& c : cases) {
    testing::ScopedTempDir dir;
    // The fault is set anew for each row and dropped at the end of the loop body, before the next
    // row sets its own.
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    std::string message;
    std::ostringstream out, err;
    DraftOutcome outcome;
    EXPECT_TRUE(WriteReport(kLines, (dir.path() / "report").string(), message, out, err, &outcome))
        << c.fault;
    const std::string draft = (dir.path() / "report.html").string();
    EXPECT_EQ(outcome.document, DraftOutcome::Document::kFailed) << c.fault;
    EXPECT_EQ(outcome.why, c.why) << c.fault;
    EXPECT_EQ(message, draft) << c.fault;
    EXPECT_EQ(out.str(), "") << c.fault;
    EXPECT_EQ(err.str(), draft + ": no .docx was made (" + c.why + ")\n") << c.fault;
    EXPECT_EQ(testing::FolderContent(dir.path()), std::vector<std::string>{"report.html"})
        << c.fault;
  }

  // A converter whose interpreter is missing cannot be started.
  testing::ScopedTempDir dir;
  const auto broken = dir.Write("bin/soffice", "#!/nonexistent/sh\n");
  // The file must be executable to be taken for a program at all; the start then fails because the
  // interpreter named in its first line does not exist.
  fs::permissions(broken, fs::perms::owner_all);
  testing::ScopedEnv broken_path("PATH", broken.parent_path().c_str());
  std::string message;
  std::ostringstream out, err;
  EXPECT_TRUE(WriteReport(kLines, (dir.path() / "report").string(), message, out, err));
  EXPECT_EQ(err.str(), message +
                           ": no .docx was made (converting to .odt: soffice could not be "
                           "started)\n");
}

// A cancelled job still writes its draft, says first that it does, and
// converts nothing.
TEST(WriteReport, WritesButDoesNotConvertOnceCancelled) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedTempDir dir;
  // The log is placed in the output folder on purpose: if soffice were run, soffice.log would show
  // up in the listing below and fail the test.
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", (dir.path() / "soffice.log").c_str());
  CancelFlag cancel;
  // Cancelling before the call makes the result certain, with no race against a running
  // conversion. The control refers to both the flag and the list of steps, so these have to
  // outlive the call.
  cancel.Cancel();
  std::vector<JobStep> steps;
  const JobControl control{[&](JobStep step) { steps.push_back(step); }, &cancel};
  std::string message;
  std::ostringstream out, err;
  DraftOutcome outcome;
  EXPECT_TRUE(
      WriteReport(kLines, (dir.path() / "report").string(), message, out, err, &outcome, &control));
  const std::string draft = (dir.path() / "report.html").string();
  EXPECT_EQ(message, draft);
  // A single step is reported, which shows that no conversion step was announced after the draft.
  // The outcome is kCancelled and not kFailed, so callers can tell the two apart.
  EXPECT_EQ(steps, std::vector<JobStep>{JobStep::kWritingDraft});
  EXPECT_EQ(outcome.document, DraftOutcome::Document::kCancelled);
  EXPECT_EQ(outcome.why, "the conversion was cancelled");
  EXPECT_EQ(err.str(), draft + ": no .docx was made (the conversion was cancelled)\n");
  EXPECT_EQ(testing::FolderContent(dir.path()), std::vector<std::string>{"report.html"});
}

// An earlier document of the draft's name moves the draft on: the .docx is
// never put over it.
TEST(WriteReport, NeverConvertsOverAnEarlierDocument) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", nullptr);
  testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", nullptr);
  // A stem is passed over when its .html, .docx or .odt is taken. In the last row report falls to
  // its .html, report_00001 to its .docx and report_00002 to its .odt, which leaves report_00003.
  const struct {
    const char* name;
    std::vector<std::string> existing;
    const char* output;
    const char* draft;
  } cases[] = {
      {"edited document", {"report.docx"}, "report.docx", "report_00001"},
      {"own odt", {"report.odt"}, "report.html", "report_00001"},
      {"numbered ones",
       {"report.html", "report_00001.docx", "report_00002.odt"},
       "report.html",
       "report_00003"},
  };
  for (const auto& c : cases) {
    testing::ScopedTempDir dir;
    for (const auto& name : c.existing) {
      dir.Write(name, "earlier");
    }
    std::string message;
    std::ostringstream out, err;
    EXPECT_TRUE(WriteReport(kLines, (dir.path() / c.output).string(), message, out, err)) << c.name;
    const std::string draft = (dir.path() / c.draft).string();
    EXPECT_EQ(message, draft + ".html") << c.name;
    // The "done" line proves that the conversion did run, so the untouched earlier files are not
    // merely the result of a skipped one.
    EXPECT_EQ(out.str(), draft + ".docx done\n") << c.name;
    for (const auto& name : c.existing) {
      EXPECT_EQ(testing::ReadFile(dir.path() / name), "earlier") << c.name << " " << name;
    }
  }
}

// soffice would write through a link at a document's name, so a link there,
// even one that leads nowhere, moves the draft on as a document would.
TEST(WriteReport, PassesOverDocumentNamesHeldByLinks) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", nullptr);
  testing::ScopedEnv refuse("FAKE_SOFFICE_REFUSE", nullptr);
  testing::ScopedTempDir dir;
  // Both targets are missing, and a check that follows links would call these names free. The
  // first link rules out report and the second report_00001, so the draft lands on report_00002.
  fs::create_symlink(dir.path() / "nowhere.docx", dir.path() / "report.docx");
  fs::create_symlink(dir.path() / "nowhere.odt", dir.path() / "report_00001.odt");

  std::string message;
  std::ostringstream out, err;
  ASSERT_TRUE(WriteReport(kLines, (dir.path() / "report.html").string(), message, out, err));
  EXPECT_EQ(message, (dir.path() / "report_00002.html").string());
  // Had anything been written through a link, its target would now exist.
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere.docx"));
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere.odt"));
}

// A name that another program takes while soffice converts stays as it is:
// the .docx is not put over it, and the run says so.
TEST(WriteReport, NeverMovesTheDocxOverAFileMadeMeanwhile) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedTempDir dir;
  const std::string draft = (dir.path() / "report.html").string();
  const std::string docx = (dir.path() / "report.docx").string();
  testing::ScopedEnv path("PATH", bin.path().c_str());
  testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", nullptr);
  testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", nullptr);
  // The fake converter creates this file while it runs, after the draft's name was chosen. The
  // name search cannot catch that, so the final move itself has to refuse an existing target.
  testing::ScopedEnv take("FAKE_SOFFICE_TAKE", docx.c_str());

  std::string message;
  std::ostringstream out, err;
  DraftOutcome outcome;
  EXPECT_TRUE(WriteReport(kLines, draft, message, out, err, &outcome));
  EXPECT_EQ(outcome.document, DraftOutcome::Document::kFailed);
  EXPECT_EQ(outcome.why, docx + " exists already");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), draft + ": no .docx was made (" + docx + " exists already)\n");
  EXPECT_EQ(testing::ReadFile(docx), "taken meanwhile\n");
  EXPECT_EQ(testing::ReadFile(draft), kText);
}

// A disk that fills up while the draft is written: the run fails with the
// reason and leaves no truncated draft behind. A small file system of its own
// makes the full disk.
TEST(WriteReport, RemovesADraftThatDidNotFit) {
  testing::ScopedTempDir dir;
  const std::string folder = dir.path().string();
  // Declared after dir, so it is destroyed first and the mount is gone before the folder below it
  // is removed.
  const testing::ScopedSmallDisk disk(folder, "64k");
  if (!disk.Mounted()) {
    GTEST_SKIP() << "mounting a small file system needs root";
  }
  testing::ScopedEnv path("PATH", "/nonexistent");
  // With its newline each line takes 100 bytes, so 2000 of them make 200,000 bytes against the
  // 65,536 that the disk holds.
  const TextLines lines(2000, std::string(99, 'x'));  // 200 KB

  std::string message;
  std::ostringstream out, err;
  EXPECT_FALSE(WriteReport(lines, folder + "/report.html", message, out, err));
  EXPECT_EQ(message, "Unable to write file \"" + folder + "/report.html\": the disk is full");
  // An empty folder shows that the partial file was removed, which also frees the room that the
  // second draft below needs.
  EXPECT_TRUE(fs::is_empty(folder));

  // A draft that fits is written there as usual.
  ASSERT_TRUE(WriteReport(kLines, folder + "/report.html", message, out, err));
  EXPECT_EQ(testing::ReadFile(folder + "/report.html"), kText);
}

// A disk with too little room for a conversion, the draft's or the one that
// soffice works in, is named as full; soffice then does not run, or, when it
// fills the disk itself, the reason says so too. Across file systems the
// .docx is copied beside the draft.
TEST(WriteReport, NamesAFullDiskInTheConversion) {
  testing::ScopedTempDir bin;
  testing::InstallFakeSoffice(bin.path());
  testing::ScopedEnv path("PATH", bin.path().c_str());
  // The draft itself is under 100 bytes and fits on 12k, so in the first row it is the conversion
  // that is turned down. On 2m there is room to start, and only the "odt:fill" fault uses it up.
  const struct {
    const char* name;
    const char* draft_disk;    // nullptr: an ordinary folder
    const char* private_disk;  // nullptr: an ordinary folder
    const char* fault;
    const char* why;  // nullptr: converted
  } cases[] = {
      {"draft's disk", "12k", nullptr, nullptr, "the disk is full"},
      {"private disk", nullptr, "12k", nullptr, "the disk is full"},
      {"filled by soffice", nullptr, "2m", "odt:fill",
       "converting to .odt: soffice ended with exit status 1; the disk is full"},
      {"private folder elsewhere", nullptr, "2m", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    testing::ScopedTempDir dir;
    fs::create_directories(dir.path() / "out");
    fs::create_directories(dir.path() / "run");
    const testing::ScopedSmallDisk draft_disk(dir.path() / "out", c.draft_disk ? c.draft_disk : "");
    const testing::ScopedSmallDisk private_disk(dir.path() / "run",
                                                c.private_disk ? c.private_disk : "");
    if ((c.draft_disk && !draft_disk.Mounted()) || (c.private_disk && !private_disk.Mounted())) {
      // The skip leaves the whole test and not just this row.
      GTEST_SKIP() << "mounting a small file system needs root";
    }
    // The log lies outside both small disks, so a full disk cannot keep it from being written.
    const auto log = dir.path() / "soffice.log";
    testing::ScopedEnv log_name("FAKE_SOFFICE_LOG", log.c_str());
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir.path() / "run").c_str());
    testing::ScopedEnv fault("FAKE_SOFFICE_FAULT", c.fault);
    const std::string draft = (dir.path() / "out/report.html").string();

    std::string message;
    std::ostringstream out, err;
    EXPECT_TRUE(WriteReport(kLines, draft, message, out, err)) << c.name;
    EXPECT_EQ(message, draft) << c.name;
    if (c.why == nullptr) {
      EXPECT_EQ(err.str(), "") << c.name;
      EXPECT_EQ(testing::ReadFile(dir.path() / "out/report.docx"), "converted from draft.odt\n")
          << c.name;
    } else {
      EXPECT_EQ(err.str(), draft + ": no .docx was made (" + c.why + ")\n") << c.name;
      EXPECT_EQ(testing::FolderContent(dir.path() / "out"), std::vector<std::string>{"report.html"})
          << c.name;
      // Among the rows with a reason, only the one with a fault lets soffice start. For the 12k
      // rows the missing log proves that the lack of room was noticed beforehand.
      EXPECT_EQ(fs::exists(log), c.fault != nullptr) << c.name;
    }
    // Success or failure, the work folder is gone and the lock file alone remains.
    EXPECT_EQ(testing::FolderContent(dir.path() / "run/quorvel"),
              std::vector<std::string>{"soffice.lock"})
        << c.name;
  }
}

// A file-size limit (ulimit -f, here 4 blocks of 512 bytes) that the draft
// passes ends the write as a full disk does: the run prints the error line
// naming the file and exits with status 1, and no truncated draft stays.
TEST(WriteReport, RemovesADraftOverTheFileSizeLimit) {
  testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  fs::create_directory(folder / "out");
  const std::string draft = (folder / "out/report.html").string();
  // The limit is set in the shell that std::system starts, so it does not touch the test process.
  // QUORVEL_BINARY has to be an absolute path, because the command changes folder first and the
  // PATH given to env leads nowhere. The output goes to printed.txt beside "out", which leaves
  // "out" to the draft alone.
  const std::string command =
      "cd '" + folder.string() + "' && ulimit -f 4 && env -u DISPLAY -u WAYLAND_DISPLAY " +
      "PATH=/nonexistent '" + QUORVEL_BINARY + "' -t builtin -o '" + draft + "' '" +
      (testing::SourceDir() / "examples/latestresults.html").string() + "' >printed.txt 2>&1";
  const int status = std::system(command.c_str());
  // Passing the limit raises a signal that by default kills the process. A normal exit with status
  // 1 shows that the program outlives it and sees the failed write as an error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(testing::ReadFile(folder / "printed.txt"),
            "Using built-in template\n** ERROR: Unable to write file \"" + draft +
                "\": File too large\n");
  EXPECT_TRUE(fs::is_empty(folder / "out"));
}

// The installed LibreOffice, when there is one: it needs a user profile it can
// write, so it gets a fresh HOME.
TEST(WriteReport, ConvertsWithTheRealOfficeSuite) {
  if (!fs::exists("/usr/bin/soffice")) {
    GTEST_SKIP() << "LibreOffice is not installed";
  }
  testing::ScopedTempDir home;
  testing::ScopedTempDir dir;
  testing::ScopedEnv path("PATH", "/usr/bin:/bin");
  testing::ScopedEnv home_name("HOME", home.path().c_str());

  std::string message;
  std::ostringstream out, err;
  ASSERT_TRUE(WriteReport(kLines, (dir.path() / "latestresults.html").string(), message, out, err));
  const auto docx = dir.path() / "latestresults.docx";
  EXPECT_EQ(out.str(), docx.string() + " done\n");
  // A .docx is a ZIP archive and so begins with "PK"; the exact bytes depend on the installed
  // suite and are not compared.
  EXPECT_EQ(testing::ReadFile(docx).substr(0, 2), "PK");
  EXPECT_EQ(testing::FolderContent(dir.path()),
            (std::vector<std::string>{"latestresults.docx", "latestresults.html"}));
}

}  // namespace
}  // namespace quorvel
