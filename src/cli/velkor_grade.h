#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velkor {

/// Exit statuses of velkor-grade.
namespace gradeexit {
inline constexpr int kAllPassed = 0;      ///< every submission passed every case
inline constexpr int kSomeFailed = 1;     ///< graded; some case failed
inline constexpr int kUsage = 64;         ///< bad usage
inline constexpr int kBadAssignment = 65; ///< the assignment file is faulty
inline constexpr int kCannotWrite = 73;   ///< a report file could not be written
} // namespace gradeexit

/// The grader: grades as velkor-grade does with `args` (without the program
/// name), writing the summary (or --json) to `out` and errors to `err`.
int gradeVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace velkor
