// The main dialog window: pick the results page, the output file and a
// template, run the report job, read its outcome, open the help texts.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/dialog_module.h"
#include "util/text_lines.h"

namespace quorvel {

class TRoundedLabel;
class TStretchedPicture;
class TSvgButton;

// One of the window's file dialogs: its title, whether it saves, and the file
// name it remembers between uses (the value the job gets).
struct TFileDialogSetup {
  std::string title;
  bool save = false;
  std::string file_name;
};

// Shows a file dialog over `parent`; the chosen path, or nothing when the
// user cancelled.
using TFileChooser =
    std::function<std::optional<std::string>(QWidget* parent, const TFileDialogSetup& dialog)>;

// Runs one report job on the input path, template selector and output path;
// true with the written paths in `message`, or false with the problem.
using TReportJobRunner =
    std::function<bool(const std::string& input, const std::string& template_selector,
                       const std::string& output, std::string& message)>;

// The window's size on a screen of `screen` pixels: 1024 × 768, except that a
// side whose 1.05-fold exceeds the screen's becomes the screen's side divided
// by 1.05, rounded.
QSize DialogWindowSize(const QSize& screen);

class TDialogForm : public QWidget {
  Q_OBJECT

 public:
  // Prefilled with the input path, template selector and output path of
  // `start`; its debug flag goes to every job.
  explicit TDialogForm(std::string title, const TDialogStart& start = {},
                       QWidget* parent = nullptr);
  ~TDialogForm() override;

  // The file dialogs default to Qt's own (non-native) dialog, the job to
  // RunReportJob with the start's debug flag.
  void SetFileChooser(TFileChooser chooser);
  void SetReportJobRunner(TReportJobRunner runner);

  bool Busy() const { return FBusy; }
  bool SourceChosen() const { return FSourceChosen; }

  // The window's actions; each does nothing while a job runs.
  void btnOKClick();
  void btnQuitClick();
  void btnHelpMouseUp(Qt::MouseButton button);
  void lblSourceFileClick();
  void lblOutputFileClick();
  void lblTemplateFileClick();

  // Bold green `name`, or italic maroon "[click to select file]" when empty.
  static void SetFileLabel(const std::string& name, TRoundedLabel* label);
  // Gives the buttons the faces of the window's state.
  void UpdateButtonFaces();
  // Shows the help resource `resource_name` in the floating window; nothing
  // when a job runs or the program lacks the resource.
  void ShowHelpText(const std::string& resource_name);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate(const TDialogStart& start);
  void CreateComponents();
  // Places the components for the window's size; the labels span its width.
  void LayOut();
  // Asks `dialog` for a file; true with its expanded path stored as the
  // dialog's file name when the user confirmed one.
  bool ChooseFile(TFileDialogSetup& dialog);

  std::string title_;
  TFileChooser chooser_;
  TReportJobRunner job_runner_;

  TStretchedPicture* Image1 = nullptr;
  TRoundedLabel* lblInstructions1 = nullptr;
  TRoundedLabel* lblSourceFile = nullptr;
  TRoundedLabel* lblInstructions2 = nullptr;
  TRoundedLabel* lblOutputFile = nullptr;
  TRoundedLabel* lblInstructions3 = nullptr;
  TRoundedLabel* lblTemplateFile = nullptr;
  TRoundedLabel* lblStatus1 = nullptr;
  TRoundedLabel* lblStatus2 = nullptr;
  TSvgButton* btnQuit = nullptr;
  TSvgButton* btnHelp = nullptr;
  TSvgButton* btnOK = nullptr;
  TFileDialogSetup OpenDialogSource;
  TFileDialogSetup SaveDialogOutput;
  TFileDialogSetup OpenDialogTemplate;

  TextLines FButtonSVG;
  bool FSourceChosen = false;
  bool FBusy = false;
};

}  // namespace quorvel
