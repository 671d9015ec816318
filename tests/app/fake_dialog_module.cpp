// A stand-in for the dialog module, loaded by the executable like the real
// one: it links no core of its own, so what it prints comes from the
// executable's copy (the command line the program read). Built without
// QUORVEL_FAKE_DIALOG_ENTRY it has no entry at all.
#include <iostream>
#include <string>

#include "app/dialog_module.h"
#include "app/main_dialog_unit.h"

#ifdef QUORVEL_FAKE_DIALOG_ENTRY
extern "C" int quorvel_run_dialog(quorvel::TApplication& application) {
  std::string input, template_selector, output;
  quorvel::GetCommandLineValues(input, template_selector, output);
  const bool debug = quorvel::CommandLine && quorvel::CommandLine->HasOption("debug");
  std::cout << "dialog of " << application.ExeName() << ": input=" << input
            << " template=" << template_selector << " output=" << output
            << " debug=" << (debug ? "yes" : "no") << '\n';
  return 7;
}
#else
extern "C" int quorvel_not_the_dialog() { return 0; }
#endif
