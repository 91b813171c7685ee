/*
 * Decides when two diagnoses are the same fault and keeps the problem list free of duplicates.
 */
#include "session/problem_list.h"

#include <algorithm>

namespace velkor {

bool sameFault(const Diagnosis& a, const Diagnosis& b) {
    // The row takes part only for syntax errors, so two board faults that differ only in row count
    // as one.
    return a.kind == b.kind && a.message == b.message && a.chip == b.chip && a.pin == b.pin &&
           a.net == b.net && a.point == b.point &&
           (a.kind != DiagnosisKind::SyntaxError || a.row == b.row);
}

bool ProblemList::add(const Problem& problem) {
    const auto listed = std::find_if(problems.begin(), problems.end(), [&](const Problem& p) {
        return sameFault(p.diagnosis, problem.diagnosis);
    });
    if (listed == problems.end()) {
        problems.push_back(problem);
        return true;
    }
    listed->beforeEdit = listed->beforeEdit || problem.beforeEdit;
    return false;
}

} // namespace velkor
