// A stand-in for the dialog module, loaded by the executable like the real
// one: it links no core of its own (Application comes from the executable)
// and prints the start values it was handed. Built without
// QUORVEL_FAKE_DIALOG_ENTRY it has no entry at all.
#include <iostream>
#include <string>

#include "app/dialog_module.h"

#ifdef QUORVEL_FAKE_DIALOG_ENTRY
extern "C" int quorvel_run_dialog(quorvel::Application& application,
                                  const quorvel::DialogStart& start) {
  std::cout << "dialog of " << application.ExeName() << ": input=" << start.input
            << " template=" << start.template_selector << " output=" << start.output
            << " debug=" << (start.debug ? "yes" : "no") << '\n';
  return 7;
}
#else
extern "C" int quorvel_not_the_dialog() { return 0; }
#endif
