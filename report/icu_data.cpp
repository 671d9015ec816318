#include "report/icu_data.h"

#include <unicode/udata.h>
#include <unicode/utypes.h>

#ifdef QUORVEL_ICU_LINKED_IN
#include <dlfcn.h>
#endif

#define QUORVEL_NAME_OF(x) QUORVEL_NAME_OF_EXPANDED(x)
#define QUORVEL_NAME_OF_EXPANDED(x) #x

#ifdef QUORVEL_ICU_DATA_FILE
// The package's bytes, where ICU wants them: read-only and aligned to 16
// bytes, as its items are within it. Where ICU's code is linked in, they are
// also its linked-in data (icudt72_dat, say), hidden from other modules: the
// program then needs none of ICU's own to start.
asm(".pushsection .rodata\n"
    ".balign 16\n"
#ifdef QUORVEL_ICU_LINKED_IN
    ".globl " QUORVEL_NAME_OF(U_ICUDATA_ENTRY_POINT) "\n"
    ".hidden " QUORVEL_NAME_OF(U_ICUDATA_ENTRY_POINT) "\n"
    QUORVEL_NAME_OF(U_ICUDATA_ENTRY_POINT) ":\n"
#endif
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
  // ICU checks a package's header and adds it to its list of packages, which
  // it searches in order. Data it refuses is not used, and nothing else
  // follows from it: ICU then reads its whole data.
  [[maybe_unused]] static const int once = [] {
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(quorvel_icu_data, &status);
#ifdef QUORVEL_ICU_LINKED_IN
    // ICU's whole data, behind the part, from the library the program is
    // linked with (so it is loaded already; only the items the part lacks
    // are ever read). Without it the part is all there is.
    if (void* library = dlopen(QUORVEL_ICU_DATA_LIBRARY, RTLD_LAZY | RTLD_LOCAL)) {
      if (const void* whole = dlsym(library, QUORVEL_NAME_OF(U_ICUDATA_ENTRY_POINT))) {
        status = U_ZERO_ERROR;
        udata_setCommonData(whole, &status);
      }
    }
#endif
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
