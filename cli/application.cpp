#include "cli/application.h"

namespace quorvel {

TApplication::TApplication(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  if (arguments_.empty()) {
    arguments_.push_back(title_);
  }
}

int TApplication::ParamCount() const { return static_cast<int>(arguments_.size()) - 1; }

const std::string& TApplication::ParamStr(int index) const { return arguments_.at(index); }

std::string TApplication::ExeName() const {
  const std::string& program = arguments_.front();
  const auto slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace quorvel
