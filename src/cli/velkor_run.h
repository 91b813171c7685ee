#pragma once

#include "headless/headless_run.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace velkor {

/// The headless runner: runs `args` (without the program name) as velkor-run
/// does, writing the report to `out` and the message boxes and usage errors to
/// `err`. Returns the exit status (runexit).
int runVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace velkor
