#include "app/main_dialog_unit.h"

int main(int argc, char** argv) { return quorvel::RunProgram(argc, argv); }
