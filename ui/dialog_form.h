// The main dialog window: pick the results page, the output file and a
// template, run the report job, read its outcome, open the help texts.
#pragma once

#include <QElapsedTimer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog_module.h"
#include "output/job_control.h"
#include "output/write_report.h"
#include "util/text_lines.h"

class QTimer;

namespace quorvel {

class RoundedLabel;
class StretchedPicture;
class SvgButton;

// One of the window's file dialogs: its title, whether it saves, and the file
// name it remembers between uses (the value the job gets).
struct FileDialogSetup {
  std::string title;
  bool save = false;
  std::string file_name;
};

// Shows a file dialog over `parent`; the chosen path, or nothing when the
// user cancelled.
using FileChooser =
    std::function<std::optional<std::string>(QWidget* parent, const FileDialogSetup& dialog)>;

// What one report job hands back to the window.
struct JobOutcome {
  bool ok = false;
  std::string message;               // the written paths, or the problem
  std::vector<DraftOutcome> drafts;  // what became of each draft, in order
  std::string warnings;              // the page's warnings, each ending in LF
};

// Runs one report job on the input path, template selector and output path,
// on a thread of its own, telling `control` of its steps and heeding its
// cancel; fills `outcome`.
using ReportJobRunner =
    std::function<void(const std::string& input, const std::string& template_selector,
                       const std::string& output, const JobControl& control, JobOutcome& outcome)>;

// Opens the file `path` as the desktop opens it: with its default application.
using FileOpener = std::function<void(const std::string& path)>;

// The status lines of one written draft: its path, then its .docx path, or
// "no .docx was made (<why>)", "no .docx: the conversion was cancelled", or,
// without soffice, the line saying that a .docx needs LibreOffice.
std::vector<std::string> DraftStatusLines(const DraftOutcome& draft);

// What the window says a job is doing at `step`: "Reading the page…",
// "Writing the draft…", "Converting to Word (LibreOffice), step 1 of 2…"
// or "... step 2 of 2…".
std::string JobStepText(JobStep step);

// The window's size on a screen of `screen` pixels: 1024 × 768, except that a
// side whose 1.05-fold exceeds the screen's becomes the screen's side divided
// by 1.05, rounded.
QSize DialogWindowSize(const QSize& screen);

class TDialogForm : public QWidget {
  Q_OBJECT

 public:
  // Prefilled with the input path, template selector and output path of
  // `start`; its debug flag goes to every job.
  explicit TDialogForm(std::string title, const DialogStart& start = {}, QWidget* parent = nullptr);

  // A job still running is cancelled and waited for.
  ~TDialogForm() override;

  // The file dialogs default to Qt's own (non-native) dialog, the job to
  // RunReportJob with the start's debug flag, printing to the job streams
  // (std::cout and std::cerr unless SetJobStreams names others; the page's
  // warnings go to the error stream and to the window) and ending the
  // program as a signal that interrupted its conversion would, the opener to
  // QDesktopServices::openUrl.
  void SetFileChooser(FileChooser chooser);
  void SetReportJobRunner(ReportJobRunner runner);
  void SetFileOpener(FileOpener opener);
  void SetJobStreams(std::ostream& out, std::ostream& err);

  bool Busy() const { return FBusy; }
  bool SourceChosen() const { return FSourceChosen; }

  // The window's actions; each does nothing while a job runs, except that
  // btnQuitClick then cancels the job's conversion (the window stays open).
  // btnOKClick starts the job on a thread of its own: the window shows its
  // steps and the seconds so far, and its outcome once it ends.
  void btnOKClick();
  void btnQuitClick();
  void btnHelpMouseUp(Qt::MouseButton button);
  void lblSourceFileClick();
  void lblOutputFileClick();
  void lblTemplateFileClick();
  // Opens the file named on the status line `line` (counted from 0), if it
  // names one: a draft or its .docx.
  void lblStatus2LineClick(int line);
  // Opens the first draft's .docx, or the draft when it has none; nothing
  // before a job has written a draft.
  void OpenDocument();

  // Bold green `name`, or italic maroon "[click to select file]" when empty.
  static void SetFileLabel(const std::string& name, RoundedLabel* label);
  // Gives the buttons the faces of the window's state.
  void UpdateButtonFaces();
  // Shows the help resource `resource_name` in the floating window; nothing
  // when a job runs or the program lacks the resource.
  void ShowHelpText(const std::string& resource_name);

 protected:
  // While a job runs, Esc cancels its conversion and every other key is
  // ignored.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A window closed while a job runs cancels its conversion and closes once
  // the job has ended.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const DialogStart& start);
  void CreateComponents();
  // Places the components for the window's size; the labels span its width.
  void LayOut();
  // Asks `dialog` for a file; true with its expanded path stored as the
  // dialog's file name when the user confirmed one.
  bool ChooseFile(FileDialogSetup& dialog);

  // Forgets the last job's outcome and empties the status labels.
  void ClearOutcome();
  // Shows the outcome of a job that returned `ok` and `message`, with the
  // drafts kept in drafts_ and the page's `warnings`, in the status labels.
  void ShowOutcome(bool ok, const std::string& message, const std::string& warnings);

  // The running job: asks it to cancel its conversion; shows its step and
  // the seconds so far; takes its outcome once its thread has ended.
  void CancelJob();
  void ShowJobProgress();
  void JobEnded();

  std::string title_;
  FileChooser chooser_;
  ReportJobRunner job_runner_;
  FileOpener opener_;
  std::ostream* job_out_ = &std::cout;
  std::ostream* job_err_ = &std::cerr;
  // What the last job wrote, and the file each status line names ("" for
  // a line that names none).
  std::vector<DraftOutcome> drafts_;
  std::vector<std::string> status_files_;

  // The running job's thread, its control, the outcome it fills, and what
  // the window shows of it.
  std::thread job_thread_;
  std::unique_ptr<CancelFlag> job_cancel_;
  JobControl job_control_;
  JobOutcome job_outcome_;
  JobStep job_step_ = JobStep::kReadingPage;
  QElapsedTimer job_clock_;
  QTimer* job_ticker_ = nullptr;
  bool close_after_job_ = false;

  StretchedPicture* Image1 = nullptr;
  RoundedLabel* lblInstructions1 = nullptr;
  RoundedLabel* lblSourceFile = nullptr;
  RoundedLabel* lblInstructions2 = nullptr;
  RoundedLabel* lblOutputFile = nullptr;
  RoundedLabel* lblInstructions3 = nullptr;
  RoundedLabel* lblTemplateFile = nullptr;
  RoundedLabel* lblStatus1 = nullptr;
  RoundedLabel* lblStatus2 = nullptr;
  SvgButton* btnQuit = nullptr;
  SvgButton* btnHelp = nullptr;
  SvgButton* btnOK = nullptr;
  FileDialogSetup OpenDialogSource;
  FileDialogSetup SaveDialogOutput;
  FileDialogSetup OpenDialogTemplate;

  TextLines FButtonSVG;
  bool FSourceChosen = false;
  bool FBusy = false;
};

}  // namespace quorvel
