// Finding an outside program on PATH, and running it to its end within a
// time limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/interrupt_watch.h"
#include "output/job_control.h"

namespace quorvel {

// The first executable file named `name` in the folders of PATH, in order;
// only absolute entries are searched: an empty entry, "." or any other
// relative one is passed over.
std::optional<std::string> FindExecutableOnPath(std::string_view name);

// Runs `program` directly (no shell, posix_spawn) with `arguments`, in a
// process group of its own, its standard input, output and error on
// /dev/null and SIGXFSZ at its default, and waits for it. Returns true when
// it exited with status 0. Otherwise `why` says what happened: "ended with
// exit status N", "was killed by signal N", "reached the time limit of N s",
// "was interrupted by signal N" (a signal `interrupt` caught), "was
// cancelled" (`cancel` was set; these three end the group: SIGTERM, and
// SIGKILL after a grace period) or "could not be started". Processes left in
// the group when the program ends are killed.
[[nodiscard]] bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds time_limit, std::string& why,
                              const InterruptWatch* interrupt = nullptr,
                              const CancelFlag* cancel = nullptr);

// `duration` in seconds as messages give it: "120 s", "0.3 s".
std::string Seconds(std::chrono::milliseconds duration);

}  // namespace quorvel
