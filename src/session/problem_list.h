#pragma once

#include "board/diagnosis.h"

#include <cstdint>
#include <vector>

namespace velkor {

/// One entry of Problems: a board error with what is known about it.
struct Problem {
    Diagnosis diagnosis;
    /// Met on the nets of a build that the user has edited the board since
    /// (the window's activation settles the board as last built).
    bool beforeEdit = false;
};

/// The faults of the current build, each once, oldest first. Every Run, Step,
/// Syntax and scheme load starts a new list, so a fault that was fixed is gone
/// from it; front ends render the list they are handed and keep no other.
struct ProblemList {
    /// Grows with every new list, so a front end can tell a new list from a longer one.
    std::uint64_t number = 0;
    std::vector<Problem> problems;

    /// Lists a fault not listed yet and returns true. A fault already listed
    /// stays once; it only takes over a `beforeEdit` mark.
    bool add(const Problem& problem);
};

/// True when two diagnoses describe one fault: the same error at the same
/// chip, pin, net and contact (what a running program was doing is left out).
bool sameFault(const Diagnosis& a, const Diagnosis& b);

/// Told whenever the list of problems changes or is replaced.
class ProblemsSink {
  public:
    virtual ~ProblemsSink() = default;
    /// The list as it is now.
    virtual void problemsChanged(const ProblemList& list) = 0;
};

} // namespace velkor
