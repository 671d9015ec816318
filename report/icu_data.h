// The part of ICU's data that the report's locales use, built into the
// program (cmake/icu-data-items.txt). ICU reads an item there before it
// looks in its whole data, which stays behind it: an item the part lacks is
// read from the whole data, with the same result. The part's items lie
// together, so reading them touches fewer pages of memory than reading the
// same items from among all of ICU's locales. Where ICU's code is linked into
// the program, the part is ICU's linked-in data, and the whole data is put
// behind it from ICU's data library.
#pragma once

#include <string_view>

namespace quorvel {

// Puts the built-in part in front of ICU's data, once per process. ICU's
// users in the report (its locale forms) call it before they open anything
// of ICU's. Does nothing where the program was built without the part, and
// where it comes too late to come first: ICU then reads its whole data, as
// it would without it.
void UseBuiltInIcuData();

// The part's bytes, an ICU data package; empty where the program was built
// without it.
std::string_view BuiltInIcuData();

}  // namespace quorvel
