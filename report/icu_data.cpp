#include "report/icu_data.h"

#include <unicode/udata.h>

#ifdef QUORVEL_ICU_DATA_FILE
// The package's bytes, where ICU wants them: read-only and aligned to 16
// bytes, as its items are within it.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    "quorvel_icu_data:\n"
    ".incbin \"" QUORVEL_ICU_DATA_FILE
    "\"\n"
    "quorvel_icu_data_end:\n"
    ".popsection\n");
extern "C" const char quorvel_icu_data[];
extern "C" const char quorvel_icu_data_end[];
#endif

namespace quorvel {

void UseBuiltInIcuData() {
#ifdef QUORVEL_ICU_DATA_FILE
  // ICU checks the package's header and adds it to its list of packages,
  // which it searches in order. Data it refuses is not used, and nothing
  // else follows from it: ICU then reads its whole data.
  [[maybe_unused]] static const int once = [] {
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(quorvel_icu_data, &status);
    return 0;
  }();
#endif
}

std::string_view BuiltInIcuData() {
#ifdef QUORVEL_ICU_DATA_FILE
  return {quorvel_icu_data, static_cast<std::size_t>(quorvel_icu_data_end - quorvel_icu_data)};
#else
  return {};
#endif
}

}  // namespace quorvel
