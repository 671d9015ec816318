// Finding and running outside programs, such as the office suite's soffice.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The first executable file named `name` in the folders of PATH, in order.
std::optional<std::string> FindExecutableOnPath(std::string_view name);

// Runs `program` directly (no shell) with `arguments`, its standard input,
// output and error on /dev/null, and waits for it. Returns false when it
// could not be started; its exit status is not looked at.
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace quorvel
