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

void BoardEditor::drawIndicators() {
    // Every lamp and segment follows from the nets, the bus values and Speed
    // Up; when none of them changed since the last call, nothing would differ
    // from what is remembered, and the segment counters would not count.
    const IndicatorInputs inputs = indicatorInputs();
    if (m_drawnValid && !m_alwaysRecompute && inputs == m_drawnFor) return;
    m_drawnFor = inputs;
    m_drawnValid = true;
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
