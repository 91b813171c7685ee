/*
 * Checks a case's bus expectations against the accesses a run makes, and describes each one that
 * was missed. Samples pass through the detector in sampleRecorded. Each access found there goes to
 * access(), which feeds every expectation's Tally and moves the in-order chain forward by at most
 * one entry. mismatches() then compares each tally's count with its expectation. For the in-order
 * list it reports only the first entry not reached. The helpers below turn addresses, bytes and
 * places into the report text.
 */
#include "grade/bus_check.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace velkor {

namespace {

/// Different bytes kept per expectation to show what the run wrote instead.
constexpr std::size_t kBytesShown = 8;

std::string hex(unsigned value, int digits) {
    char text[16];
    // The width is passed through "*", so hex(0x2A, 4) gives "0x002A" and hex(0x2A, 2) gives
    // "0x2A".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string addressText(std::uint16_t address) {
    return hex(address, 4);
}

std::string byteText(std::uint8_t value) {
    return hex(value, 2);
}

/// The expectation's addresses; I/O addresses are ports, as the instruction set names them.
std::string rangeText(const BusExpect& e) {
    const bool io = e.kind == AccessKind::IoWrite || e.kind == AccessKind::IoRead;
    // An I/O read of 0x0010 to 0x001F reads "port 0x0010..0x001F", and a memory range with first
    // equal to last is one address with no prefix.
    return (io ? "port " : "") + (e.first == e.last
                                      ? addressText(e.first)
                                      : addressText(e.first) + ".." + addressText(e.last));
}

/// Where in the run an access was made, as a student finds it in the editor.
std::string place(const BusAccess& a) {
    const std::string instruction = "instruction " + std::to_string(a.instruction + 1);
    // Instruction and row count from zero in the access and are shown from one. A negative row
    // gives only the instruction.
    return a.row >= 0 ? "row " + std::to_string(a.row + 1) + ", " + instruction : instruction;
}

std::string times(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " time" : " times");
}

/// "memory write to 0x2000", "I/O read from 0x0010..0x001F".
std::string subject(const BusExpect& e) {
    return std::string(accessKindName(e.kind)) + (isWrite(e.kind) ? " to " : " from ") +
           rangeText(e);
}

std::string expectedText(const BusExpect& e) {
    const std::string byte = e.data ? byteText(*e.data) : "any byte";
    if (!e.count) return byte + ", at least once";
    // With no count the expectation is met by at least one access; a count of zero means never.
    // Data 0x41 with count 2 reads "0x41, exactly 2 times".
    if (*e.count == 0) return e.data ? "never " + byteText(*e.data) : "never";
    return byte + ", exactly " + times(*e.count);
}

} // namespace

void BusCheck::Tally::add(const BusExpect& expect, const BusAccess& access) {
    // Accesses of another kind are ignored entirely, even in ofKind.
    if (access.kind != expect.kind) return;
    ++ofKind;
    if (access.address < expect.first) {
        // Below the range the highest address wins. ">=" lets a later access at the same address
        // replace the kept one, so the latest at the nearest address is kept; above the range "<="
        // does the same for the lowest address.
        if (!below || access.address >= below->address) below = access;
        return;
    }
    if (access.address > expect.last) {
        if (!above || access.address <= above->address) above = access;
        return;
    }
    // The post-increment makes only the first in-range access set firstInRange.
    if (inRange++ == 0) firstInRange = access;
    // Up to kBytesShown distinct bytes are kept in order of first appearance. A ninth distinct
    // byte only sets moreBytes.
    if (std::find(bytesInRange.begin(), bytesInRange.end(), access.data) == bytesInRange.end()) {
        if (bytesInRange.size() < kBytesShown)
            bytesInRange.push_back(access.data);
        else
            moreBytes = true;
    }
    // A match needs the range and the kind, and also the byte when the expectation names one.
    if (expect.data && access.data != *expect.data) return;
    if (matches++ == 0) firstMatch = access;
}

std::string BusCheck::Tally::notSeen(const BusExpect& expect) const {
    // If the range was touched with other bytes, those bytes are listed. For example: "only 0x01,
    // 0x02 (3 times, the first at row 4, instruction 7)".
    if (inRange > 0) {
        std::string bytes;
        for (std::uint8_t b : bytesInRange)
            bytes += (bytes.empty() ? "" : ", ") + byteText(b);
        return "only " + bytes + (moreBytes ? ", ..." : "") + " (" + times(inRange) +
               ", the first at " + place(*firstInRange) + ")";
    }
    const std::string kind = accessKindName(expect.kind);
    // When accesses of the kind exist but none fell in range, at least one of below and above is
    // set, so nearest is never empty.
    if (ofKind == 0) return "none: no " + kind + " at all";
    const std::string verb = isWrite(expect.kind) ? "written" : "read";
    std::string text = expect.first == expect.last
                           ? "none: " + rangeText(expect) + " was never " + verb
                           : "none: nothing at " + rangeText(expect) + " was " + verb;
    std::string nearest;
    for (const auto& a : {below, above}) {
        if (!a) continue;
        nearest += (nearest.empty() ? "" : " and ") + addressText(a->address) + " with " +
                   byteText(a->data) + " (" + place(*a) + ")";
    }
    const bool two = below && above;
    return text + "; the nearest " + kind + (two ? "s: " : ": ") + nearest;
}

// The tallies are sized to match their expectation lists, so index i of each tally vector belongs
// to index i of its list.
BusCheck::BusCheck(const CaseExpect& expect)
    : m_each(expect.bus), m_eachTally(expect.bus.size()), m_inOrder(expect.busInOrder),
      m_inOrderTally(expect.busInOrder.size()) {}

void BusCheck::sampleRecorded(const BusSample& sample) {
    if (const auto a = m_detector.next(sample)) access(*a);
}

void BusCheck::access(const BusAccess& a) {
    for (std::size_t i = 0; i < m_each.size(); ++i)
        m_eachTally[i].add(m_each[i], a);
    for (std::size_t i = 0; i < m_inOrder.size(); ++i)
        m_inOrderTally[i].add(m_inOrder[i], a);
    // Taking the first fitting access for each entry in turn finds the order
    // whenever the run has it.
    if (m_reached.size() < m_inOrder.size() && m_inOrder[m_reached.size()].matches(a))
        m_reached.push_back(a);
}

std::vector<Mismatch> BusCheck::mismatches() const {
    std::vector<Mismatch> out;
    for (std::size_t i = 0; i < m_each.size(); ++i) {
        const BusExpect& e = m_each[i];
        const Tally& t = m_eachTally[i];
        // Without a count any match passes; with a count the number must be equal. Count 2 with 3
        // matches fails and reports "3 times, the first at …".
        if (e.count ? t.matches == *e.count : t.matches > 0) continue;
        std::string actual = t.notSeen(e);
        if (t.matches > 0)
            actual = times(t.matches) + (t.matches == 1 ? ", at " : ", the first at ") +
                     place(*t.firstMatch);
        out.push_back({"bus: " + subject(e), expectedText(e), actual});
    }
    // Only the first entry not met counts: the ones after it have nothing to follow.
    const std::size_t k = m_reached.size();
    // k entries were met, so entry k+1 is the one reported. If its tally has matches, they all
    // came before entry k was met, which the text "none after it" states.
    if (k < m_inOrder.size()) {
        const BusExpect& e = m_inOrder[k];
        const Tally& t = m_inOrderTally[k];
        std::string expected = e.data ? byteText(*e.data) : "any byte";
        if (k > 0)
            expected +=
                ", after entry " + std::to_string(k) + " (met at " + place(m_reached[k - 1]) + ")";
        const std::string actual =
            t.matches == 0 ? t.notSeen(e)
                           : "none after it (the first at " + place(*t.firstMatch) + ")";
        out.push_back({"bus in order, entry " + std::to_string(k + 1) + " of " +
                           std::to_string(m_inOrder.size()) + ": " + subject(e),
                       expected, actual});
    }
    return out;
}

} // namespace velkor
