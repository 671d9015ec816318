/*
 * Finds the dialog's shared library from the running executable's own location, loads it and calls
 * its entry. RunDialogModule drives this: the executable's path becomes candidate paths, the first
 * existing file is opened, and its entry runs with the caller's application and start values.
 * Failures travel back as a null entry plus a reason in a string, which ends up in one line on the
 * error stream.
 */
#include "app/dialog_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <type_traits>

#include "app/main_dialog_unit.h"

// The installed module's folder relative to the installed executable's
// folder, from the install layout (CMAKE_INSTALL_BINDIR, CMAKE_INSTALL_LIBDIR).
#ifndef QUORVEL_DIALOG_MODULE_DIR
#define QUORVEL_DIALOG_MODULE_DIR "../lib/quorvel"
#endif

namespace quorvel {

// dlsym returns an untyped pointer, so only this check ties the cast in LoadDialogModule to the
// declared entry's signature.
static_assert(std::is_same_v<decltype(&quorvel_run_dialog), DialogModuleEntry>);

namespace {

namespace fs = std::filesystem;

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

std::vector<std::string> DialogModulePaths(const std::string& exe) {
  const fs::path folder = fs::path(exe).parent_path();
  return {(folder / kDialogModuleFile).string(),
          (folder / QUORVEL_DIALOG_MODULE_DIR / kDialogModuleFile).lexically_normal().string()};
}

DialogModuleEntry LoadDialogModule(const std::vector<std::string>& paths, std::string& error) {
  std::string looked_at;
  for (const std::string& path : paths) {
    std::error_code missing;
    if (!fs::exists(path, missing)) {
      looked_at += (looked_at.empty() ? "" : " or ") + fs::path(path).parent_path().string();
      continue;
    }
    // Every symbol is bound now: a module that does not fit the executable
    // fails here, with the loader's reason, rather than in the middle of a run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A module that exists but does not load ends the search; later paths are not tried.
    if (module == nullptr) {
      error = LoaderError();
      return nullptr;
    }
    void* entry = dlsym(module, kDialogModuleEntry);
    if (entry == nullptr) {
      // The text is read before dlclose, which may replace the pending loader error.
      error = LoaderError();
      dlclose(module);
      return nullptr;
    }
    error.clear();
    return reinterpret_cast<DialogModuleEntry>(entry);
  }
  error = std::string("no ") + kDialogModuleFile + " in " +
          (looked_at.empty() ? std::string("any folder") : looked_at);
  return nullptr;
}

int RunDialogModule(Application& application, const DialogStart& start, std::ostream& out,
                    std::ostream& err) {
  std::error_code error_code;
  // The link gives the real file, so starting through a symlink elsewhere still finds the module's
  // folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error_code);
  std::string error;
  DialogModuleEntry entry = nullptr;
  if (error_code) {
    error = "cannot find the program's own folder: " + error_code.message();
  } else {
    entry = LoadDialogModule(DialogModulePaths(exe), error);
  }
  if (entry == nullptr) {
    out.flush();
    err << DialogUnavailableLine(application, "the dialog window is not available (" + error + ")")
        << std::endl;
    return 1;
  }
  return entry(application, start);
}

}  // namespace quorvel
