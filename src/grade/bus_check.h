#pragma once

#include "grade/assignment.h"
#include "grade/grader.h"
#include "trace/bus_accesses.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

/// Checks a case's bus expectations while its run makes the accesses, one
/// access at a time, so a run of any length is checked whole without keeping
/// its samples. It keeps just enough of what it saw to say why an expectation
/// was missed: the first matching access, the bytes seen at the address, and
/// the nearest addresses of that kind.
class BusCheck : public SampleListener {
  public:
    explicit BusCheck(const CaseExpect& expect);

    /// Takes the next sample of the run and the access it starts, if any.
    void sampleRecorded(const BusSample& sample) override;
    /// Takes the next access of the run.
    void access(const BusAccess& access);
    /// The expectations the accesses so far did not meet, each with what the
    /// run did instead.
    std::vector<Mismatch> mismatches() const;

  private:
    /// What the run did with respect to one expectation.
    struct Tally {
        std::uint64_t matches = 0;
        std::optional<BusAccess> firstMatch;
        std::uint64_t inRange = 0; ///< accesses of the kind to the range, whatever byte
        std::optional<BusAccess> firstInRange;
        std::vector<std::uint8_t> bytesInRange; ///< the first few different bytes there
        bool moreBytes = false;                 ///< and there were others
        std::uint64_t ofKind = 0;               ///< accesses of the kind anywhere
        /// The latest access of the kind at the nearest address below and above the range.
        std::optional<BusAccess> below;
        std::optional<BusAccess> above;

        void add(const BusExpect& expect, const BusAccess& access);
        std::string notSeen(const BusExpect& expect) const;
    };

    std::vector<BusExpect> m_each;
    std::vector<Tally> m_eachTally;
    std::vector<BusExpect> m_inOrder;
    std::vector<Tally> m_inOrderTally;
    std::vector<BusAccess> m_reached; ///< the access that met each in-order entry so far
    AccessDetector m_detector;
};

} // namespace velkor
