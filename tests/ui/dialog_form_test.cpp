/*
 * Drives the dialog window with keys, mouse events and direct calls, and checks its captions,
 * button faces and the jobs it starts. Cases with a scripted job use DialogFixture, whose lambdas
 * stand in for the file chooser, the report job and the file opener and record each call. Cases
 * with the real job build a TDialogForm themselves, in a temporary folder and mostly with a
 * changed environment. A job runs on its own thread, so a case starts it, lets the event loop run
 * until Busy() is false, and only then reads what the job recorded.
 */
#include "ui/dialog_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/main_dialog_unit.h"
#include "output/run_program.h"
#include "test_support.h"
#include "ui/button_faces.h"
#include "ui/floating_memo.h"
#include "ui/rounded_label.h"
#include "ui/svg_button.h"
#include "ui_tests.h"
#include "util/resources.h"

namespace quorvel::testing {
namespace {

using ButtonState = SvgButton::ButtonState;

const QString kNoFile = "[click to select file]";

// Expected faces are looked up by key rather than spelled out, so a new drawing needs no change in
// these cases. They check which face a button shows; how a face looks is checked in
// button_faces_test.cpp.
std::string ResourceFace(const char* key) {
  TextLines faces;
  LoadResourceLines("BUTTON-SVG", faces);
  return FindButtonFace(faces, key);
}

// A dialog whose file dialogs and job the test answers.
struct DialogFixture {
  // The order is input, template, output, the same as in the job's arguments. On the window the
  // output label stands above the template label, so cases that list captions in window order have
  // the last two swapped.
  explicit DialogFixture(const std::string& input = "", const std::string& template_selector = "",
                         const std::string& output = "")
      : DialogFixture(DialogStart{input, template_selector, output}) {}
  // The lambdas are set in the body because form is constructed before the fields they use. They
  // capture `this`, so a fixture must stay where it was built. A job must have ended before the
  // fixture goes out of scope: members are destroyed in reverse order, which means the fields the
  // job writes go before form does.
  explicit DialogFixture(const DialogStart& start) : form("quorvel", start) {
    form.SetFileChooser([this](QWidget*, const FileDialogSetup& dialog) {
      // The request is recorded before it is answered, so a cancelled dialog counts in `asked`
      // too. The answer is not used up: later dialogs get the same one until the test changes it.
      asked.push_back(dialog);
      return answer;
    });
    // Runs on the job's thread; with `hold` set it waits until the test
    // clears it or the window cancels.
    form.SetReportJobRunner([this](const std::string& in, const std::string& tmpl,
                                   const std::string& out, const JobControl& control,
                                   JobOutcome& outcome) {
      // Recorded first, so that jobs.size() counts the jobs started, including one that is then
      // held or cancelled.
      jobs.push_back({in, tmpl, out});
      // The steps are reported before the wait, so a held job leaves the window showing the last
      // step in the list for as long as the test needs.
      for (const JobStep step : job_steps) {
        control.Report(step);
      }
      while (hold && !control.Cancelled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Read after the wait, so it tells which of the two conditions ended a held job: false when
      // the test cleared `hold`, true when the window cancelled.
      saw_cancel = control.Cancelled();
      outcome.ok = job_result;
      outcome.message = job_message;
      outcome.drafts = job_drafts;
      outcome.warnings = job_warnings;
    });
    form.SetFileOpener([this](const std::string& path) { opened.push_back(path); });
    form.show();
  }

  // findChild matches the type as well as the object name and gives null when no child fits.
  // Callers use the result unchecked, so the name must be one the form gives to a widget of type
  // T.
  template <typename T>
  T* Find(const char* name) {
    return form.findChild<T*>(name);
  }
  RoundedLabel* Label(const char* name) { return Find<RoundedLabel>(name); }
  SvgButton* Button(const char* name) { return Find<SvgButton>(name); }

  TDialogForm form;
  // What the file dialogs return; without a value they act as if the user had cancelled.
  std::optional<std::string> answer;
  std::vector<FileDialogSetup> asked;
  // Written by the job's thread: read them once the job has ended.
  std::vector<std::vector<std::string>> jobs;
  bool saw_cancel = false;
  // Atomic because the test's thread clears it while the job's thread is polling it. The other job
  // settings are plain fields and must be set before the job starts.
  std::atomic<bool> hold = false;
  std::vector<JobStep> job_steps;
  bool job_result = true;
  std::string job_message;
  // When a successful job hands back drafts, the status text is built from them and not from
  // job_message. Cases that leave this empty see the message itself.
  std::vector<DraftOutcome> job_drafts;
  std::string job_warnings;
  std::vector<std::string> opened;
};

// Lets the window's event loop run until its job has ended; false when it
// has not within `limit`.
bool JobEnded(const TDialogForm& form,
              std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  // qWaitFor delivers events between its checks, so the window can follow the job and update its
  // labels. A plain sleep would hold up the thread the window runs on.
  return QTest::qWaitFor([&] { return !form.Busy(); }, static_cast<int>(limit.count()));
}

// Starts the job with Enter and waits for its end.
bool RunJob(TDialogForm& form) {
  // Also true when Enter started nothing, because an idle form counts as ended.
  // ButtonFacesFollowTheState relies on this; a case that needs a real run must check `jobs` or
  // the captions as well.
  QTest::keyClick(&form, Qt::Key_Return);
  return JobEnded(form);
}

// The text the help window showed for an action, "" when none opened.
QString HelpShownBy(const std::function<void()>& action) {
  QString shown;
  AnswerModal(action, [&](QWidget* window) {
    // The window is closed whether or not it holds a "Memo", so that a different window cannot
    // keep the test waiting. Such a window also gives "".
    if (auto* memo = window->findChild<QPlainTextEdit*>("Memo")) {
      shown = memo->toPlainText();
    }
    window->close();
  });
  return shown;
}

// A point in the middle of the row of `label` that shows its caption line
// `line`; a null point when no row shows it.
QPoint PointOnLine(const RoundedLabel* label, int line) {
  // Asks the label about each pixel row down its middle column and keeps the first and last row
  // that belong to `line`. If these are rows 40 and 59, the point's height is (40 + 59) / 2 = 49.
  // -1 marks that no row has been found yet.
  int first = -1;
  int last = -1;
  for (int y = 0; y < label->height(); ++y) {
    if (label->ParagraphAt(QPoint(label->width() / 2, y)) == line) {
      first = first < 0 ? y : first;
      last = y;
    }
  }
  return first < 0 ? QPoint() : QPoint(label->width() / 2, (first + last) / 2);
}

// Sends `widget` a mouse event at the screen position `global`, as the window
// system would: the widget's own position follows from where it is now.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  // The local position is worked out at each call, so once a move event has shifted the window,
  // the next event gets a different local point for the same screen position. The two button
  // arguments follow Qt's rule: `button` is what caused the event, none for a move, and `buttons`
  // is what is held afterwards, none after the release.
  QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// The sample page copied into `folder` as `name`; empty without the samples.
std::filesystem::path SamplePage(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path sample = SharedDir() / "pages" / "p007-oldmill.html";
  if (SharedDir().empty() || !std::filesystem::exists(sample)) {
    return {};
  }
  const std::filesystem::path page = folder / name;
  // `name` may contain folders of its own, which must exist before the copy. The copy throws when
  // the target is already there, so each name can be used once per folder.
  std::filesystem::create_directories(page.parent_path());
  std::filesystem::copy_file(sample, page);
  return page;
}

// Compared word for word, both with scripted outcomes and with the real job when no soffice is
// found.
constexpr char kNeedsLibreOffice[] =
    "no .docx: converting to Word needs LibreOffice (soffice), which is not installed";

// Drafts as a job hands them back, for the status panel's cases.
using Document = DraftOutcome::Document;
// One scripted result together with what the window must make of it. ShowsWhatBecameOfEachDocument
// uses the caption, OpensTheFilesItNames the clicks and the key.
struct OutcomeCase {
  const char* name;
  std::vector<DraftOutcome> drafts;
  QString status;                  // the status panel's caption
  // The index is the caption line counted from 0, and "" marks a line on which a click opens
  // nothing, such as the reason why there is no .docx.
  std::vector<std::string> opens;  // per caption line: the file a click opens
  std::string ctrl_o;              // the file Ctrl+O opens
};

// A function, so that the _data slots can pass only an index through Qt's table and the test slots
// find the same case again.
const std::vector<OutcomeCase>& OutcomeCases() {
  // The last case fixes which file Ctrl+O takes: the first draft has no .docx, so its .html opens,
  // although the second draft does have a .docx.
  static const std::vector<OutcomeCase> cases = {
      {"converted",
       {{"/r/a.html", Document::kMade, "/r/a.docx", ""}},
       "/r/a.html\n/r/a.docx\n",
       {"/r/a.html", "/r/a.docx"},
       "/r/a.docx"},
      {"conversion failed",
       {{"/r/a.html", Document::kFailed, "",
         "converting to .odt: soffice ended with exit status 1"}},
       "/r/a.html\nno .docx was made (converting to .odt: soffice ended with exit status 1)\n",
       {"/r/a.html", ""},
       "/r/a.html"},
      {"no LibreOffice",
       {{"/r/a.html", Document::kNoConverter, "", ""}},
       QString("/r/a.html\n") + kNeedsLibreOffice + "\n",
       {"/r/a.html", ""},
       "/r/a.html"},
      {"two templates, the first failed",
       {{"/r/a.html", Document::kFailed, "", "another conversion held the lock for 120 s"},
        {"/r/a_00001.html", Document::kMade, "/r/a_00001.docx", ""}},
       "/r/a.html\nno .docx was made (another conversion held the lock for 120 s)\n"
       "/r/a_00001.html\n/r/a_00001.docx\n",
       {"/r/a.html", "", "/r/a_00001.html", "/r/a_00001.docx"},
       "/r/a.html"},
  };
  return cases;
}

// Whether process `pid` exists and has not ended (a zombie has ended).
bool IsRunning(pid_t pid) {
  // The line reads like "4711 (soffice) Z 1 ...", with the state two characters after the closing
  // parenthesis: ")" is at 13 and "Z" at 15. The last ")" is searched for because a program's name
  // may itself contain one. For a process that is gone the file does not open, the text stays
  // empty and the answer is false.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const auto state = text.rfind(')');
  return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
}

// Joins the program's own help items with line breaks, so a comparison with it shows that the
// window presents them all in order, not that their wording is right. HelpButtonShowsHelpTexts
// therefore checks the fixed start and end against literals.
QString ExpectedHelp(const char* resource) {
  TextLines lines;
  LoadResourceLines(resource, lines);
  QString text;
  for (const std::string& item : HelpTextItems("quorvel", lines)) {
    text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(item);
  }
  return text;
}

// Qt Test calls X_data once to fill a table and then X once per row, matching the two by name.
// QFETCH needs the column's exact name and type. A failed QVERIFY or QCOMPARE only returns from
// the function it stands in, which is why helpers such as RunJob return a bool for the slot to
// check.
class DialogFormTest : public QObject {
  Q_OBJECT

 private slots:
  void FitsTheScreenWithAMargin_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    // The expected sizes are the screen divided by 1.05, rounded, and at most 1024 x 768, each
    // side on its own. Here 720 / 1.05 = 685.7 gives 686, while 1280 / 1.05 = 1219 is cut to 1024.
    QTest::newRow("1280 x 720") << QSize(1280, 720) << QSize(1024, 686);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(975, 731);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1024, 768);
    // The full width needs 1024 * 1.05 = 1075.2 pixels and the full height 806.4. Just below these
    // limits rounding still gives the full size: 1075 / 1.05 = 1023.8 becomes 1024, where cutting
    // off the fraction would give 1023. The next two rows test the other side of the width limit
    // and the height.
    QTest::newRow("just too narrow") << QSize(1075, 807) << QSize(1024, 768);
    QTest::newRow("just wide enough") << QSize(1076, 807) << QSize(1024, 768);
    QTest::newRow("just too low") << QSize(1920, 806) << QSize(1024, 768);
    QTest::newRow("small") << QSize(800, 600) << QSize(762, 571);
  }
  void FitsTheScreenWithAMargin() {
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QCOMPARE(DialogWindowSize(screen), window);
  }

  void PlacesItsComponents_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The rectangles belong to a window of 1024 x 768 with a margin of 20. Labels are 20 + 984 +
    // 20 = 1024 wide, btnOK ends at 956 + 48 = 1004, and the buttons end at 700 + 48 = 748, each
    // 20 short of the edge.
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 1024, 768);
    QTest::newRow("lblInstructions1") << "lblInstructions1" << QRect(20, 30, 984, 60);
    QTest::newRow("lblSourceFile") << "lblSourceFile" << QRect(20, 90, 984, 50);
    QTest::newRow("lblInstructions2") << "lblInstructions2" << QRect(20, 140, 984, 50);
    QTest::newRow("lblOutputFile") << "lblOutputFile" << QRect(20, 190, 984, 50);
    QTest::newRow("lblInstructions3") << "lblInstructions3" << QRect(20, 240, 984, 50);
    QTest::newRow("lblTemplateFile") << "lblTemplateFile" << QRect(20, 290, 984, 60);
    QTest::newRow("lblStatus1") << "lblStatus1" << QRect(20, 380, 984, 60);
    QTest::newRow("lblStatus2") << "lblStatus2" << QRect(20, 440, 984, 230);
    QTest::newRow("btnQuit") << "btnQuit" << QRect(20, 700, 48, 48);
    QTest::newRow("btnHelp") << "btnHelp" << QRect(92, 700, 48, 48);
    QTest::newRow("btnOK") << "btnOK" << QRect(956, 700, 48, 48);
  }
  void PlacesItsComponents() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    DialogFixture dialog;
    // Sets the size the expected rectangles are made for, whatever size the window got at its
    // start.
    dialog.form.resize(1024, 768);
    QCOMPARE(dialog.Find<QWidget>(qPrintable(name))->geometry(), geometry);
  }

  void ShowsCaptionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    const QString results_hint =
        "Save a copy of your event\u2019s latest results from:\n"
        "[event web page]/results/latestresults/";
    QTest::newRow("lblInstructions1")
        << "lblInstructions1"
        << "Load a copy of your event\u2019s latest results" << results_hint;
    QTest::newRow("lblSourceFile")
        << "lblSourceFile" << kNoFile << "Click here to load your results file. [Ctrl+L]";
    QTest::newRow("lblInstructions2") << "lblInstructions2"
                                      << "Save draft event report to output file"
                                      << "This is where you report will be saved.";
    QTest::newRow("lblOutputFile")
        << "lblOutputFile"
        << "AUTO"
        << "Click here to set the file name for your draft report. [Ctrl+R]";
    QTest::newRow("lblInstructions3")
        << "lblInstructions3"
        << "Using report template"
        << "If you don\u2019t select a template, \nthe built-in template will be used.";
    QTest::newRow("lblTemplateFile") << "lblTemplateFile"
                                     << "AUTO"
                                     << "Click here to select a template file. [Ctrl+T]";
    QTest::newRow("lblStatus1") << "lblStatus1"
                                << "Draft report produced:" << results_hint;
    QTest::newRow("lblStatus2") << "lblStatus2"
                                << "..."
                                << "Click here to set or change the location of your results file.";
  }
  void ShowsCaptionsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    DialogFixture dialog;
    RoundedLabel* label = dialog.Label(qPrintable(name));
    QCOMPARE(label->Caption(), caption);
    QCOMPARE(label->toolTip(), hint);
    // The button hints and the title do not depend on the row; they are simply checked again with
    // each label.
    QCOMPARE(dialog.Button("btnQuit")->toolTip(), QString("Quit  [Esc]"));
    QCOMPARE(dialog.Button("btnHelp")->toolTip(), QString("Info and help  [Ctrl+I]"));
    QCOMPARE(dialog.Button("btnOK")->toolTip(), QString("Start  [Enter]"));
    QCOMPARE(dialog.form.windowTitle(), QString("quorvel"));
  }

  // Names show bold green, unchanged; a missing one italic maroon. "AUTO"
  // stands for an empty output path or template selector.
  void PrefillsTheFileLabels_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("template_selector");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("source_chosen");
    QTest::newRow("nothing named") << ""
                                   << ""
                                   << "" << QStringList{kNoFile, "AUTO", "AUTO"} << false;
    // A name from the start values is shown exactly as given, ".." included, whereas
    // ChoosesFilesThroughItsDialogs expects a chosen path in its shortened form. Nothing here
    // creates the page: a name alone is enough for the source to count as chosen.
    QTest::newRow("relative input unchanged")
        << "pages/../latest.html"
        << "BUILTIN"
        << "out/report.html" << QStringList{"pages/../latest.html", "out/report.html", "BUILTIN"}
        << true;
  }
  void PrefillsTheFileLabels() {
    QFETCH(QString, input);
    QFETCH(QString, template_selector);
    QFETCH(QString, output);
    QFETCH(QStringList, captions);
    QFETCH(bool, source_chosen);
    DialogFixture dialog(input.toStdString(), template_selector.toStdString(),
                         output.toStdString());
    // In the order of the labels on the window, and so of `captions`, which differs from the order
    // of the fixture's arguments.
    const char* names[] = {"lblSourceFile", "lblOutputFile", "lblTemplateFile"};
    for (int i = 0; i < 3; ++i) {
      RoundedLabel* label = dialog.Label(names[i]);
      // Only the source label has a "nothing chosen" look. "AUTO" is a valid choice and shows bold
      // green like a file name.
      const bool named = captions[i] != kNoFile;
      QCOMPARE(label->Caption(), captions[i]);
      QCOMPARE(label->font().bold(), named);
      QCOMPARE(label->font().italic(), !named);
      QCOMPARE(label->TextColor(), named ? QColor(0, 128, 0) : QColor(128, 0, 0));
    }
    QCOMPARE(dialog.form.SourceChosen(), source_chosen);
    // isVisible() is also false for a child of a hidden window. The fixture has shown the form, so
    // this really says that the status labels stay hidden until there is something to report.
    QVERIFY(!dialog.Label("lblStatus1")->isVisible());
    QVERIFY(!dialog.Label("lblStatus2")->isVisible());
    QCOMPARE(dialog.Button("btnOK")->ShownFace(),
             ResourceFace(source_chosen ? "ok" : "ok inactive"));
  }

  // The OK button turns green as soon as a page is chosen; the other buttons
  // are coloured and grey while pressed.
  void ButtonFacesFollowTheState() {
    DialogFixture dialog;
    SvgButton* ok = dialog.Button("btnOK");
    // Each row holds the button, its face at rest and under the pointer, and its face while
    // pressed. Without a page btnOK is grey in all three states.
    for (const auto& [name, face, pressed] : {std::tuple{"btnOK", "ok inactive", "ok inactive"},
                                              std::tuple{"btnQuit", "quit", "quit inactive"},
                                              std::tuple{"btnHelp", "info", "info inactive"}}) {
      SvgButton* button = dialog.Button(name);
      QCOMPARE(button->ShownFace(), ResourceFace(face));
      QCOMPARE(button->Face(ButtonState::kNormal), ResourceFace(face));
      QCOMPARE(button->Face(ButtonState::kHover), ResourceFace(face));
      QCOMPARE(button->Face(ButtonState::kPressed), ResourceFace(pressed));
    }
    // Enter without a page must not start a job. RunJob returns at once in that case, so the empty
    // job list is what proves it.
    QVERIFY(RunJob(dialog.form));
    QVERIFY(dialog.jobs.empty());

    dialog.answer = "/data/latest.html";
    // Emits the label's signal directly, so this step does not depend on how the label tells a
    // click from a drag. MovesWhenDragged covers that part.
    dialog.Label("lblSourceFile")->clicked();
    QVERIFY(dialog.form.SourceChosen());
    QCOMPARE(ok->Face(ButtonState::kNormal), ResourceFace("ok"));
    QCOMPARE(ok->Face(ButtonState::kPressed), ResourceFace("ok inactive"));
    QCOMPARE(ok->ShownFace(), ResourceFace("ok"));
    // Only a press, without a release: the button stays down, so its pressed face can be read and
    // no click starts a job.
    QTest::mousePress(ok, Qt::LeftButton);
    QCOMPARE(ok->ShownFace(), ResourceFace("ok inactive"));
  }

  void ChoosesFilesThroughItsDialogs_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("save");
    QTest::newRow("source") << "lblSourceFile"
                            << "Open 'latest results' file" << false;
    QTest::newRow("output") << "lblOutputFile"
                            << "Save draft report file to" << true;
    QTest::newRow("template") << "lblTemplateFile"
                              << "Open template file" << false;
  }
  void ChoosesFilesThroughItsDialogs() {
    QFETCH(QString, label);
    QFETCH(QString, title);
    QFETCH(bool, save);
    // A page is given in every row, so that the job further down can start even when the row
    // chooses only the output or the template.
    DialogFixture dialog("given.html", "", "");
    RoundedLabel* file_label = dialog.Label(qPrintable(label));
    const QString before = file_label->Caption();

    // Cancelling changes nothing.
    dialog.Label(qPrintable(label))->clicked();
    QCOMPARE(file_label->Caption(), before);

    // The ".." is there on purpose: the caption and the job must both get the shortened path,
    // /data/chosen.html.
    dialog.answer = "/data/sub/../chosen.html";
    dialog.Label(qPrintable(label))->clicked();
    QCOMPARE(file_label->Caption(), QString("/data/chosen.html"));
    QVERIFY(file_label->font().bold());
    // The third dialog is opened only to see which file name it proposes. Without an answer it
    // counts as cancelled, so the path chosen before must survive into the job.
    dialog.answer.reset();
    dialog.Label(qPrintable(label))->clicked();

    QCOMPARE(dialog.asked.size(), std::size_t{3});
    QCOMPARE(QString::fromStdString(dialog.asked[0].title), title);
    QCOMPARE(dialog.asked[0].save, save);
    // Each dialog remembers the file chosen last.
    QCOMPARE(dialog.asked[2].file_name, std::string("/data/chosen.html"));

    QVERIFY(RunJob(dialog.form));
    QCOMPARE(dialog.jobs.size(), std::size_t{1});
    // In the order of the job's arguments. Only the row's own label changes its value, and a label
    // showing "AUTO" hands on an empty string.
    const std::vector<std::string> expected = {
        label == "lblSourceFile" ? "/data/chosen.html" : "given.html",
        label == "lblTemplateFile" ? "/data/chosen.html" : "",
        label == "lblOutputFile" ? "/data/chosen.html" : ""};
    QCOMPARE(dialog.jobs[0], expected);
  }

  void ChoosingASourceClearsTheLastOutcome() {
    DialogFixture dialog("given.html");
    // Gives lblStatus2 a text, so that the empty caption checked below is a real change.
    dialog.job_message = "/data/given.html.html\n";
    QVERIFY(RunJob(dialog.form));
    dialog.answer = "/data/next.html";
    dialog.Label("lblSourceFile")->clicked();
    QCOMPARE(dialog.Label("lblStatus1")->Caption(), QString());
    QCOMPARE(dialog.Label("lblStatus2")->Caption(), QString());
    // Only the texts are cleared. The labels, which were shown by the first job, stay visible.
    QVERIFY(dialog.Label("lblStatus1")->isVisible());
  }

  void KeysTriggerActions_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("action");
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "job";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << "job";
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << "job";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << "closed";
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << "closed";
    // Additional modifiers do not stop a Ctrl shortcut; Ctrl+Alt+L below tests the same for
    // another key. The plain letters further down must do nothing.
    QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << (ctrl | Qt::ShiftModifier) << "closed";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << "Open 'latest results' file";
    QTest::newRow("Ctrl+Alt+L") << int(Qt::Key_L) << (ctrl | Qt::AltModifier)
                                << "Open 'latest results' file";
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << "Save draft report file to";
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << "Open template file";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << "help";
    QTest::newRow("L alone") << int(Qt::Key_L) << Qt::KeyboardModifiers() << "nothing";
    QTest::newRow("Q alone") << int(Qt::Key_Q) << Qt::KeyboardModifiers() << "nothing";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "nothing";
  }
  void KeysTriggerActions() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, action);
    DialogFixture dialog("given.html");
    // Every key is pressed through HelpShownBy, not just Ctrl+I, so a help window that opens by
    // mistake is closed and noted instead of blocking the test.
    const QString help =
        HelpShownBy([&] { QTest::keyClick(&dialog.form, Qt::Key(key), modifiers); });
    // The job's thread writes `jobs`, so it must have ended before the list is read. For keys that
    // start no job this returns at once.
    QVERIFY(JobEnded(dialog.form));
    // Collects every effect the key had, not only the expected one. A key that started the job and
    // also closed the window would give "job, closed" and fail.
    QStringList happened;
    if (!dialog.jobs.empty()) {
      happened << "job";
    }
    if (!dialog.form.isVisible()) {
      happened << "closed";
    }
    for (const FileDialogSetup& asked : dialog.asked) {
      happened << QString::fromStdString(asked.title);
    }
    if (!help.isEmpty()) {
      QCOMPARE(help, ExpectedHelp("HELP-TEXT"));
      happened << "help";
    }
    QCOMPARE(happened.join(", "), action == "nothing" ? QString() : action);
  }

  // Right-clicking the info button shows the templates help, any other
  // button the general help.
  void HelpButtonShowsHelpTexts_data() {
    QTest::addColumn<Qt::MouseButton>("mouse_button");
    QTest::addColumn<QString>("resource");
    QTest::newRow("left") << Qt::LeftButton << "HELP-TEXT";
    QTest::newRow("right") << Qt::RightButton << "HELP-TEXT-TEMPLATES";
    QTest::newRow("middle") << Qt::MiddleButton << "HELP-TEXT";
  }
  void HelpButtonShowsHelpTexts() {
    QFETCH(Qt::MouseButton, mouse_button);
    QFETCH(QString, resource);
    if (!FindResource(resource.toStdString())) {
      QSKIP("the program holds no such help text");
    }
    DialogFixture dialog;
    const QString shown =
        HelpShownBy([&] { QTest::mouseClick(dialog.Button("btnHelp"), mouse_button); });
    QCOMPARE(shown, ExpectedHelp(qPrintable(resource)));
    // ExpectedHelp uses the program's own item list, so these two literals are the independent
    // check of the heading and the closing line.
    QVERIFY(shown.startsWith("quorvel\n\n"));
    QVERIFY(shown.endsWith("\n\n\n[Esc to close this window]"));
  }

  void HelpForAMissingResourceShowsNothing() {
    DialogFixture dialog;
    // The second function closes the window if one does open, so that a failure is reported and
    // does not leave the test waiting on a modal window.
    QVERIFY(!AnswerModal([&] { dialog.form.ShowHelpText("NO-SUCH-HELP"); },
                         [](QWidget* window) { window->close(); }));
  }

  void MouseRunsAndQuits() {
    DialogFixture dialog("given.html");
    QTest::mouseClick(dialog.Button("btnOK"), Qt::LeftButton);
    // The job must be over before btnQuit is clicked, because during a job that button cancels and
    // does not close the window.
    QVERIFY(JobEnded(dialog.form));
    QCOMPARE(dialog.jobs.size(), std::size_t{1});
    QTest::mouseClick(dialog.Button("btnQuit"), Qt::RightButton);
    QVERIFY(dialog.form.isVisible());
    QTest::mouseClick(dialog.Button("btnQuit"), Qt::LeftButton);
    QVERIFY(!dialog.form.isVisible());
  }

  void ShowsTheJobOutcome_data() {
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::newRow("success") << true << "/data/a.html\n/data/b.html\n"
                             << "Output produced:";
    QTest::newRow("failure") << false << "Not found: given.html"
                             << "Problem:";
  }
  void ShowsTheJobOutcome() {
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(QString, status);
    DialogFixture dialog("given.html");
    dialog.job_result = result;
    dialog.job_message = message.toStdString();
    QVERIFY(RunJob(dialog.form));
    QCOMPARE(dialog.Label("lblStatus1")->Caption(), status);
    QCOMPARE(dialog.Label("lblStatus2")->Caption(), message);
    QVERIFY(dialog.Label("lblStatus1")->isVisible());
    QVERIFY(dialog.Label("lblStatus2")->isVisible());
    QVERIFY(!dialog.form.Busy());
    // The coloured faces show again at once, without the pointer passing.
    for (const auto& [name, face] :
         {std::pair{"btnOK", "ok"}, std::pair{"btnQuit", "quit"}, std::pair{"btnHelp", "info"}}) {
      QCOMPARE(dialog.Button(name)->Face(ButtonState::kNormal), ResourceFace(face));
      QCOMPARE(dialog.Button(name)->ShownFace(), ResourceFace(face));
    }
    // The success message ends with a line break, yet the label must show two lines and no empty
    // third one. The failure message is a single line without a break.
    if (result) {
      const QStringList lines = dialog.Label("lblStatus2")->VisibleLines();
      QCOMPARE(lines, (QStringList{"/data/a.html", "/data/b.html"}));
    }
  }

  // Under each draft's path: its .docx, why there is none, or that a .docx
  // needs LibreOffice; every line shows whole.
  void ShowsWhatBecameOfEachDocument_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < OutcomeCases().size(); ++i) {
      QTest::newRow(OutcomeCases()[i].name) << static_cast<int>(i);
    }
  }
  void ShowsWhatBecameOfEachDocument() {
    QFETCH(int, index);
    const OutcomeCase& c = OutcomeCases()[index];
    DialogFixture dialog("given.html");
    // Gives the status label its 984 x 230 pixels from PlacesItsComponents, so that whether all
    // lines fit does not depend on the screen the test runs on.
    dialog.form.resize(1024, 768);
    dialog.job_drafts = c.drafts;
    // Deliberately less than the expected caption, which shows that the status text is built from
    // the drafts.
    dialog.job_message = "/r/a.html\n";
    QVERIFY(RunJob(dialog.form));
    QCOMPARE(dialog.Label("lblStatus1")->Caption(), QString("Output produced:"));
    QCOMPARE(dialog.Label("lblStatus2")->Caption(), c.status);
    // chopped(1) drops the final line break, because split would otherwise add an empty last
    // element: "/r/a.html\n/r/a.docx\n" must give two lines, not three.
    QCOMPARE(dialog.Label("lblStatus2")->VisibleLines(), c.status.chopped(1).split('\n'));
  }

  // A click on a path opens that file; a click on a line that names none
  // opens nothing. Ctrl+O opens the first draft's .docx, else the draft.
  void OpensTheFilesItNames_data() { ShowsWhatBecameOfEachDocument_data(); }
  void OpensTheFilesItNames() {
    QFETCH(int, index);
    const OutcomeCase& c = OutcomeCases()[index];
    DialogFixture dialog("given.html");
    dialog.form.resize(1024, 768);
    dialog.job_drafts = c.drafts;
    QVERIFY(RunJob(dialog.form));
    RoundedLabel* status = dialog.Label("lblStatus2");
    for (std::size_t line = 0; line < c.opens.size(); ++line) {
      // Cleared for each line, so that the comparison sees only what this one click opened.
      dialog.opened.clear();
      const QPoint point = PointOnLine(status, static_cast<int>(line));
      // QTest::mouseClick takes a null point to mean the middle of the widget, so a line that was
      // not found has to stop the test before it clicks on some other line.
      QVERIFY2(!point.isNull(), qPrintable(QString("line %1").arg(line)));
      QTest::mouseClick(status, Qt::LeftButton, {}, point);
      const std::vector<std::string> expected =
          c.opens[line].empty() ? std::vector<std::string>{} : std::vector{c.opens[line]};
      QVERIFY2(dialog.opened == expected, qPrintable(QString("line %1").arg(line)));
    }
    dialog.opened.clear();
    // Two pixels above the lower edge, away from the lines of text: empty space in the label must
    // not count as its last line.
    QTest::mouseClick(status, Qt::LeftButton, {},
                      QPoint(status->width() / 2, status->height() - 2));
    QVERIFY(dialog.opened.empty());
    QTest::keyClick(&dialog.form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialog.opened, std::vector{c.ctrl_o});
  }

  // Before a job, after a failed one and once another page is chosen there
  // is nothing to open.
  void OpensNothingWithoutADraft() {
    DialogFixture dialog("given.html");
    QTest::keyClick(&dialog.form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(dialog.opened.empty());

    dialog.job_result = false;
    dialog.job_message = "Not found: given.html";
    // The failed job hands back a draft with a .docx all the same. Neither a click nor Ctrl+O may
    // use it, since the result decides.
    dialog.job_drafts = OutcomeCases().front().drafts;
    QVERIFY(RunJob(dialog.form));
    QCOMPARE(dialog.Label("lblStatus2")->Caption(), QString("Not found: given.html"));
    QTest::mouseClick(dialog.Label("lblStatus2"), Qt::LeftButton, {},
                      PointOnLine(dialog.Label("lblStatus2"), 0));
    QTest::keyClick(&dialog.form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(dialog.opened.empty());

    // This time the job succeeds, so there is a file to open, and choosing another page has to
    // take it away again.
    dialog.job_result = true;
    QVERIFY(RunJob(dialog.form));
    dialog.answer = "/data/next.html";
    dialog.Label("lblSourceFile")->clicked();
    QTest::keyClick(&dialog.form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(dialog.opened.empty());
  }

  // The window is dragged by its picture or a label. A press and release
  // that stay within the drag distance are the label's click.
  void MovesWhenDragged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("choosers");
    const int distance = QApplication::startDragDistance();
    QTest::newRow("by a file label") << "lblSourceFile" << QPoint(40, 25) << true << 0;
    QTest::newRow("by an instruction label") << "lblInstructions2" << QPoint(0, -60) << true << 0;
    QTest::newRow("by the picture") << "Image1" << QPoint(-30, 50) << true << 0;
    QTest::newRow("just the drag distance") << "lblSourceFile" << QPoint(distance, 0) << true << 0;
    // The two parts add up to one less than the drag distance. With a distance of 10 the travel is
    // (5, 4), in sum 9, which is still a click, while the row above travels the full 10 and drags.
    QTest::newRow("a trembling click")
        << "lblSourceFile" << QPoint(distance / 2, distance - distance / 2 - 1) << false << 1;
    QTest::newRow("a click") << "lblTemplateFile" << QPoint() << false << 1;
  }
  void MovesWhenDragged() {
    QFETCH(QString, name);
    QFETCH(QPoint, travel);
    QFETCH(bool, moves);
    QFETCH(int, choosers);
    DialogFixture dialog;
    QWidget* widget = dialog.Find<QWidget>(qPrintable(name));
    const QPoint start = dialog.form.pos();
    // Taken as a screen position once, before anything moves. The later events are given relative
    // to it and so follow the pointer's path, not the window's.
    const QPoint press = widget->mapToGlobal(QPoint(200, 20));
    SendMouse(widget, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The way is made in two moves. When the travel is just the drag distance, this first half is
    // too short to begin a drag, and the window must still make up the whole travel after the
    // second.
    SendMouse(widget, QEvent::MouseMove, press + travel / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, press + travel, Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, press + travel, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.form.pos(), moves ? start + travel : start);
    // A drag must not also count as a click on the label, so it opens no file dialog.
    QCOMPARE(static_cast<int>(dialog.asked.size()), choosers);
  }

  // "Open with quorvel" runs the desktop entry's command with the page in
  // place of %f; that, and both readings of the command line, open the
  // window with the page chosen as given, ready for Enter.
  void OpensThePageItIsGiven() {
    QStringList exec;
    bool opens_pages = false;
    for (const QString& line :
         QString::fromStdString(ReadFile(SourceDir() / "ui/quorvel.desktop")).split('\n')) {
      if (line.startsWith("Exec=")) {
        exec = line.mid(5).split(' ');
      }
      opens_pages = opens_pages || line == "MimeType=text/html;";
    }
    QCOMPARE(exec, (QStringList{"quorvel", "--dialog", "%f"}));
    QVERIFY(opens_pages);

    ScopedTempDir folder;
    // Both the folder and the file have a blank in their names, so a path that was split into
    // words on its way to the window would not match. The page is never created, as the scripted
    // job does not read it.
    const std::string page = (folder.path() / "saved pages" / "latest results.html").string();
    std::vector<std::string> from_entry;
    for (const QString& word : exec) {
      from_entry.push_back(word == "%f" ? page : word.toStdString());
    }
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"desktop entry", from_entry},
        {"free parameter", {"quorvel", "--dialog", page}},
        {"input option", {"quorvel", "--dialog", "-i", page}},
    };
    for (const auto& [name, arguments] : cases) {
      Application application(arguments);
      std::ostringstream printed;
      QVERIFY2(RunCommandLine(application, printed, printed), name);
      QVERIFY2(!application.Terminated(), name);
      QVERIFY2(printed.str().empty(), name);
      DialogFixture dialog(DialogStartValues());
      // CommandLine outlives this round of the loop, so it is emptied before the next one sets it
      // again.
      CommandLine.reset();
      QVERIFY2(dialog.Label("lblSourceFile")->Caption() == QString::fromStdString(page), name);
      QVERIFY2(dialog.form.SourceChosen(), name);
      QVERIFY2(dialog.Button("btnOK")->ShownFace() == ResourceFace("ok"), name);
      QVERIFY(RunJob(dialog.form));
      QVERIFY2(
          dialog.jobs.size() == 1 && dialog.jobs[0] == (std::vector<std::string>{page, "", ""}),
          name);
    }
  }

  // The real job: under the draft's path the status shows its .docx, or why
  // there is none (the reason standard error gets as well), or that a .docx
  // needs LibreOffice.
  void ShowsWhatBecameOfTheRealDocument_data() {
    QTest::addColumn<bool>("converter");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("document");  // "docx", "failed" or "none"
    QTest::newRow("converted") << true << ""
                               << "docx";
    QTest::newRow("first conversion fails") << true << "odt:refuse"
                                            << "failed";
    // The conversion goes by way of .odt to .docx. Here the second step writes no file, which must
    // be reported as a failure like a refusal in the first step.
    QTest::newRow("second conversion writes nothing") << true << "docx:silent"
                                                      << "failed";
    QTest::newRow("no soffice") << false << ""
                                << "none";
  }
  void ShowsWhatBecameOfTheRealDocument() {
    QFETCH(bool, converter);
    QFETCH(QString, fault);
    QFETCH(QString, document);
    ScopedTempDir folder;
    const std::filesystem::path page = SamplePage(folder.path(), "latest.html");
    if (page.empty()) {
      QSKIP("no sample pages");
    }
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    if (converter) {
      InstallFakeSoffice(bin);
    }
    // PATH holds nothing but this folder, so an installed soffice is not found. Without the fake
    // the folder is empty, which makes the "no soffice" row work on every machine.
    ScopedEnv path("PATH", bin.c_str());
    ScopedEnv fault_env("FAKE_SOFFICE_FAULT", fault.isEmpty() ? nullptr : qPrintable(fault));
    // A lock of its own: the user's may be held by conversions of other tests.
    std::filesystem::create_directories(folder.path() / "run");
    ScopedEnv runtime("XDG_RUNTIME_DIR", (folder.path() / "run").c_str());
    // Declared after the ScopedEnv objects and therefore destroyed before them, so the changed
    // environment lasts for the form's whole life.
    TDialogForm form("quorvel", DialogStart{page.string(), "BUILTIN", ""});
    std::vector<std::string> opened;
    form.SetFileOpener([&](const std::string& file) { opened.push_back(file); });
    form.show();

    std::ostringstream out;
    std::ostringstream err;
    form.SetJobStreams(out, err);
    QVERIFY(RunJob(form));

    auto* status = form.findChild<RoundedLabel*>("lblStatus2");
    const QStringList lines = status->Caption().split('\n');
    // The caption has two lines, each ended by a line break, so split gives three parts with the
    // last one empty.
    QVERIFY2(lines.size() == 3 && lines[2].isEmpty(), qPrintable(status->Caption()));
    const std::string html = lines[0].toStdString();
    const std::string second = lines[1].toStdString();
    QCOMPARE(std::filesystem::path(html).parent_path(), folder.path());
    QVERIFY(std::filesystem::is_regular_file(html));
    const std::string docx = std::filesystem::path(html).replace_extension(".docx").string();
    if (document == "docx") {
      QCOMPARE(second, docx);
      QVERIFY(std::filesystem::is_regular_file(docx));
      QCOMPARE(err.str(), std::string());
    } else if (document == "failed") {
      // The text stops before the format, because one failing row breaks off at .odt and the other
      // at .docx.
      QVERIFY2(second.starts_with("no .docx was made (converting to ."), second.c_str());
      // Standard error gets the same reason as the window, preceded by the draft's path, which the
      // window shows on the line above.
      QCOMPARE(err.str(), html + ": " + second + "\n");
      QVERIFY(!std::filesystem::exists(docx));
    } else {
      QCOMPARE(second, std::string(kNeedsLibreOffice));
      QCOMPARE(err.str(), std::string());
    }
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(opened, std::vector{document == "docx" ? docx : html});
  }

  // While the job runs the window shows its step and the seconds so far,
  // the OK and help buttons are grey, and every action but cancelling is
  // ignored, then and after the job.
  void IgnoresEverythingWhileBusy() {
    DialogFixture dialog("given.html");
    dialog.answer = "/data/other.html";
    // Set before Enter, or the job could be over before the window is looked at.
    dialog.hold = true;
    dialog.job_steps = {JobStep::kWritingDraft};
    QTest::keyClick(&dialog.form, Qt::Key_Return);
    QVERIFY(dialog.form.Busy());
    // The step is reported from the job's thread and shows a little later, hence the repeated
    // check. The text includes "0 s", so it has to be seen within the job's first second.
    QTRY_COMPARE(dialog.Label("lblStatus2")->Caption(),
                 QString("Writing the draft\u2026 0 s\n\n"
                         "[Esc to cancel the conversion; the draft is kept]"));
    QCOMPARE(dialog.Label("lblStatus1")->Caption(), QString("Working\u2026"));
    QVERIFY(dialog.Label("lblStatus1")->isVisible());
    for (const auto& [name, face, pressed] :
         {std::tuple{"btnOK", "ok inactive", "ok inactive"},
          std::tuple{"btnQuit", "quit", "quit inactive"},
          std::tuple{"btnHelp", "info inactive", "info inactive"}}) {
      SvgButton* button = dialog.Button(name);
      QCOMPARE(button->ShownFace(), ResourceFace(face));
      QCOMPARE(button->Face(ButtonState::kNormal), ResourceFace(face));
      QCOMPARE(button->Face(ButtonState::kPressed), ResourceFace(pressed));
    }
    QCOMPARE(dialog.Button("btnQuit")->toolTip(), QString("Cancel the conversion  [Esc]"));

    // The handlers are called directly first and reached through keys afterwards. Both ways must
    // be ignored, so a check in the key handling alone would not be enough.
    dialog.form.btnOKClick();
    dialog.form.lblSourceFileClick();
    dialog.form.lblOutputFileClick();
    dialog.form.lblTemplateFileClick();
    dialog.form.OpenDocument();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Q, Qt::ControlModifier},
          std::pair{Qt::Key_L, Qt::ControlModifier}, std::pair{Qt::Key_O, Qt::ControlModifier}}) {
      QTest::keyClick(&dialog.form, key, modifiers);
    }
    const bool help_opened = AnswerModal(
        [&] {
          dialog.form.btnHelpMouseUp(Qt::LeftButton);
          QTest::keyClick(&dialog.form, Qt::Key_I, Qt::ControlModifier);
        },
        [](QWidget* window) { window->close(); });
    QVERIFY(!help_opened);
    QVERIFY(dialog.form.Busy());

    dialog.hold = false;
    QVERIFY(JobEnded(dialog.form));
    // Delivers whatever is still queued, so an action that was merely put off during the job would
    // show in the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.jobs.size(), std::size_t{1});
    QVERIFY(!dialog.saw_cancel);
    QVERIFY(dialog.asked.empty());
    QVERIFY(dialog.opened.empty());
    QVERIFY(dialog.form.isVisible());
    QCOMPARE(dialog.Label("lblStatus1")->Caption(), QString("Output produced:"));
    QCOMPARE(dialog.Button("btnQuit")->toolTip(), QString("Quit  [Esc]"));
  }

  // Esc or the red button during a job cancels its conversion: the window
  // says so and stays open. Closing the window waits for the job.
  void CancelsTheJob_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("red button") << "button";
    QTest::newRow("closing") << "close";
  }
  void CancelsTheJob() {
    QFETCH(QString, how);
    DialogFixture dialog("given.html");
    dialog.hold = true;
    dialog.job_steps = {JobStep::kWritingDraft, JobStep::kConvertingToOdt};
    dialog.job_drafts = {{"/r/a.html", Document::kCancelled, "", "the conversion was cancelled"}};
    QTest::keyClick(&dialog.form, Qt::Key_Return);
    // Waits until the second reported step is on display, so the cancelling below meets a job that
    // is surely running. The seconds are left out of the comparison because they change.
    QTRY_VERIFY(dialog.Label("lblStatus2")
                    ->Caption()
                    .startsWith("Converting to Word (LibreOffice), step 1 of 2\u2026 "));
    if (how == "Esc") {
      QTest::keyClick(&dialog.form, Qt::Key_Escape);
    } else if (how == "button") {
      QTest::mouseClick(dialog.Button("btnQuit"), Qt::LeftButton);
    } else {
      dialog.form.close();
    }
    // The scripted job looks for a cancel every 5 ms and may already be over, above all after
    // close(). The "Cancelling" state is therefore checked only while the form is still busy.
    if (dialog.form.Busy()) {
      QCOMPARE(dialog.Label("lblStatus1")->Caption(), QString("Cancelling\u2026"));
      QCOMPARE(dialog.Button("btnQuit")->ShownFace(), ResourceFace("quit inactive"));
    }
    QVERIFY(JobEnded(dialog.form));
    QCoreApplication::processEvents();
    QVERIFY(dialog.saw_cancel);
    // The window stays open after Esc and the red button. Only a request to close is carried out,
    // once the job has ended.
    QCOMPARE(dialog.form.isVisible(), how != "close");
    QCOMPARE(dialog.Label("lblStatus1")->Caption(),
             QString("Conversion cancelled. Output produced:"));
    QCOMPARE(dialog.Label("lblStatus2")->Caption(),
             QString("/r/a.html\nno .docx: the conversion was cancelled\n"));
  }

  // The page's warnings show below the drafts, and below a problem.
  void ShowsThePageWarnings_data() {
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("status");
    const QString warning =
        "Warning: this page is the results of event #1, not the latest "
        "results; its run counts are today's, so milestones and first "
        "parkruns may not be that day's.\n";
    QTest::newRow("drafted") << true << "/r/a.html\n" + QString(kNeedsLibreOffice) + "\n" + warning;
    QTest::newRow("failed") << false << "No participant data extracted.\n" + warning;
  }
  void ShowsThePageWarnings() {
    QFETCH(bool, result);
    QFETCH(QString, status);
    DialogFixture dialog("given.html");
    dialog.form.resize(1024, 768);
    dialog.job_result = result;
    // The failure message has no line break at its end, yet the expected status has one before the
    // warning: the window has to add it.
    dialog.job_message = result ? "/r/a.html\n" : "No participant data extracted.";
    // Handed back in the failing row too, where the expected status does not mention the draft.
    dialog.job_drafts = {{"/r/a.html", Document::kNoConverter, "", ""}};
    // Cut out of the expected status, from "Warning" to the end with its line break, so the text
    // stands in one place only.
    dialog.job_warnings = status.mid(status.indexOf("Warning")).toStdString();
    QVERIFY(RunJob(dialog.form));
    QCOMPARE(dialog.Label("lblStatus2")->Caption(), status);
    // The warning's line names no file.
    const QPoint point = PointOnLine(dialog.Label("lblStatus2"), status.count('\n') - 1);
    QTest::mouseClick(dialog.Label("lblStatus2"), Qt::LeftButton, {}, point);
    QVERIFY(dialog.opened.empty());
  }

  // The real job with a slow converter: the window goes on answering while
  // soffice works, a key pressed meanwhile does nothing then or later, and
  // Esc ends soffice, keeps the draft and leaves nothing else behind.
  void CancelsASlowConversion() {
    ScopedTempDir folder;
    const std::filesystem::path page =
        folder.Write("latest.html", ReadFile(SourceDir() / "examples/latestresults.html"));
    const std::filesystem::path bin = folder.path() / "bin";
    InstallFakeSoffice(bin);
    const std::filesystem::path run = folder.path() / "run";
    std::filesystem::create_directories(run);
    // The fake soffice writes its process ids to this file. The test uses it twice: its appearance
    // shows that a conversion has started, and its content tells which processes must be gone at
    // the end.
    const std::filesystem::path pids = folder.path() / "pids";
    ScopedEnv path("PATH", bin.c_str());
    ScopedEnv delay("FAKE_SOFFICE_DELAY", "60");
    ScopedEnv pids_env("FAKE_SOFFICE_PIDS", pids.c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", run.c_str());
    TDialogForm form("quorvel", DialogStart{page.string(), "BUILTIN", ""});
    std::vector<std::string> opened;
    form.SetFileOpener([&](const std::string& file) { opened.push_back(file); });
    std::ostringstream out;
    std::ostringstream err;
    form.SetJobStreams(out, err);
    form.show();
    auto* status = form.findChild<RoundedLabel*>("lblStatus2");

    QTest::keyClick(&form, Qt::Key_Return);
    // Cancelling before soffice runs would not test that it is ended, so the test waits for the
    // file first.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(pids), 20000);
    QTRY_VERIFY2(
        status->Caption().startsWith("Converting to Word (LibreOffice), step 1 of 2\u2026 "),
        qPrintable(status->Caption()));
    // A timer of 10 ms fires without a gap of 100 ms for two seconds, long
    // enough to see the seconds counted.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest_gap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      // Measures the longest time between two ticks. Ticks at 10, 20 and 150 ms give 130 and fail:
      // something kept the window's thread busy. `last` starts at 0, so a late first tick counts
      // as well.
      longest_gap = std::max(longest_gap, clock.elapsed() - last);
      last = clock.elapsed();
    });
    ticker.start(10);
    QTest::qWait(2000);
    ticker.stop();
    QVERIFY2(longest_gap < 100, qPrintable(QString::number(longest_gap)));
    QVERIFY(form.Busy());
    QVERIFY2(status->Caption().startsWith("Converting to Word (LibreOffice), step 1 of 2\u2026 ") &&
                 !status->Caption().contains("\u2026 0 s"),
             qPrintable(status->Caption()));

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Q, Qt::ControlModifier},
          std::pair{Qt::Key_O, Qt::ControlModifier}}) {
      QTest::keyClick(&form, key, modifiers);
    }
    QTest::keyClick(&form, Qt::Key_Escape);
    // The limit is short compared with the default of JobEnded, so a form that merely waited for
    // the slow converter would fail here.
    QVERIFY(JobEnded(form, std::chrono::seconds(10)));
    // Leaves time for the keys pressed during the job to take effect late, which the next checks
    // would show as a closed window, a new job or an opened file.
    QTest::qWait(200);
    QVERIFY(form.isVisible());
    QVERIFY(!form.Busy());
    QVERIFY(opened.empty());

    QCOMPARE(form.findChild<RoundedLabel*>("lblStatus1")->Caption(),
             QString("Conversion cancelled. Output produced:"));
    const QStringList lines = status->Caption().split('\n');
    QVERIFY2(lines.size() == 3, qPrintable(status->Caption()));
    QCOMPARE(lines[1], QString("no .docx: the conversion was cancelled"));
    const std::filesystem::path html = lines[0].toStdString();
    QCOMPARE(html.parent_path(), folder.path());
    QVERIFY(std::filesystem::is_regular_file(html));
    // The window and standard error word a cancelled conversion differently: "no .docx: ..." on
    // the window, "no .docx was made (...)" here.
    QCOMPARE(err.str(), html.string() + ": no .docx was made (the conversion was cancelled)\n");
    // Nothing beside the draft but the page, the fake's files and folders;
    // no private conversion folder left beside the lock.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Directories are listed in no fixed order, hence the sort. The expected list needs the
    // draft's name to fall between "latest.html" and "pids", as a name that continues
    // "latest.html" does.
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::string>{"bin", "latest.html", html.filename().string(),
                                              "pids", "run"}));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run)) {
      QVERIFY2(entry.path().filename().string().find("quorvel-convert") == std::string::npos,
               entry.path().c_str());
    }
    std::ifstream pid_file(pids);
    pid_t pid = 0;
    int count = 0;
    while (pid_file >> pid) {
      ++count;
      // A process that has been told to end may take a moment, so the check is repeated. One that
      // has ended but has not been waited for yet counts as gone.
      QTRY_VERIFY2(!IsRunning(pid), qPrintable(QString::number(pid)));
    }
    // Without the count an empty or unreadable file would pass, because the loop would then check
    // nothing.
    QCOMPARE(count, 2);
  }

  // The window opened with --dialog starts from what the command line named
  // and hands its --debug on to the job, which then prints the context.
  void StartsFromTheCommandLine() {
    const std::filesystem::path pages = SharedDir() / "pages";
    if (SharedDir().empty() || !std::filesystem::exists(pages / "p007-oldmill.html")) {
      QUORVEL_QSKIP_WITHOUT_SHARED_DATA("no sample pages");
    }
    ScopedTempDir folder;
    const std::filesystem::path page = folder.path() / "latest.html";
    std::filesystem::copy_file(pages / "p007-oldmill.html", page);
    // This folder holds no soffice, so the draft is made without a conversion even where
    // LibreOffice is installed.
    ScopedEnv no_converter("PATH", folder.path().c_str());
    Application application({"quorvel", "--dialog", "--debug", "-t", "Default", "-o",
                             folder.path().string() + "/", page.string()});
    std::ostringstream command_line_output;
    QVERIFY(RunCommandLine(application, command_line_output, command_line_output));
    QVERIFY(!application.Terminated());

    TDialogForm form("quorvel", DialogStartValues());
    form.show();
    QCOMPARE(form.findChild<RoundedLabel*>("lblSourceFile")->Caption(),
             QString::fromStdString(page.string()));
    // The template was named "Default" on the command line, and the window shows it as "BUILTIN".
    // The output folder keeps its final slash.
    QCOMPARE(form.findChild<RoundedLabel*>("lblTemplateFile")->Caption(), QString("BUILTIN"));
    QCOMPARE(form.findChild<RoundedLabel*>("lblOutputFile")->Caption(),
             QString::fromStdString(folder.path().string() + "/"));

    std::ostringstream job_output;
    std::ostringstream job_errors;
    form.SetJobStreams(job_output, job_errors);
    QVERIFY(RunJob(form));
    // Emptied only after the job, which still has to see --debug, and before the checks, so a
    // failing one does not leave it to the next test.
    CommandLine.reset();
    const QString status = form.findChild<RoundedLabel*>("lblStatus1")->Caption();
    // The text of lblStatus2 is printed on failure because it holds the reason, while lblStatus1
    // would only say "Problem:".
    QVERIFY2(status == "Output produced:",
             qPrintable(form.findChild<RoundedLabel*>("lblStatus2")->Caption()));
    QVERIFY2(job_output.str().find("Using built-in template\n{") != std::string::npos,
             job_output.str().c_str());
  }

  // The real job on a sample page: the draft is written beside the chosen
  // output and its path shown.
  void RunsTheReportJob() {
    const std::filesystem::path pages = SharedDir() / "pages";
    if (SharedDir().empty() || !std::filesystem::exists(pages / "p007-oldmill.html")) {
      QUORVEL_QSKIP_WITHOUT_SHARED_DATA("no sample pages");
    }
    ScopedTempDir folder;
    const std::filesystem::path page = folder.path() / "latest.html";
    std::filesystem::copy_file(pages / "p007-oldmill.html", page);
    // A template file of the test's own, where the other cases with the real job use the built-in
    // one.
    const std::filesystem::path report_template =
        folder.Write("template.html", "<html><body>Report</body></html>\n");
    ScopedEnv no_converter("PATH", folder.path().c_str());
    TDialogForm form("quorvel", DialogStart{page.string(), report_template.string(), ""});
    form.show();
    QVERIFY(RunJob(form));
    auto* status = form.findChild<RoundedLabel*>("lblStatus1");
    auto* message = form.findChild<RoundedLabel*>("lblStatus2");
    QVERIFY2(status->Caption() == "Output produced:", qPrintable(message->Caption()));
    const QStringList lines = message->Caption().split('\n');
    QVERIFY2(lines.size() == 3 && lines[0].endsWith(".html"), qPrintable(message->Caption()));
    QCOMPARE(lines[1], QString(kNeedsLibreOffice));
    const std::string draft = lines[0].toStdString();
    QCOMPARE(std::filesystem::path(draft).parent_path(), folder.path());
    QVERIFY(std::filesystem::is_regular_file(draft));

    // The same form runs again with its page gone. The job has to look at the file anew, and its
    // problem must replace the earlier outcome, draft path included.
    std::filesystem::remove(page);
    QVERIFY(RunJob(form));
    QCOMPARE(status->Caption(), QString("Problem:"));
    QCOMPARE(message->Caption(), QString::fromStdString("Not found: " + page.string()));
  }
};

// The dialog with the real LibreOffice, whose conversions take seconds: run
// on their own ("--soffice"), under the CTest label "soffice".
class DialogSofficeTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheConvertedDocument() {
    if (!FindExecutableOnPath("soffice")) {
      QSKIP("soffice is not installed");
    }
    ScopedTempDir folder;
    const std::filesystem::path page = SamplePage(folder.path(), "latest.html");
    if (page.empty()) {
      QSKIP("no sample pages");
    }
    // A fresh profile and lock folder: neither the user's nor another test's.
    for (const char* name : {"home/.config", "run"}) {
      std::filesystem::create_directories(folder.path() / name);
    }
    ScopedEnv home("HOME", (folder.path() / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (folder.path() / "home/.config").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", (folder.path() / "run").c_str());
    TDialogForm form("quorvel", DialogStart{page.string(), "BUILTIN", ""});
    form.show();
    std::ostringstream out;
    std::ostringstream err;
    form.SetJobStreams(out, err);
    // LibreOffice's first start builds its profile: give it the step limits.
    QTest::keyClick(&form, Qt::Key_Return);
    // RunJob is not used here because it waits only for the default limit of 120 seconds.
    QVERIFY(JobEnded(form, std::chrono::seconds(300)));

    const QString caption = form.findChild<RoundedLabel*>("lblStatus2")->Caption();
    const QStringList lines = caption.split('\n');
    QVERIFY2(lines.size() == 3, qPrintable(caption));
    const std::filesystem::path html = lines[0].toStdString();
    const std::filesystem::path docx = std::filesystem::path(html).replace_extension(".docx");
    QCOMPARE(lines[1].toStdString(), docx.string());
    // A .docx is a ZIP archive, and those begin with "PK". This tells a real document from an
    // empty file or one that merely has the right name.
    QVERIFY(ReadFile(docx).starts_with("PK"));
    QVERIFY2(out.str().ends_with("\n" + docx.string() + " done\n"), out.str().c_str());
  }
};

}  // namespace

// The caller must have created a QApplication, since the class opens widgets. The result is that
// of qExec: 0 when all tests passed.
int RunDialogFormTests(int argc, char** argv) {
  DialogFormTest test;
  return QTest::qExec(&test, argc, argv);
}

// A function of its own, so the slow conversions run only when asked for and not along with
// RunDialogFormTests.
int RunDialogSofficeTests(int argc, char** argv) {
  DialogSofficeTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quorvel::testing

#include "dialog_form_test.moc"
