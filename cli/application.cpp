/*
 * Keeps the process arguments with the program at index 0; the constructor puts the title there
 * when the list is empty, so ParamCount is never negative and ExeName has an entry to read.
 */
#include "cli/application.h"

namespace quorvel {

Application::Application(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  if (arguments_.empty()) {
    arguments_.push_back(title_);
  }
}

int Application::ParamCount() const { return static_cast<int>(arguments_.size()) - 1; }

// Throws std::out_of_range for an index outside the list.
const std::string& Application::ParamStr(int index) const { return arguments_.at(index); }

std::string Application::ExeName() const {
  const std::string& program = arguments_.front();
  const auto slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace quorvel
