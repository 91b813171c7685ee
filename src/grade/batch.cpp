#include "grade/batch.h"

#include "grade/reports.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velkor {

namespace {

using Clock = std::chrono::steady_clock;

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

/// In the child: grades cases from `first` on, one JSON line per case.
[[noreturn]] void childGrades(const Assignment& assignment, const SubmissionFiles& files,
                              std::size_t submission, std::size_t first,
                              const BatchOptions& options, int fd) {
    // Other workers may have had pipes open when this child was forked: keep
    // only our own, or their readers would not see their children end.
    if (fd > 3) ::close_range(3, static_cast<unsigned>(fd) - 1, 0);
    ::close_range(static_cast<unsigned>(fd) + 1, ~0u, 0);
    for (std::size_t i = first; i < assignment.cases.size(); ++i) {
        if (options.beforeCase) options.beforeCase(submission, i);
        const CaseResult r = gradeCase(assignment.cases[i], files);
        writeAll(fd,
                 caseResultJson(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                     "\n");
    }
    ::close(fd);
    ::_exit(0); // no exit handlers: they belong to the parent
}

std::string signalText(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::sigdescr_np(sig); // thread-safe, unlike strsignal
        return "signal " + std::to_string(sig) +
               (name != nullptr ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

/// Grades one submission in child processes; see Isolation::Process.
std::vector<CaseResult> gradeInChildren(const Assignment& assignment, const SubmissionFiles& files,
                                        std::size_t submission, const BatchOptions& options) {
    std::vector<CaseResult> results;
    const std::size_t count = assignment.cases.size();
    while (results.size() < count) {
        const std::size_t first = results.size();
        int fds[2];
        pid_t pid = -1;
        int error = 0;
        if (::pipe(fds) == 0) {
            pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                childGrades(assignment, files, submission, first, options, fds[1]);
            }
            error = errno;
            ::close(fds[1]);
            if (pid < 0) ::close(fds[0]);
        } else {
            error = errno;
        }
        if (pid < 0) {
            for (std::size_t i = first; i < count; ++i)
                results.push_back(failedCase(assignment.cases[i], "crashed",
                                             "could not start a grading process: " +
                                                 std::generic_category().message(error)));
            break;
        }

        std::string buffer;
        bool killed = false;
        auto deadline = [&] {
            const TestCase& next = assignment.cases[results.size()];
            return Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(next.limits.timeout + options.graceSeconds));
        };
        Clock::time_point caseDeadline = deadline();
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(caseDeadline - Clock::now());
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
            pollfd p{fds[0], POLLIN, 0};
            const int ready =
                ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break; // the child closed its end: done or dead
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                if (results.size() < count) {
                    const TestCase& test = assignment.cases[results.size()];
                    CaseResult r = caseResultFromJson(line);
                    r.name = test.name;
                    r.maxPoints = test.points;
                    r.hidden = test.hidden;
                    results.push_back(std::move(r));
                }
                if (results.size() < count) caseDeadline = deadline();
            }
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (results.size() < count) {
            const TestCase& test = assignment.cases[results.size()];
            if (killed) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g",
                              test.limits.timeout + options.graceSeconds);
                results.push_back(failedCase(test, "hung",
                                             std::string("no result after ") + seconds +
                                                 " s; the grading process was killed"));
            } else {
                results.push_back(failedCase(
                    test, "crashed", "the grading process ended with " + signalText(status)));
            }
        }
    }
    return results;
}

SubmissionResult gradeOne(const Assignment& assignment, const std::filesystem::path& path,
                          std::size_t submission, const BatchOptions& options) {
    SubmissionResult result;
    result.name = submissionName(path);
    const SubmissionFiles files = locateSubmission(assignment, path);
    if (!files.error.empty()) {
        for (const TestCase& test : assignment.cases)
            result.cases.push_back(failedCase(test, "missing-file", files.error));
        return result;
    }
    if (options.isolation == Isolation::Process) {
        result.cases = gradeInChildren(assignment, files, submission, options);
        return result;
    }
    for (std::size_t i = 0; i < assignment.cases.size(); ++i) {
        if (options.beforeCase) options.beforeCase(submission, i);
        result.cases.push_back(gradeCase(assignment.cases[i], files));
    }
    return result;
}

} // namespace

std::string submissionName(const std::filesystem::path& path) {
    std::string name = path.string();
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

std::vector<SubmissionResult> gradeBatch(const Assignment& assignment,
                                         const std::vector<std::filesystem::path>& submissions,
                                         const BatchOptions& options) {
    std::vector<SubmissionResult> results(submissions.size());
    unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(submissions.size())));
    // Each worker takes the next submission; results go to their own slot.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < submissions.size();)
            results[i] = gradeOne(assignment, submissions[i], i, options);
    };
    std::vector<std::thread> pool;
    for (unsigned j = 1; j < jobs; ++j)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return results;
}

} // namespace velkor
