#include "app/main_dialog_unit.h"

namespace quorvel {

int RunProgram(int, char**) { return 0; }

}  // namespace quorvel
