#include "output/write_report.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "output/converter.h"
#include "util/handy.h"

namespace quorvel {
namespace {

// Treats errors of the file system as "no file there".
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The folder part of `path` with its trailing "/", as soffice's --outdir.
std::string OutputFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The draft's name and the names of the two documents converted from it.
struct DraftNames {
  std::string html, odt, docx;
};

DraftNames NamesFor(std::string html) {
  std::string odt = ChangeFileExtension(html, ".odt");
  std::string docx = ChangeFileExtension(odt, ".docx");
  return {std::move(html), std::move(odt), std::move(docx)};
}

// The output path with the extension ".html", made unique. When the draft is
// to be converted, the numbering ("_00001" before the extension, as
// UniqueFileName numbers) goes on until neither document of the draft's name
// exists either: soffice replaces a document without asking and the .odt is
// deleted afterwards, so a user's earlier, perhaps edited, document must
// never carry the name.
DraftNames FreeDraftNames(const std::string& output_path, bool converting) {
  const std::string wanted = ChangeFileExtension(output_path, ".html");
  const auto taken = [converting](const DraftNames& names) {
    return FileExists(names.html) ||
           (converting && (FileExists(names.odt) || FileExists(names.docx)));
  };
  DraftNames names = NamesFor(UniqueFileName(wanted, {TUniqueFileNameMode::ufSequence}));
  const std::string stem = ChangeFileExtension(wanted, "");
  for (unsigned counter = 1; taken(names); ++counter) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%.5u", counter);
    names = NamesFor(stem + suffix + ".html");
  }
  return names;
}

}  // namespace

bool WriteReport(const TextLines& lines, const std::string& output_path, std::string& message,
                 std::ostream& out, std::ostream& err) {
  message.clear();
  const auto soffice = FindExecutableOnPath("soffice");
  const auto [html, odt, docx] = FreeDraftNames(output_path, soffice.has_value());
  if (!WriteTextFile(html, lines, message)) {
    return false;
  }
  if (!FileExists(html)) {
    message = "Output file not created: " + html;
    return false;
  }
  message = html;
  if (!soffice) {
    return true;
  }
  std::string why;
  if (ConvertToDocx(*soffice, OutputFolder(output_path), html, odt, docx, kConversionStepLimit,
                    kConversionLockLimit, why)) {
    out << docx << " done\n";
  } else {
    // The draft is the job's result: a missing document is said, not failed.
    err << html << ": no .docx was made (" << why << ")\n";
  }
  return true;
}

}  // namespace quorvel
