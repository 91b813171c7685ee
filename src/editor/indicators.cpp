#include "board/drawing_surface.h"
#include "editor/board_editor.h"
#include "editor/board_geometry.h"
#include "machine/options.h"

namespace velkor {

using namespace geometry;

namespace {

/// Stores `lit` and paints the lamp when it differs from what is remembered.
void updateLamp(DrawingSurface& s, int& remembered, int lit, const Box& lamp,
                const LampColors& colors) {
    if (lit == remembered) return;
    remembered = lit;
    fillEllipse(s, lamp, lit ? colors.lit : colors.dark);
}

int headerColumn(int fixedContact) {
    return FixedContacts[static_cast<std::size_t>(fixedContact)].column;
}

} // namespace

int BoardEditor::netLevel(int net) const {
    const BoardNets& nets = m_simulation.nets();
    if (net < 0 || net >= nets.netCount()) return kNoNet;
    return nets.netValue[static_cast<std::size_t>(net)];
}

BoardEditor::IndicatorInputs BoardEditor::indicatorInputs() const {
    const BusState& bus = m_simulation.bus();
    return {m_simulation.netEpoch(), bus.busAddress, bus.busData, bus.busControl,
            m_options.speedUp};
}

bool BoardEditor::indicatorsCurrent() const {
    return m_drawnValid && !m_alwaysRecompute && indicatorInputs() == m_drawnFor;
}

namespace {

/// Calls f(i) for every set bit of `changed` whose lamp index i counts from the
/// top bit `top` down (address and data lamps: lamp 0 is the highest bit).
template <typename F> void forEachFromTop(unsigned changed, int top, F f) {
    while (changed != 0) {
        const int bit = 31 - __builtin_clz(changed);
        changed &= ~(1u << bit);
        f(top - bit);
    }
}

/// Calls f(i) for every set bit i of `changed`, lowest first.
template <typename F> void forEachFromBottom(unsigned changed, F f) {
    while (changed != 0) {
        const int bit = __builtin_ctz(changed);
        changed &= changed - 1;
        f(bit);
    }
}

} // namespace

// Every lamp and segment follows from the nets, the bus values and Speed Up.
// When none of them changed since the last call, nothing differs from what is
// remembered and the segment counters would not count, so the call returns at
// once. Otherwise only the segments that are wired are looked at (the others
// stay dark after the first full look), and the bus lamps are compared as bit
// words, so a call costs little more than the lamps that change.
void BoardEditor::drawIndicators() {
    if (m_alwaysRecompute) {
        m_drawnValid = false;
        drawIndicatorsPlain();
        return;
    }
    // Field by field: a whole struct built on the stack and compared at once
    // stalls on the store-to-load forwarding, and this runs after every settle.
    const BusState& bus = m_simulation.bus();
    if (m_drawnValid && m_simulation.netEpoch() == m_drawnFor.netEpoch &&
        bus.busAddress == m_drawnFor.busAddress && bus.busData == m_drawnFor.busData &&
        bus.busControl == m_drawnFor.busControl && m_options.speedUp == m_drawnFor.speedUp)
        return;
    const bool fullLook = !m_drawnValid || m_wiringBuild != m_simulation.buildCount();
    m_drawnFor.netEpoch = m_simulation.netEpoch();
    m_drawnFor.busAddress = bus.busAddress;
    m_drawnFor.busData = bus.busData;
    m_drawnFor.busControl = bus.busControl;
    m_drawnFor.speedUp = m_options.speedUp;
    m_drawnValid = true;
    if (fullLook) {
        drawIndicatorsPlain();
        noteWiring();
        return;
    }
    DrawingSurface& s = m_surface;
    IndicatorState& st = m_indicators;
    const int* value = m_simulation.nets().netValue.data();
    const auto level = [value](int net) { return net < 0 ? kNoNet : value[net]; };

    for (const WiredSegment& w : m_wiredSegments) {
        const int lit = value[w.select] == 0 && value[w.segment] == 0 ? 1 : 0;
        int& remembered = st.segmentLit[w.display][w.index];
        if (lit != remembered) {
            remembered = lit;
            ++st.segmentChanges[w.display][w.index];
        }
    }
    if (!m_lampsShown) return;
    updateLamp(s, st.probeLamp, level(m_wiring.probe) == 1 ? 1 : 0, kProbeLamp, kYellowLamp);
    if (m_options.speedUp) return;

    const auto address = static_cast<unsigned>(bus.busAddress) & 0xFFFFu;
    forEachFromTop(address ^ m_shownAddress, 15, [&](int i) {
        updateLamp(s, st.addressLamps[static_cast<std::size_t>(i)], (address >> (15 - i)) & 1,
                   m_wiring.addressLamps[static_cast<std::size_t>(i)], kAddressLamp);
    });
    m_shownAddress = address;
    unsigned data = 0;
    for (int k = 0; k < 8; ++k) {
        const int net = m_wiring.data[static_cast<std::size_t>(k)];
        const bool lit = net == kNoNet ? ((bus.busData >> (7 - k)) & 1) != 0 : level(net) == 1;
        data |= (lit ? 1u : 0u) << (7 - k);
    }
    forEachFromTop(data ^ m_shownData, 7, [&](int k) {
        updateLamp(s, st.dataLamps[static_cast<std::size_t>(k)], (data >> (7 - k)) & 1,
                   m_wiring.dataLamps[static_cast<std::size_t>(k)], kDataLamp);
    });
    m_shownData = data;
    const auto control = static_cast<unsigned>(bus.busControl) & 31u;
    forEachFromBottom(control ^ m_shownControl, [&](int j) {
        updateLamp(s, st.controlLamps[static_cast<std::size_t>(j)], (control >> j) & 1,
                   m_wiring.controlLamps[static_cast<std::size_t>(j)], kYellowLamp);
    });
    m_shownControl = control;
    for (std::size_t l = 0; l < 2; ++l) {
        const int net = m_wiring.status[l];
        const int lit = net == kNoNet ? (l == 0 ? 0 : 1) : level(net) != 0 ? 1 : 0;
        updateLamp(s, st.statusLamps[l], lit, m_wiring.statusLamps[l], kYellowLamp);
    }
}

// Notes which nets the lamps and segments read (they change only with a build)
// and packs the remembered bus lamps into bit words.
void BoardEditor::noteWiring() {
    const BoardNets& nets = m_simulation.nets();
    const HeaderNets& h = nets.headerNets;
    const auto valid = [&](int net) { return net >= 0 && net < nets.netCount() ? net : kNoNet; };
    // A net outside the table reads as kNoNet, which is neither 0 nor 1.
    const auto readable = [&](int net) { return net == kNoNet || valid(net) != kNoNet; };
    m_wiringBuild = m_simulation.buildCount();
    m_wiredSegments.clear();
    for (std::size_t d = 0; d < 4; ++d)
        for (std::size_t seg = 0; seg < 8; ++seg)
            if (valid(h.selects[d]) != kNoNet && valid(h.segments[d][seg]) != kNoNet)
                m_wiredSegments.push_back({h.selects[d], h.segments[d][seg], d, seg});
    m_wiring.probe = valid(h.probe);
    for (std::size_t k = 0; k < 8; ++k)
        m_wiring.data[k] = readable(h.data[k]) ? h.data[k] : kOutsideNets;
    constexpr int statusLine[2] = {control::kIT, control::kRY};
    for (std::size_t l = 0; l < 2; ++l) {
        const int net = h.control[static_cast<std::size_t>(statusLine[l])];
        m_wiring.status[l] = readable(net) ? net : kOutsideNets;
        m_wiring.statusLamps[l] = headerLamp(headerColumn(contact::kControl + statusLine[l]));
    }
    for (std::size_t i = 0; i < 16; ++i)
        m_wiring.addressLamps[i] =
            headerLamp(headerColumn(contact::kAddress + static_cast<int>(i)));
    for (std::size_t k = 0; k < 8; ++k)
        m_wiring.dataLamps[k] = headerLamp(headerColumn(contact::kData + static_cast<int>(k)));
    for (std::size_t j = 0; j < 5; ++j)
        m_wiring.controlLamps[j] =
            headerLamp(headerColumn(contact::kControl + static_cast<int>(j)));
    const IndicatorState& st = m_indicators;
    m_shownAddress = m_shownData = m_shownControl = 0;
    for (std::size_t i = 0; i < 16; ++i)
        m_shownAddress |= (st.addressLamps[i] != 0 ? 1u : 0u) << (15 - i);
    for (std::size_t k = 0; k < 8; ++k)
        m_shownData |= (st.dataLamps[k] != 0 ? 1u : 0u) << (7 - k);
    for (std::size_t j = 0; j < 5; ++j)
        m_shownControl |= (st.controlLamps[j] != 0 ? 1u : 0u) << j;
}

// Every lamp and segment computed and compared one by one.
void BoardEditor::drawIndicatorsPlain() {
    DrawingSurface& s = m_surface;
    const HeaderNets& h = m_simulation.nets().headerNets;
    IndicatorState& st = m_indicators;

    for (std::size_t d = 0; d < 4; ++d) {
        const int select = h.selects[d];
        const bool selected = select != kNoNet && netLevel(select) == 0;
        for (std::size_t seg = 0; seg < 8; ++seg) {
            const int net = h.segments[d][seg];
            const int lit = selected && net != kNoNet && netLevel(net) == 0 ? 1 : 0;
            if (lit != st.segmentLit[d][seg]) {
                st.segmentLit[d][seg] = lit;
                ++st.segmentChanges[d][seg];
            }
        }
    }

    if (!m_lampsShown) return;
    const int probe = h.probe != kNoNet && netLevel(h.probe) == 1 ? 1 : 0;
    updateLamp(s, st.probeLamp, probe, kProbeLamp, kYellowLamp);

    if (m_options.speedUp) return;
    const BusState& bus = m_simulation.bus();
    for (std::size_t i = 0; i < 16; ++i) {
        const int lit = (bus.busAddress >> (15 - i)) & 1;
        updateLamp(s, st.addressLamps[i], lit,
                   headerLamp(headerColumn(contact::kAddress + static_cast<int>(i))), kAddressLamp);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const int net = h.data[k];
        const int lit = net == kNoNet ? (bus.busData >> (7 - k)) & 1 : netLevel(net) == 1 ? 1 : 0;
        updateLamp(s, st.dataLamps[k], lit,
                   headerLamp(headerColumn(contact::kData + static_cast<int>(k))), kDataLamp);
    }
    for (std::size_t j = 0; j < 5; ++j) {
        const int lit = (bus.busControl >> j) & 1;
        updateLamp(s, st.controlLamps[j], lit,
                   headerLamp(headerColumn(contact::kControl + static_cast<int>(j))), kYellowLamp);
    }
    // IT and RY: an unconnected IT reads as 0, an unconnected RY as 1.
    constexpr int statusLine[2] = {control::kIT, control::kRY};
    constexpr int unconnected[2] = {0, 1};
    for (std::size_t l = 0; l < 2; ++l) {
        const int net = h.control[static_cast<std::size_t>(statusLine[l])];
        const int lit = net == kNoNet ? unconnected[l] : netLevel(net) != 0 ? 1 : 0;
        updateLamp(s, st.statusLamps[l], lit,
                   headerLamp(headerColumn(contact::kControl + statusLine[l])), kYellowLamp);
    }
}

void BoardEditor::setLampsShown(bool shown) {
    if (shown && !m_lampsShown) m_drawnValid = false; // the next call looks at every lamp
    m_lampsShown = shown;
}

void BoardEditor::beforeBuild() {
    m_drawnValid = false;
    m_indicators.segmentLit = m_indicators.segmentDrawn;
    for (auto& display : m_indicators.segmentChanges)
        display.fill(0);
}

void BoardEditor::refreshDisplays() {
    IndicatorState& st = m_indicators;
    for (int d = 0; d < 4; ++d)
        for (int seg = 0; seg < 8; ++seg) {
            const auto ud = static_cast<std::size_t>(d);
            const auto us = static_cast<std::size_t>(seg);
            int& changes = st.segmentChanges[ud][us];
            const int shown = changes >= 2 ? 1 : st.segmentLit[ud][us];
            changes = changes >= 2 ? 1 : 0;
            if (shown == st.segmentDrawn[ud][us]) continue;
            st.segmentDrawn[ud][us] = shown;
            fillBox(m_surface, segmentBox(d, seg), shown ? kSegmentOn : kSegmentOff);
        }
}

} // namespace velkor
