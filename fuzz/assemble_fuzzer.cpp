// libFuzzer target: any bytes as a saved results page. The extraction must
// end with a context, one of its messages or that of a search over its
// limit, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/regex_engine.h"
#include "report/assemble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::Context context = quorvel::Context::object();
  std::string message;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  bool done = false;
  try {
    done = quorvel::AssembleReportDataFromText(page, context, message);
  } catch (const quorvel::PatternTooComplex& too_complex) {
    message = too_complex.what();
  }
  if (!done && message.empty()) {
    __builtin_trap();  // a failure always says why
  }
  return 0;
}
