// libFuzzer target: any bytes as a saved results page. The extraction must
// end with a context or one of its messages, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/assemble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::Context context = quorvel::Context::object();
  std::string message;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  if (!quorvel::AssembleReportDataFromText(page, context, message) && message.empty()) {
    __builtin_trap();  // a failure always says why
  }
  return 0;
}
