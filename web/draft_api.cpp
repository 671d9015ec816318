#include "web/draft_api.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "extract/page_language.h"
#include "extract/regex_engine.h"
#include "output/report_job.h"
#include "output/templates.h"
#include "report/assemble.h"
#include "report/context.h"
#include "util/text_encoding.h"
#include "util/text_lines.h"

namespace quorvel {
namespace {

// The lines of `text`, each without its LF.
Context Lines(const std::string& text) {
  Context lines = Context::array();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The page through the stages of the command line's job: the page read as a
// file is, the context filled, the template rendered.
std::string DraftReport(std::string page, std::string_view file_name,
                        std::string_view template_bytes) {
  Context context = Context::object();
  PageLanguage language;
  std::ostringstream warnings;
  std::string message;
  std::string draft;
  bool ok = false;
  try {
    ok = AssembleReportDataFromBytes(std::move(page), file_name, context, message, warnings,
                                     &language);
    if (ok) {
      // A template file is read as ReadTextFile reads one.
      const std::string template_text =
          template_bytes.empty() ? LinesText(BuiltInTemplateLines(language))
                                 : NormaliseLineEnds(DecodeText(std::string(template_bytes)));
      ok = RenderDraft(template_text, context, draft, message);
    }
    if (ok) {
      message.clear();
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    message = kOutOfMemory;
  } catch (const PatternTooComplex& too_complex) {
    ok = false;
    message = too_complex.what();
  }
  Context result = Context::object();
  result["ok"] = ok;
  result["message"] = message;
  result["warnings"] = Lines(warnings.str());
  result["language"] = language.code;
  result["draft"] = ok ? draft : std::string();
  result["context"] = std::move(context);
  // Page texts are stored as found; bytes that are no UTF-8 come out as
  // U+FFFD, as --debug prints them.
  return result.dump(-1, ' ', false, Context::error_handler_t::replace);
}

}  // namespace
}  // namespace quorvel

extern "C" EMSCRIPTEN_KEEPALIVE char* quorvel_draft_report(const char* page, std::size_t page_size,
                                                           const char* file_name,
                                                           const char* template_bytes,
                                                           std::size_t template_size) {
  std::string json;
  try {
    json = quorvel::DraftReport(std::string(page, page_size), file_name,
                                std::string_view(template_bytes, template_size));
  } catch (const std::bad_alloc&) {
    json = std::string(R"({"ok":false,"message":")") + quorvel::kOutOfMemory +
           R"(","warnings":[],"language":"","draft":"","context":{}})";
  }
  char* out = static_cast<char*>(std::malloc(json.size() + 1));
  if (out != nullptr) {
    std::memcpy(out, json.data(), json.size() + 1);
  }
  return out;
}
