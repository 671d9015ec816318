// Writing a rendered draft, and converting it to .docx when soffice exists.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "output/job_control.h"
#include "util/text_lines.h"

namespace quorvel {

// What became of one written draft: its path, and its .docx or why it has
// none. The dialog shows it; a batch run has printed the same on the streams.
struct DraftOutcome {
  enum class Document {
    kMade,         // `docx` names the converted document
    kFailed,       // `why` says why no .docx was made, as printed on `err`
    kNoConverter,  // soffice is not on PATH
    kInterrupted,  // `signal` came during the conversion: the run is to end
    kCancelled,    // the job's control cancelled the conversion; `why` says so
  };
  std::string html;
  Document document = Document::kNoConverter;
  std::string docx;
  std::string why;
  int signal = 0;
};

// Writes `lines` as `output_path` with the extension ".html", made unique
// ("_00001" before the extension, counting up) and created as a new file
// (CreateNewFile): never over another file, never through a link, and removed
// again when it cannot be written completely. Then, when soffice is on PATH,
// converts it (ConvertToDocx) into the .docx of its name beside it and prints
// "<docx> done" to `out`; the draft's name is then also chosen so that no
// .odt or .docx of that name exists beforehand. Nothing else is left beside
// the draft. When no .docx is made, one line on `err` says so and why:
// "<html>: no .docx was made (converting to .odt: soffice ended with exit
// status 1)"; the result stays true.
// Returns true with the HTML path in `message` once the HTML file exists, and
// fills `outcome` when given; false with the error's text otherwise ("Output
// file not created: <path>" when it is missing after writing). A signal
// during the conversion makes it false at once, printing nothing more, with
// "Interrupted by signal N" and the outcome kInterrupted. `control`, when
// given, hears of each step (kWritingDraft first); once it is cancelled the
// draft is still written but not converted: the outcome is kCancelled, with
// its line on `err`, and the result true.
[[nodiscard]] bool WriteReport(const TextLines& lines, const std::string& output_path,
                               std::string& message, std::ostream& out, std::ostream& err,
                               DraftOutcome* outcome = nullptr,
                               const JobControl* control = nullptr);

}  // namespace quorvel
