#include "grade/batch.h"

#include "grade/reports.h"

#include <algorithm>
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
    // The parent holds pipes to its other children: keep only our own, or
    // their ends would stay open here and the parent would not see them end.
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

/// One child process grading one submission from a case on, as the parent sees it.
struct Child {
    std::size_t submission = 0;
    SubmissionFiles files;
    std::vector<CaseResult> results;
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
    bool killed = false;
    Clock::time_point caseDeadline;
};

/// Grades submissions in child processes (see Isolation::Process), up to
/// `jobs` children at once. Every fork is made from this one thread: a child
/// forked while another thread of the parent held a lock (the allocator's, for
/// one) would wait for it forever.
class ChildScheduler {
  public:
    ChildScheduler(const Assignment& assignment, const std::vector<std::filesystem::path>& paths,
                   const BatchOptions& options, std::vector<SubmissionResult>& out)
        : m_assignment(assignment), m_paths(paths), m_options(options), m_out(out) {}

    void run(unsigned jobs) {
        for (;;) {
            while (m_children.size() < jobs && m_next < m_paths.size())
                startSubmission(m_next++);
            if (m_children.empty()) return;
            waitForOutput();
        }
    }

  private:
    const Assignment& m_assignment;
    const std::vector<std::filesystem::path>& m_paths;
    const BatchOptions& m_options;
    std::vector<SubmissionResult>& m_out;
    std::vector<Child> m_children;
    std::size_t m_next = 0;

    std::size_t caseCount() const { return m_assignment.cases.size(); }

    void startSubmission(std::size_t i) {
        m_out[i].name = submissionName(m_paths[i]);
        Child c;
        c.submission = i;
        c.files = locateSubmission(m_assignment, m_paths[i]);
        if (!c.files.error.empty()) {
            for (const TestCase& test : m_assignment.cases)
                m_out[i].cases.push_back(failedCase(test, "missing-file", c.files.error));
            return;
        }
        if (caseCount() == 0) return;
        if (spawn(c))
            m_children.push_back(std::move(c));
        else
            m_out[i].cases = std::move(c.results);
    }

    Clock::time_point deadlineOf(const Child& c) const {
        const TestCase& next = m_assignment.cases[c.results.size()];
        return Clock::now() +
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(next.limits.timeout + m_options.graceSeconds));
    }

    /// Forks a child for the cases `c` has no result for yet. When no process
    /// can be started, those cases fail and false comes back.
    bool spawn(Child& c) {
        const std::size_t first = c.results.size();
        int fds[2];
        pid_t pid = -1;
        int error = 0;
        if (::pipe(fds) == 0) {
            pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                childGrades(m_assignment, c.files, c.submission, first, m_options, fds[1]);
            }
            error = errno;
            ::close(fds[1]);
            if (pid < 0) ::close(fds[0]);
        } else {
            error = errno;
        }
        if (pid < 0) {
            for (std::size_t i = first; i < caseCount(); ++i)
                c.results.push_back(failedCase(m_assignment.cases[i], "crashed",
                                               "could not start a grading process: " +
                                                   std::generic_category().message(error)));
            return false;
        }
        c.pid = pid;
        c.fd = fds[0];
        c.buffer.clear();
        c.killed = false;
        c.caseDeadline = deadlineOf(c);
        return true;
    }

    /// Waits for output from any child (or the nearest deadline), takes in the
    /// results that came, and deals with children that ended or ran out of time.
    void waitForOutput() {
        const auto now = Clock::now();
        Clock::time_point nearest = m_children.front().caseDeadline;
        for (const Child& c : m_children)
            nearest = std::min(nearest, c.caseDeadline);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now);
        std::vector<pollfd> polls;
        for (const Child& c : m_children)
            polls.push_back({c.fd, POLLIN, 0});
        const int timeout = static_cast<int>(std::clamp<long long>(wait.count() + 1, 0, 1000));
        const int ready = ::poll(polls.data(), polls.size(), timeout);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category());

        std::vector<Child> running;
        for (std::size_t k = 0; k < m_children.size(); ++k) {
            Child& c = m_children[k];
            bool ended = false;
            if (ready > 0 && (polls[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                ended = readFrom(c);
            if (!ended && Clock::now() >= c.caseDeadline) {
                ::kill(c.pid, SIGKILL);
                c.killed = true;
                ended = true;
            }
            if (!ended) {
                running.push_back(std::move(c));
                continue;
            }
            finish(c);
            if (c.results.size() < caseCount() && spawn(c)) {
                running.push_back(std::move(c));
            } else {
                m_out[c.submission].cases = std::move(c.results);
            }
        }
        m_children = std::move(running);
    }

    /// Reads what the child wrote; true when it closed its end (done or dead).
    bool readFrom(Child& c) {
        char chunk[4096];
        const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
        if (n < 0) return errno != EINTR && errno != EAGAIN;
        if (n == 0) return true;
        c.buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = c.buffer.find('\n')) != std::string::npos;) {
            const std::string line = c.buffer.substr(0, end);
            c.buffer.erase(0, end + 1);
            if (c.results.size() < caseCount()) {
                const TestCase& test = m_assignment.cases[c.results.size()];
                CaseResult r = caseResultFromJson(line);
                r.name = test.name;
                r.maxPoints = test.points;
                r.hidden = test.hidden;
                c.results.push_back(std::move(r));
            }
            if (c.results.size() < caseCount()) c.caseDeadline = deadlineOf(c);
        }
        return false;
    }

    /// Collects an ended (or killed) child; the case it was on fails when the
    /// child left cases without a result.
    void finish(Child& c) {
        ::close(c.fd);
        c.fd = -1;
        int status = 0;
        while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
        c.pid = -1;
        if (c.results.size() >= caseCount()) return;
        const TestCase& test = m_assignment.cases[c.results.size()];
        if (c.killed) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g",
                          test.limits.timeout + m_options.graceSeconds);
            c.results.push_back(failedCase(test, "hung",
                                           std::string("no result after ") + seconds +
                                               " s; the grading process was killed"));
        } else {
            c.results.push_back(failedCase(test, "crashed",
                                           "the grading process ended with " + signalText(status)));
        }
    }
};

SubmissionResult gradeInThread(const Assignment& assignment, const std::filesystem::path& path,
                               std::size_t submission, const BatchOptions& options) {
    SubmissionResult result;
    result.name = submissionName(path);
    const SubmissionFiles files = locateSubmission(assignment, path);
    if (!files.error.empty()) {
        for (const TestCase& test : assignment.cases)
            result.cases.push_back(failedCase(test, "missing-file", files.error));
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
    if (options.isolation == Isolation::Process) {
        ChildScheduler(assignment, submissions, options, results).run(jobs);
        return results;
    }
    // Each worker takes the next submission; results go to their own slot.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < submissions.size();)
            results[i] = gradeInThread(assignment, submissions[i], i, options);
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
