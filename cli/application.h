// The application object: the program's title, its arguments and the request
// to terminate. It holds no widget toolkit; the dialog starts one when it opens.
#pragma once

#include <string>
#include <vector>

#include "util/resources.h"

namespace quorvel {

class Application {
 public:
  // `arguments` are the process arguments; the first is the program itself.
  explicit Application(std::vector<std::string> arguments);

  // kApplicationTitle: heads every help text and names the configuration folder.
  const std::string& Title() const { return title_; }

  // The arguments after the program itself, numbered from 1 by ParamStr.
  int ParamCount() const;
  const std::string& ParamStr(int index) const;

  // The file name of the running executable (its last path component).
  std::string ExeName() const;

  // Asking to terminate only sets the flag; it ends nothing by itself.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

 private:
  std::string title_{kApplicationTitle};
  std::vector<std::string> arguments_;
  bool terminated_ = false;
};

}  // namespace quorvel
