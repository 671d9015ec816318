/*
 * Builds the frameless main window in code, lets the user choose a results page, an output file
 * and a template, and runs the report job for them on a second thread. Clicks and keys lead to the
 * same handlers. The start handler fills the job's state before it launches the thread, and the
 * thread reports its steps and its end through queued calls, so that widgets are touched on the
 * window's thread only. FBusy holds from the start until JobEnded has joined the thread, and the
 * handlers check it first. A finished job leaves its drafts and a list of files that runs parallel
 * to the status lines, for later clicks to open.
 */
#include "ui/dialog_form.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <streambuf>

#include "app/end_as_signal.h"
#include "output/report_job.h"
#include "ui/button_faces.h"
#include "ui/floating_memo.h"
#include "ui/rounded_label.h"
#include "ui/stretched_picture.h"
#include "ui/svg_button.h"
#include "ui/window_mover.h"
#include "util/resources.h"

namespace quorvel {

namespace {

using ButtonState = SvgButton::ButtonState;
using SquareCorners = RoundedLabel::SquareCorners;
using TextPlacement = RoundedLabel::TextPlacement;

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
// The screen must be at least this many times as large as the window on each side; otherwise
// FitSide shrinks that side.
constexpr double kScreenMargin = 1.05;
constexpr int kEdge = 20;  // labels and buttons keep this far from the sides
constexpr int kButtonSize = 48;
constexpr int kButtonGap = 24;    // between the quit and help buttons
constexpr int kOKBottomGap = 20;  // below the OK button
constexpr int kStatusGap = 30;    // above the status labels and above the OK button

constexpr char kNoFile[] = "[click to select file]";
constexpr char kNeedsLibreOffice[] =
    "no .docx: converting to Word needs LibreOffice (soffice), which is not installed";
constexpr char kCancelHint[] = "[Esc to cancel the conversion; the draft is kept]";
constexpr char kQuitHint[] = "Quit  [Esc]";
constexpr char kCancelButtonHint[] = "Cancel the conversion  [Esc]";
const QColor kFileColor(0, 128, 0);
const QColor kNoFileColor(128, 0, 0);
// The hint of the first instructions and of the first status label.
constexpr char kResultsHint[] =
    "Save a copy of your event\u2019s latest results from:\n"
    "[event web page]/results/latestresults/";

// Each side is fitted alone, so the proportions may change. A height of 768 needs 768 * 1.05 =
// 806.4 pixels: on a screen 1080 high it stays 768, on one 768 high it becomes 768 / 1.05, rounded
// to 731.
int FitSide(int side, int screen_side) {
  return side * kScreenMargin > screen_side
             ? static_cast<int>(std::lround(screen_side / kScreenMargin))
             : side;
}

// Falls back to the primary screen when the widget has none of its own.
QScreen* ScreenOf(const QWidget* widget) {
  return widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
}

// A chosen file as the window keeps it: absolute, without "." or ".."
// components; symbolic links stay.
std::string ExpandFileName(const std::string& path) {
  // The error code keeps absolute() from throwing. If it fails, the path is only normalised as it
  // was given, so it may stay relative. Normally "/a/b/../c.html" becomes "/a/c.html".
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The default chooser, replaceable through SetFileChooser. It blocks until the dialog ends and
// returns nothing when the user cancels.
std::optional<std::string> ChooseWithQtDialog(QWidget* parent, const FileDialogSetup& setup) {
  QFileDialog dialog(parent, QString::fromStdString(setup.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The filter names show without their patterns; "*.*" matches every file,
  // with or without a full stop, as users expect of "All files".
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters({"Web Page (*.HTML) (*.html *.htm *.mhtml *.mht)", "All files (*.*) (*)"});
  dialog.setViewMode(QFileDialog::Detail);
  if (setup.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, while opening below demands an existing
    // file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing output file is accepted here without a question about replacing it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // Starts from the file chosen last or given at the program's start, because ChooseFile and
  // FormCreate store it in the same setup.
  if (!setup.file_name.empty()) {
    dialog.selectFile(QString::fromStdString(setup.file_name));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front().toStdString();
}

// Passes what is written to it on to two streams.
class TeeBuffer : public std::streambuf {
 public:
  TeeBuffer(std::ostream& first, std::ostream& second) : first_(first), second_(second) {}

 protected:
  // No buffer area is set up, so each single character arrives here at once. not_eof turns an
  // end-of-file argument into some other value, since returning end-of-file would report a
  // failure.
  int overflow(int c) override {
    if (c != traits_type::eof()) {
      first_.put(static_cast<char>(c));
      second_.put(static_cast<char>(c));
    }
    return traits_type::not_eof(c);
  }
  // Whole blocks take this way instead of going through overflow one character at a time. The full
  // count is returned whatever state the two streams are in, so trouble with one does not keep the
  // text from the other.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    first_.write(text, count);
    second_.write(text, count);
    return count;
  }
  int sync() override {
    first_.flush();
    second_.flush();
    return 0;
  }

 private:
  std::ostream& first_;
  std::ostream& second_;
};

// RunReportJob for the window; the page's warnings go to `err` and into the
// outcome. A signal that interrupted a conversion ends the program as it
// would, as it ends a batch run.
void RunWindowJob(const std::string& input, const std::string& template_selector,
                  const std::string& output, bool debug, std::ostream& out, std::ostream& err,
                  const JobControl& control, JobOutcome& outcome) {
  std::ostringstream warnings;
  // Refers to `warnings`, as `warnings_stream` refers to this buffer, so the three must be
  // declared in this order. The options hold pointers to these locals, which live until the job
  // has returned.
  TeeBuffer both(err, warnings);
  std::ostream warnings_stream(&both);
  JobOptions options;
  options.debug = debug;
  options.out = &out;
  options.err = &err;
  options.warnings = &warnings_stream;
  options.drafts = &outcome.drafts;
  options.control = &control;
  int caught_signal = 0;
  options.interrupted_by = &caught_signal;
  outcome.ok = RunReportJob(input, template_selector, output, outcome.message, options);
  if (caught_signal != 0) {
    EndAsSignal(caught_signal);
  }
  // Copied out after the job has returned, when the text is complete; ShowOutcome puts it below
  // the message or the drafts.
  outcome.warnings = warnings.str();
}

// The default opener, replaceable through SetFileOpener. fromLocalFile makes a proper file URL
// also from a path with spaces or "#".
void OpenWithDesktop(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

RoundedLabel* NewLabel(QWidget* parent, const char* name, const QString& caption,
                       const QString& hint, const QMargins& spacing) {
  auto* label = new RoundedLabel(parent);
  label->setObjectName(name);
  label->SetCaption(caption);
  label->setToolTip(hint);
  label->SetSpacing(spacing);
  return label;
}

void SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

SvgButton* NewButton(QWidget* parent, const char* name, const QString& hint) {
  auto* button = new SvgButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->resize(kButtonSize, kButtonSize);
  return button;
}

// Sets every face of `button`; the shown face last, so that its redraw finds
// the new slots.
void SetAllFaces(SvgButton* button, const std::string& face) {
  // With the same face in all three slots the button looks alike whether the pointer is over it,
  // pressing it or away, which suits a button that does nothing for now.
  button->SetFace(ButtonState::kNormal, face);
  button->SetFace(ButtonState::kHover, face);
  button->SetFace(ButtonState::kPressed, face);
  button->SetShownFace(face);
}

// Shows the face of the button's state at once: a button left grey by a job
// must not wait for the pointer to look usable again.
void SetStateFaces(SvgButton* button, const std::string& face, const std::string& pressed) {
  button->SetFace(ButtonState::kNormal, face);
  button->SetFace(ButtonState::kHover, face);
  button->SetFace(ButtonState::kPressed, pressed);
  button->SetShownFace(face);
}

}  // namespace

std::vector<std::string> DraftStatusLines(const DraftOutcome& draft) {
  switch (draft.document) {
    case DraftOutcome::Document::kMade:
      return {draft.html, draft.docx};
    case DraftOutcome::Document::kFailed:
      return {draft.html, "no .docx was made (" + draft.why + ")"};
    case DraftOutcome::Document::kInterrupted:
      return {draft.html, "no .docx: the conversion was interrupted"};
    case DraftOutcome::Document::kCancelled:
      return {draft.html, "no .docx: the conversion was cancelled"};
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumeration.
    case DraftOutcome::Document::kNoConverter:
      break;
  }
  return {draft.html, kNeedsLibreOffice};
}

std::string JobStepText(JobStep step) {
  switch (step) {
    case JobStep::kReadingPage:
      return "Reading the page\u2026";
    case JobStep::kWritingDraft:
      return "Writing the draft\u2026";
    case JobStep::kConvertingToOdt:
      return "Converting to Word (LibreOffice), step 1 of 2\u2026";
    case JobStep::kConvertingToDocx:
      break;
  }
  return "Converting to Word (LibreOffice), step 2 of 2\u2026";
}

// On a 1920 x 1080 screen the window keeps its 1024 x 768; on a 1024 x 768 screen it becomes 975 x
// 731.
QSize DialogWindowSize(const QSize& screen) {
  return QSize(FitSide(kDesignWidth, screen.width()), FitSide(kDesignHeight, screen.height()));
}

TDialogForm::TDialogForm(std::string title, const DialogStart& start, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), title_(std::move(title)) {
  // Runs after title_ is set, because CreateComponents takes the window title from it.
  FormCreate(start);
}

TDialogForm::~TDialogForm() {
  // A thread that can still be joined means that JobEnded has not run yet. The thread uses members
  // of this object, and destroying a joinable std::thread would end the program, so the destructor
  // asks for cancellation and then waits for the thread.
  if (job_thread_.joinable()) {
    CancelJob();
    job_thread_.join();
  }
}

void TDialogForm::SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

void TDialogForm::SetReportJobRunner(ReportJobRunner runner) { job_runner_ = std::move(runner); }

// Keeps only the addresses, so both streams must outlive the jobs. The default runner reads the
// pointers when a job starts, so a call after construction still takes effect.
void TDialogForm::SetJobStreams(std::ostream& out, std::ostream& err) {
  job_out_ = &out;
  job_err_ = &err;
}

void TDialogForm::SetFileOpener(FileOpener opener) { opener_ = std::move(opener); }

// Creates the widgets as children of the window, which then owns and deletes them. Positions are
// left to LayOut, and file names and button faces to the rest of FormCreate.
void TDialogForm::CreateComponents() {
  setObjectName("DialogForm");
  setWindowTitle(QString::fromStdString(title_));
  // Lets the window itself take the keyboard focus, so that keyPressEvent gets the shortcuts.
  setFocusPolicy(Qt::StrongFocus);

  // Created before the labels and buttons, since later siblings are stacked above earlier ones and
  // the background must lie beneath them.
  Image1 = new StretchedPicture(this);
  Image1->setObjectName("Image1");
  if (const auto jpeg = FindResource("DIALOG-BACKGROUND")) {
    QPixmap picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(jpeg->data()),
                         static_cast<uint>(jpeg->size()), "JPG");
    Image1->SetPicture(picture);
  }

  lblInstructions1 =
      NewLabel(this, "lblInstructions1", "Load a copy of your event\u2019s latest results",
               kResultsHint, QMargins(20, 30, 20, 5));
  lblSourceFile =
      NewLabel(this, "lblSourceFile", kNoFile, "Click here to load your results file. [Ctrl+L]",
               QMargins(40, 5, 20, 10));
  lblInstructions2 = NewLabel(this, "lblInstructions2", "Save draft event report to output file",
                              "This is where you report will be saved.", QMargins(20, 10, 20, 5));
  lblOutputFile = NewLabel(this, "lblOutputFile", kNoFile,
                           "Click here to set the file name for your draft report. [Ctrl+R]",
                           QMargins(40, 5, 20, 10));
  lblInstructions3 =
      NewLabel(this, "lblInstructions3", "Using report template",
               "If you don\u2019t select a template, \nthe built-in template will be used.",
               QMargins(20, 10, 20, 5));
  lblTemplateFile =
      NewLabel(this, "lblTemplateFile", kNoFile, "Click here to select a template file. [Ctrl+T]",
               QMargins(40, 5, 20, 10));
  lblStatus1 = NewLabel(this, "lblStatus1", "Draft report produced:", kResultsHint,
                        QMargins(20, 20, 20, 10));
  lblStatus2 = NewLabel(this, "lblStatus2", "...",
                        "Click here to set or change the location of your results file.",
                        QMargins(40, 10, 20, 20));

  lblInstructions1->SetSquareCorners(SquareCorners::kBottom);
  lblStatus1->SetSquareCorners(SquareCorners::kBottom);
  lblTemplateFile->SetSquareCorners(SquareCorners::kTop);
  lblStatus2->SetSquareCorners(SquareCorners::kTop);
  for (RoundedLabel* label : {lblInstructions1, lblInstructions2, lblInstructions3, lblStatus1}) {
    SetBold(label);
    label->SetPlacement(TextPlacement::kBottomLeft);
  }
  // These four show file names or results, which can be longer than the label.
  for (RoundedLabel* label : {lblSourceFile, lblOutputFile, lblTemplateFile, lblStatus2}) {
    label->SetPlacement(TextPlacement::kTopLeft);
    label->SetEllipsis(true);
  }
  for (RoundedLabel* label : {lblSourceFile, lblOutputFile, lblTemplateFile}) {
    SetFileLabel("", label);
  }
  SetBold(lblStatus2);

  btnQuit = NewButton(this, "btnQuit", kQuitHint);
  btnHelp = NewButton(this, "btnHelp", "Info and help  [Ctrl+I]");
  btnOK = NewButton(this, "btnOK", "Start  [Enter]");

  OpenDialogSource.title = "Open 'latest results' file";
  SaveDialogOutput.title = "Save draft report file to";
  SaveDialogOutput.save = true;
  OpenDialogTemplate.title = "Open template file";

  connect(lblSourceFile, &RoundedLabel::clicked, this, &TDialogForm::lblSourceFileClick);
  connect(lblOutputFile, &RoundedLabel::clicked, this, &TDialogForm::lblOutputFileClick);
  connect(lblTemplateFile, &RoundedLabel::clicked, this, &TDialogForm::lblTemplateFileClick);
  connect(btnOK, &SvgButton::clicked, this, &TDialogForm::btnOKClick);
  connect(btnQuit, &SvgButton::clicked, this, &TDialogForm::btnQuitClick);
  // The help button uses the release signal because its handler needs to know which mouse button
  // it was.
  connect(btnHelp, &SvgButton::mouseReleased, this, &TDialogForm::btnHelpMouseUp);
  // Reports the number of the clicked line, which the handler uses as an index into status_files_.
  connect(lblStatus2, &RoundedLabel::paragraphClicked, this, &TDialogForm::lblStatus2LineClick);

  job_ticker_ = new QTimer(this);
  // One tick a second keeps the elapsed time moving while a step runs long without reporting
  // anything.
  job_ticker_->setInterval(1000);
  connect(job_ticker_, &QTimer::timeout, this, &TDialogForm::ShowJobProgress);

  // The window has no title bar: it is dragged by its picture and its labels.
  auto* mover = new WindowMover(this);
  mover->Watch(Image1);
  for (RoundedLabel* label : {lblInstructions1, lblSourceFile, lblInstructions2, lblOutputFile,
                              lblInstructions3, lblTemplateFile, lblStatus1, lblStatus2}) {
    mover->Watch(label);
  }
}

void TDialogForm::FormCreate(const DialogStart& start) {
  const std::string& input = start.input;
  const std::string& template_selector = start.template_selector;
  const std::string& output = start.output;
  // The defaults for chooser, runner and opener are set first; the setters can replace them once
  // the constructor has returned.
  chooser_ = ChooseWithQtDialog;
  job_runner_ = [this, debug = start.debug](
                    const std::string& input, const std::string& template_selector,
                    const std::string& output, const JobControl& control, JobOutcome& outcome) {
    // The stream pointers are followed when the job runs, not when this function object is made,
    // whereas `debug` is copied now.
    RunWindowJob(input, template_selector, output, debug, *job_out_, *job_err_, control, outcome);
  };
  opener_ = OpenWithDesktop;
  CreateComponents();

  FBusy = false;
  FButtonSVG.clear();
  OpenDialogSource.file_name = input;
  SetFileLabel(input, lblSourceFile);
  SaveDialogOutput.file_name = output;
  // "AUTO" is only shown: SaveDialogOutput.file_name stays empty, and the job receives that empty
  // name. The template below works the same way.
  SetFileLabel(output.empty() ? "AUTO" : output, lblOutputFile);
  OpenDialogTemplate.file_name = template_selector;
  SetFileLabel(template_selector.empty() ? "AUTO" : template_selector, lblTemplateFile);
  // Must be set before UpdateButtonFaces, which picks the start button's face by it. A page named
  // at the program's start thus makes the button usable at once.
  FSourceChosen = !OpenDialogSource.file_name.empty();
  if (LoadResourceLines("BUTTON-SVG", FButtonSVG)) {
    UpdateButtonFaces();
  }

  const QRect screen = ScreenOf(this)->geometry();
  resize(DialogWindowSize(screen.size()));
  // Centres the window. On a 1920 x 1080 screen at the origin, (959, 539) minus (511, 383) puts
  // its corner at (448, 156).
  move(screen.center() - rect().center());
  // Called directly because Qt holds back the resize event of a window that is not shown yet.
  LayOut();
  // Both status labels stay hidden until btnOKClick shows them for the first job.
  lblStatus1->hide();
  lblStatus2->hide();
}

void TDialogForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// Stacks the labels from the top and hangs the buttons from the bottom; the last label gets the
// space between. It depends only on the window's size, so it can run any number of times.
void TDialogForm::LayOut() {
  const int label_width = width() - 2 * kEdge;
  Image1->setGeometry(rect());
  int top = 30;
  const auto place = [&](RoundedLabel* label, int height) {
    label->setGeometry(kEdge, top, label_width, height);
    top += height;
  };
  place(lblInstructions1, 60);
  place(lblSourceFile, 50);
  place(lblInstructions2, 50);
  place(lblOutputFile, 50);
  place(lblInstructions3, 50);
  place(lblTemplateFile, 60);
  // The six labels above end at 350, so the status heading starts at 380 and ends at 440.
  top += kStatusGap;
  place(lblStatus1, 60);

  const int button_top = height() - kButtonSize - kOKBottomGap;
  btnOK->move(width() - kEdge - kButtonSize, button_top);
  btnQuit->move(kEdge, button_top);
  btnHelp->move(kEdge + kButtonSize + kButtonGap, button_top);
  // At a height of 768 the buttons start at 700, which leaves 700 - 30 - 440 = 230 pixels for this
  // label. In a window 538 high or lower nothing is left, and max keeps the height from going
  // negative.
  place(lblStatus2, std::max(0, button_top - kStatusGap - top));
}

// An empty name shows the red italic placeholder, any other text a bold green name. Only the label
// changes; the name used by the job is kept in the dialog setups.
void TDialogForm::SetFileLabel(const std::string& name, RoundedLabel* label) {
  QFont font = label->font();
  font.setBold(!name.empty());
  font.setItalic(name.empty());
  label->setFont(font);
  label->SetTextColor(name.empty() ? kNoFileColor : kFileColor);
  label->SetCaption(name.empty() ? kNoFile : QString::fromStdString(name));
}

// Derives all faces from FBusy, FSourceChosen and the cancel flag, so callers must change those
// first and then call this.
void TDialogForm::UpdateButtonFaces() {
  if (FBusy) {
    // The red button cancels the job's conversion, once.
    const bool cancelled = job_cancel_ != nullptr && job_cancel_->Cancelled();
    SetAllFaces(btnOK, FindButtonFace(FButtonSVG, "ok inactive"));
    if (cancelled) {
      SetAllFaces(btnQuit, FindButtonFace(FButtonSVG, "quit inactive"));
    } else {
      SetStateFaces(btnQuit, FindButtonFace(FButtonSVG, "quit"),
                    FindButtonFace(FButtonSVG, "quit inactive"));
    }
    SetAllFaces(btnHelp, FindButtonFace(FButtonSVG, "info inactive"));
    return;
  }
  SetStateFaces(btnOK, FindButtonFace(FButtonSVG, FSourceChosen ? "ok" : "ok inactive"),
                FindButtonFace(FButtonSVG, "ok inactive"));
  SetStateFaces(btnQuit, FindButtonFace(FButtonSVG, "quit"),
                FindButtonFace(FButtonSVG, "quit inactive"));
  SetStateFaces(btnHelp, FindButtonFace(FButtonSVG, "info"),
                FindButtonFace(FButtonSVG, "info inactive"));
  btnOK->show();
  btnQuit->show();
  btnHelp->show();
}

// Changes `dialog` only on success: after a cancelled or empty choice the earlier file name stays
// and the callers leave their labels alone.
bool TDialogForm::ChooseFile(FileDialogSetup& dialog) {
  const std::optional<std::string> chosen = chooser_(this, dialog);
  activateWindow();
  if (!chosen || chosen->empty()) {
    return false;
  }
  dialog.file_name = ExpandFileName(*chosen);
  return true;
}

void TDialogForm::lblSourceFileClick() {
  // The busy check comes first, so no dialog opens while a job runs.
  if (FBusy || !ChooseFile(OpenDialogSource)) {
    return;
  }
  SetFileLabel(OpenDialogSource.file_name, lblSourceFile);
  // The shown results belong to the page chosen before, so they go, and their lines stop opening
  // files.
  ClearOutcome();
  FSourceChosen = true;
  UpdateButtonFaces();
}

void TDialogForm::lblOutputFileClick() {
  if (FBusy || !ChooseFile(SaveDialogOutput)) {
    return;
  }
  SetFileLabel(SaveDialogOutput.file_name, lblOutputFile);
}

void TDialogForm::lblTemplateFileClick() {
  if (FBusy || !ChooseFile(OpenDialogTemplate)) {
    return;
  }
  SetFileLabel(OpenDialogTemplate.file_name, lblTemplateFile);
}

// Everything the job's thread reads or writes is prepared before the thread starts. From then
// until JobEnded joins it, job_control_ and job_outcome_ must not be touched here.
void TDialogForm::btnOKClick() {
  if (!FSourceChosen || FBusy) {
    return;
  }
  ClearOutcome();
  lblStatus1->SetCaption("Working\u2026");
  lblStatus1->show();
  lblStatus2->show();
  btnQuit->setToolTip(kCancelButtonHint);
  FBusy = true;
  // A new flag for each job, so a cancelled job does not cancel the next one. It must exist before
  // UpdateButtonFaces and ShowJobProgress run below, as the latter uses it without a null check.
  job_cancel_ = std::make_unique<CancelFlag>();
  job_outcome_ = JobOutcome();
  job_step_ = JobStep::kReadingPage;
  job_control_.cancel = job_cancel_.get();
  // Steps are reported on the job's thread; the window shows them on its own.
  job_control_.on_step = [this](JobStep step) {
    QMetaObject::invokeMethod(
        this,
        [this, step] {
          job_step_ = step;
          ShowJobProgress();
        },
        Qt::QueuedConnection);
  };
  job_clock_.start();
  job_ticker_->start();
  UpdateButtonFaces();
  ShowJobProgress();

  // The three names are copied into the thread, which therefore shares no strings with the dialog
  // setups.
  job_thread_ = std::thread([this, input = OpenDialogSource.file_name,
                             template_selector = OpenDialogTemplate.file_name,
                             output = SaveDialogOutput.file_name] {
    job_runner_(input, template_selector, output, job_control_, job_outcome_);
    // Queued as the thread's last act. The call waits for the event loop, so it cannot run before
    // btnOKClick has returned and job_thread_ holds the thread to join.
    QMetaObject::invokeMethod(this, &TDialogForm::JobEnded, Qt::QueuedConnection);
  });
}

// Only asks for the end: the window stays busy until JobEnded runs. A second request changes
// nothing, and without a running job it returns before it touches the null flag.
void TDialogForm::CancelJob() {
  if (!FBusy || job_cancel_->Cancelled()) {
    return;
  }
  // Set before the two updates below, which both ask the flag: the quit button turns grey and the
  // hint about Esc disappears.
  job_cancel_->Cancel();
  lblStatus1->SetCaption("Cancelling\u2026");
  UpdateButtonFaces();
  ShowJobProgress();
}

void TDialogForm::ShowJobProgress() {
  if (!FBusy) {
    return;
  }
  // Rounded: the ticker's second may come a moment early.
  const long seconds = std::lround(static_cast<double>(job_clock_.elapsed()) / 1000.0);
  std::string caption = JobStepText(job_step_) + " " + std::to_string(seconds) + " s";
  if (!job_cancel_->Cancelled()) {
    caption += std::string("\n\n") + kCancelHint;
  }
  lblStatus2->SetCaption(QString::fromStdString(caption));
}

void TDialogForm::JobEnded() {
  // First of all, because after the join the thread's writes to job_outcome_ are complete and
  // visible here. The wait is short, as the thread queued this call at its very end.
  job_thread_.join();
  job_ticker_->stop();
  // Drops the pointer to the cancel flag before the flag itself is destroyed below.
  job_control_ = JobControl();
  JobOutcome outcome = std::move(job_outcome_);
  // After a failure drafts_ stays empty, as btnOKClick cleared it, and Ctrl+O then has nothing to
  // open.
  if (outcome.ok) {
    drafts_ = std::move(outcome.drafts);
  }
  ShowOutcome(outcome.ok, outcome.message, outcome.warnings);
  // Must come before UpdateButtonFaces, which would otherwise paint the busy faces, and before
  // close(), which closeEvent would otherwise refuse again.
  FBusy = false;
  job_cancel_.reset();
  btnQuit->setToolTip(kQuitHint);
  UpdateButtonFaces();
  if (close_after_job_) {
    close();
  }
}

void TDialogForm::ClearOutcome() {
  drafts_.clear();
  status_files_.clear();
  lblStatus1->SetCaption("");
  lblStatus2->SetCaption("");
  lblStatus2->unsetCursor();
}

void TDialogForm::ShowOutcome(bool ok, const std::string& message, const std::string& warnings) {
  status_files_.clear();
  // Without drafts there is only text to show. status_files_ stays empty, so a click on any of its
  // lines does nothing.
  if (!ok || drafts_.empty()) {
    lblStatus1->SetCaption(ok ? "Output produced:" : "Problem:");
    std::string caption = message;
    if (!warnings.empty()) {
      // Adds a line break only where one is needed: "a" and "b" become "a", break, "b", while a
      // message that is empty or already ends in a break gets none.
      caption += (caption.empty() || caption.ends_with('\n') ? "" : "\n") + warnings;
    }
    lblStatus2->SetCaption(QString::fromStdString(caption));
    lblStatus2->unsetCursor();
    return;
  }
  // Each draft's path, and below it what became of its .docx; a click on a
  // path opens that file.
  std::string caption;
  bool cancelled = false;
  for (const DraftOutcome& draft : drafts_) {
    for (const std::string& line : DraftStatusLines(draft)) {
      caption += line + '\n';
    }
    status_files_.push_back(draft.html);
    // The empty entry keeps the numbering in step and makes the line that explains a missing .docx
    // do nothing on a click. With two drafts, the entries 0 and 2 are the HTML files, 1 and 3 the
    // documents or empty.
    status_files_.push_back(draft.document == DraftOutcome::Document::kMade ? draft.docx : "");
    cancelled = cancelled || draft.document == DraftOutcome::Document::kCancelled;
  }
  // The page's warnings follow; their lines name no file.
  caption += warnings;
  lblStatus1->SetCaption(cancelled ? "Conversion cancelled. Output produced:" : "Output produced:");
  lblStatus2->SetCaption(QString::fromStdString(caption));
  lblStatus2->setCursor(Qt::PointingHandCursor);
}

void TDialogForm::lblStatus2LineClick(int line) {
  if (FBusy || line < 0 || line >= static_cast<int>(status_files_.size()) ||
      status_files_[line].empty()) {
    return;
  }
  opener_(status_files_[line]);
}

// Opens the first draft only, as its .docx if one was made and otherwise as HTML; further drafts
// are reached by clicking their lines.
void TDialogForm::OpenDocument() {
  if (FBusy || drafts_.empty()) {
    return;
  }
  const DraftOutcome& draft = drafts_.front();
  opener_(draft.document == DraftOutcome::Document::kMade ? draft.docx : draft.html);
}

// Reached by the button, Esc and Ctrl+Q. During a job it cancels and leaves the window open,
// unlike closeEvent.
void TDialogForm::btnQuitClick() {
  if (FBusy) {
    CancelJob();
    return;
  }
  close();
}

// A running job puts off the close: the event is refused, the job cancelled and the wish
// remembered, and JobEnded then calls close() again. Closing at once would leave the destructor to
// block until the thread ends.
void TDialogForm::closeEvent(QCloseEvent* event) {
  if (!FBusy) {
    QWidget::closeEvent(event);
    return;
  }
  CancelJob();
  close_after_job_ = true;
  event->ignore();
}

void TDialogForm::btnHelpMouseUp(Qt::MouseButton button) {
  // The right button shows the text on templates; every other mouse button shows the general help.
  ShowHelpText(button == Qt::RightButton ? "HELP-TEXT-TEMPLATES" : "HELP-TEXT");
}

void TDialogForm::ShowHelpText(const std::string& resource_name) {
  TextLines lines;
  if (FBusy || !LoadResourceLines(resource_name, lines)) {
    return;
  }
  ShowFloatingMemo(HelpTextItems(title_, lines), this);
  // Keys come back here, also where no window manager hands the focus on.
  activateWindow();
}

void TDialogForm::keyPressEvent(QKeyEvent* event) {
  // During a job each key is consumed here and only Esc has an effect, so no shortcut can change
  // the choices or start a second job.
  if (FBusy) {
    if (event->key() == Qt::Key_Escape) {
      CancelJob();
    }
    event->accept();
    return;
  }
  // Tests for Ctrl alone, so further modifiers do not matter: Ctrl+Shift+L works like Ctrl+L. A
  // letter without Ctrl triggers nothing in the switch.
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      btnOKClick();
      break;
    case Qt::Key_Escape:
      btnQuitClick();
      break;
    case Qt::Key_I:
      if (ctrl) {
        ShowHelpText("HELP-TEXT");
      }
      break;
    case Qt::Key_L:
      if (ctrl) {
        lblSourceFileClick();
      }
      break;
    case Qt::Key_O:
      if (ctrl) {
        OpenDocument();
      }
      break;
    case Qt::Key_Q:
      if (ctrl) {
        btnQuitClick();
      }
      break;
    case Qt::Key_R:
      if (ctrl) {
        lblOutputFileClick();
      }
      break;
    case Qt::Key_T:
      if (ctrl) {
        lblTemplateFileClick();
      }
      break;
    default:
      break;
  }
  // The key goes on to the usual handling.
  QWidget::keyPressEvent(event);
}

}  // namespace quorvel
