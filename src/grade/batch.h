#pragma once

#include "grade/grader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace velkor {

/// Where a submission's cases run.
enum class Isolation {
    /// A child process per submission (POSIX fork, every fork from the calling
    /// thread, which runs up to `jobs` children at once): a crash of the grading
    /// process itself fails the case that crashed and the child is started
    /// again for the next case; a child that outlives a case's timeout by
    /// `graceSeconds` is killed and the case fails as hung.
    Process,
    /// In the worker thread itself: each case has a simulator of its own, so
    /// threads share nothing; a hang is still bounded by the step limit and the
    /// timeout, but a crash ends the whole batch.
    Thread,
};

struct BatchOptions {
    unsigned jobs = 0; ///< submissions graded at once; 0 = one per core
    Isolation isolation = Isolation::Process;
    double graceSeconds = 5; ///< beyond a case's timeout before a child is killed
    /// Called before each case where it runs (in the child with Process); tests
    /// use it to make a case crash or hang. Never set from outside input.
    std::function<void(std::size_t submission, std::size_t testCase)> beforeCase;
};

/// Grades every submission against every case of the assignment, `jobs` at a
/// time (child processes or threads, as `isolation` says). Results come back in the order of
/// `submissions`, the same whatever the number of jobs.
std::vector<SubmissionResult> gradeBatch(const Assignment& assignment,
                                         const std::vector<std::filesystem::path>& submissions,
                                         const BatchOptions& options = {});

/// The name a submission goes by in the reports: its path as given, without a
/// trailing slash.
std::string submissionName(const std::filesystem::path& path);

} // namespace velkor
