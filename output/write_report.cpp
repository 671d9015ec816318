#include "output/write_report.h"

#include "output/converter.h"
#include "output/run_program.h"
#include "util/handy.h"
#include "util/new_file.h"

namespace quorvel {
namespace {

// The names of the two documents converted from the draft `html`.
struct DocumentNames {
  std::string odt, docx;
};

DocumentNames DocumentsOf(const std::string& html) {
  std::string odt = ChangeFileExtension(html, ".odt");
  std::string docx = ChangeFileExtension(odt, ".docx");
  return {std::move(odt), std::move(docx)};
}

// Writes the draft as the output path with the extension ".html", numbered
// as UniqueFileName numbers ("_00001" before the extension) past every name
// that is taken. When the draft is to be converted, the numbering also
// passes over names whose .odt or .docx exists: the .docx is never put over
// an earlier, perhaps edited, document, and a draft beside a document of its
// name would look like its source.
bool WriteDraft(const TextLines& lines, const std::string& output_path, bool converting,
                std::string& html, std::string& message) {
  const auto documents_taken = [](const std::string& name) {
    const auto [odt, docx] = DocumentsOf(name);
    return FileNameTaken(odt) || FileNameTaken(docx);
  };
  return WriteNewTextFile(ChangeFileExtension(output_path, ".html"), lines, html, message,
                          converting ? NamePassedOver(documents_taken) : nullptr);
}

}  // namespace

bool WriteReport(const TextLines& lines, const std::string& output_path, std::string& message,
                 std::ostream& out, std::ostream& err, DraftOutcome* outcome,
                 const JobControl* control) {
  message.clear();
  if (control != nullptr) {
    control->Report(JobStep::kWritingDraft);
  }
  const auto soffice = FindExecutableOnPath("soffice");
  std::string html;
  if (!WriteDraft(lines, output_path, soffice.has_value(), html, message)) {
    return false;
  }
  if (!FileExists(html)) {
    message = "Output file not created: " + html;
    return false;
  }
  message = html;
  DraftOutcome result;
  result.html = html;
  if (soffice) {
    const std::string docx = DocumentsOf(html).docx;
    std::string why;
    int caught_signal = 0;
    switch (ConvertToDocx(*soffice, html, docx, kConversionStepLimit, kConversionLockLimit,
                          caught_signal, why, control)) {
      case ConversionEnd::kConverted:
        out << docx << " done\n";
        result.document = DraftOutcome::Document::kMade;
        result.docx = docx;
        break;
      case ConversionEnd::kFailed:
        // The draft is the job's result: a missing document is said, not
        // failed.
        err << html << ": no .docx was made (" << why << ")\n";
        result.document = DraftOutcome::Document::kFailed;
        result.why = why;
        break;
      case ConversionEnd::kCancelled:
        err << html << ": no .docx was made (" << why << ")\n";
        result.document = DraftOutcome::Document::kCancelled;
        result.why = why;
        break;
      case ConversionEnd::kInterrupted:
        message = "Interrupted by signal " + std::to_string(caught_signal);
        result.document = DraftOutcome::Document::kInterrupted;
        result.signal = caught_signal;
        break;
    }
  }
  const bool interrupted = result.document == DraftOutcome::Document::kInterrupted;
  if (outcome != nullptr) {
    *outcome = std::move(result);
  }
  return !interrupted;
}

}  // namespace quorvel
