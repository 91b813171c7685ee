/*
 * Paints the whole breadboard onto the editor's surface: background, board body, channel, every
 * hole and fixed contact, the rails, the labels, the chips, the wires and every lamp and segment
 * in its dark colour. The helpers share the surface's pen, brush and font settings, so each one
 * sets what it needs before it draws. drawBoard then resets the remembered lamp and display state
 * to match the dark picture. It calls drawIndicators last, so the lamps that are on are lit from
 * scratch.
 */
#include "board/chip_catalogue.h"
#include "board/drawing_surface.h"
#include "editor/board_editor.h"
#include "editor/board_geometry.h"
#include "machine/bus_contract.h"

#include <string>

namespace velkor {

using namespace geometry;

namespace {

/// A text at a fixed position.
struct Label {
    // Top-left position of the text as textOut takes it.
    int x, y;
    const char* text;
};

// Staggered names of the control header; then supplies and the lower contacts.
constexpr Label kSmallLabels[] = {
    {778, 259, control::kNames[control::kMW]},
    {790, 250, control::kNames[control::kMR]},
    {801, 259, control::kNames[control::kIW]},
    {811, 250, control::kNames[control::kIR]},
    {821, 259, control::kNames[control::kIA]},
    {831, 250, control::kNames[control::kIT]},
    {841, 259, control::kNames[control::kRY]},
    {851, 250, control::kNames[control::kBQ]},
    {861, 259, control::kNames[control::kBA]},
    {402, 264, "GND"},
    {892, 264, "GND"},
    {486, 588, "GND"},
    {937, 504, "GND"},
    {493, 504, "+5V"},
    {863, 504, "+5V"},
};
// Names of the lower contacts: A1..A4 and PROBE, then the COLUMN and ROW groups of the keypad
// header.
constexpr Label kLowerLabels[] = {
    {515, 543, "A1"},    {515, 554, "A2"},     {515, 565, "A3"},  {515, 576, "A4"},
    {535, 526, "PROBE"}, {803, 504, "COLUMN"}, {937, 514, "ROW"},
};
// Bars over the active-low control names MW, IW, IA, MR, IR.
constexpr Box kActiveLowBars[] = {
    {778, 259, 789, 260}, {802, 259, 811, 260}, {822, 259, 831, 260},
    {790, 250, 801, 251}, {812, 250, 821, 251},
};
// The three columns of segment letters between the displays.
constexpr int kSegmentLetterX[] = {365, 405, 445};
// Order in which the segments of a display are painted: a, g, d, f, b, e, c, h.
constexpr int kSegmentPaintOrder[] = {0, 6, 3, 5, 1, 4, 2, 7};

// Draws a straight line with the surface's current pen.
void line(DrawingSurface& s, int x1, int y1, int x2, int y2) {
    s.moveTo(x1, y1);
    s.lineTo(x2, y2);
}

// Header column of a fixed contact; the index must lie inside FixedContacts.
int column(int fixedContact) {
    return FixedContacts[static_cast<std::size_t>(fixedContact)].column;
}

} // namespace

void BoardEditor::drawBoard() {
    // The refused mark is drawn in NotXor mode and the repaint covers it. Forgetting it keeps a
    // later removal paint from drawing it back on.
    m_refusedMark.reset(); // painted over
    DrawingSurface& s = m_surface;
    s.setPenWidth(1);
    s.setPenMode(PenMode::Copy);
    // Later fills cover earlier ones: the board body lies over the background and the channel over
    // the body.
    fillBox(s, {0, 0, 990, 730}, kBackground);
    fillBox(s, {342, 286, 975, 503}, kBoardBody);
    fillBox(s, {344, 389, 972, 400}, kChannel);

    s.setPenColor(kContact);
    s.setBrushColor(kContact);
    // Holes and fixed contacts are solid black squares, since pen and brush share one colour.
    for (GridPoint p : BreadboardHoles) {
        const Box b = contactSquare(p);
        s.rectangle(b.left, b.top, b.right, b.bottom);
    }
    for (GridPoint p : FixedContacts) {
        const Box b = contactSquare(p);
        s.rectangle(b.left, b.top, b.right, b.bottom);
    }

    s.setPenColor(kRailTop);
    line(s, 359, 292, 955, 292);
    line(s, 359, 472, 955, 472);
    s.setPenColor(kRailBottom);
    line(s, 359, 316, 955, 316);
    line(s, 359, 496, 955, 496);

    drawLabels();
    drawChips();
    drawWires();
    drawIndicatorsOff();

    // The memory must match the dark picture just painted. m_drawnValid false stops drawIndicators
    // from returning early on unchanged inputs, so it lights every lamp that is on.
    m_indicators.addressLamps.fill(0);
    m_indicators.dataLamps.fill(0);
    m_indicators.controlLamps.fill(0);
    m_indicators.statusLamps.fill(0);
    m_indicators.probeLamp = 0;
    for (auto& display : m_indicators.segmentDrawn)
        display.fill(0);
    m_drawnValid = false;
    drawIndicators();
}

void BoardEditor::drawLabels() {
    DrawingSurface& s = m_surface;
    s.setFontName("Arial");
    s.setFontSize(10);
    s.setFontColor(kLabel);
    s.setBrushColor(kBackground);
    // The header names sit over the first address and data contact, at column * 10 + 320.
    s.textOut(column(contact::kAddress) * 10 + 320, 267, "AB");
    s.textOut(column(contact::kData) * 10 + 320, 267, "DB");

    s.setFontSize(7);
    for (int i = 0; i < 16; ++i) {
        // Lamp i runs left to right, so bit 15 is leftmost. Two-digit numbers start 2 px further
        // left: bit 12 at column * 10 + 342, bit 9 at + 344.
        const int bit = 15 - i;
        const int x = column(contact::kAddress + i) * 10 + (bit >= 10 ? 342 : 344);
        s.textOut(x, 256, std::to_string(bit));
    }
    for (int i = 0; i < 8; ++i)
        s.textOut(column(contact::kData + i) * 10 + 344, 256, std::to_string(7 - i));
    for (const Label& l : kSmallLabels)
        s.textOut(l.x, l.y, l.text);
    // Letters a..g go 10 px down per letter from y 513 in each of the three columns. The letter h
    // is written on its own at y 585.
    for (int k = 0; k < 7; ++k)
        for (int x : kSegmentLetterX)
            s.textOut(x, 513 + 10 * k, std::string(1, static_cast<char>('a' + k)));
    for (int x : kSegmentLetterX)
        s.textOut(x, 585, "h");
    for (const Label& l : kLowerLabels)
        s.textOut(l.x, l.y, l.text);
    for (int k = 0; k < 4; ++k) {
        // The first number set rises to the right from x 805; the second rises to the left from x
        // 925.
        s.textOut(805 + 10 * k, 524, std::to_string(k + 1));
        s.textOut(925 - 10 * k, 524, std::to_string(k + 1));
    }

    s.setPenColor(kLabel);
    s.setBrushColor(kLabel);
    // The bars are filled rectangles in the label colour, drawn after the texts they overline.
    for (const Box& b : kActiveLowBars)
        s.rectangle(b.left, b.top, b.right, b.bottom);
}

void BoardEditor::drawChips() {
    DrawingSurface& s = m_surface;
    s.setPenColor(kChipOutline);
    s.setBrushColor(kChipBody);
    s.setFontName("Arial");
    s.setFontSize(12);
    s.setFontColor(kChipLabel);
    for (const PlacedChip& chip : m_simulation.board().chips) {
        const int n = pinsPerSide(chip.kind);
        // A kind with no pins per side gets no body, notch or label.
        if (n <= 0) continue; // only a board filled by hand can hold an unknown kind
        const int c = chip.column;
        const Box body = chipBody(c, n);
        s.rectangle(body.left, body.top, body.right, body.bottom);
        // Like the body, the arc's coordinates follow the chip's column: 10 px per column.
        s.arc(c * 10 + 340, 390, c * 10 + 346, 398, c * 10 + 342, 408, c * 10 + 342, 381);
        s.textOut(c * 10 + 353, 385, chipKind(chip.kind).label);
    }
}

void BoardEditor::drawWires() {
    DrawingSurface& s = m_surface;
    for (const Wire& w : m_simulation.board().wires) {
        s.setPenColor(w.color);
        s.setBrushColor(w.color);
        // The wire line is 2 px wide. The width goes back to 1 for the end squares, which are
        // filled in the wire's colour over the black contacts.
        s.setPenWidth(2);
        const Pixel a = wireEndPoint(w.end1());
        const Pixel b = wireEndPoint(w.end2());
        line(s, a.x, a.y, b.x, b.y);
        s.setPenWidth(1);
        for (GridPoint end : {w.end1(), w.end2()}) {
            const Box sq = contactSquare(end);
            s.rectangle(sq.left, sq.top, sq.right, sq.bottom);
        }
    }
}

void BoardEditor::drawIndicatorsOff() {
    DrawingSurface& s = m_surface;
    struct LampGroup {
        int first, count, color;
    };
    // Each group is a run of consecutive fixed contacts starting at `first`, with one dark lamp
    // over each header column.
    constexpr LampGroup groups[] = {
        {contact::kAddress, 16, kAddressLamp.dark},
        {contact::kData, 8, kDataLamp.dark},
        {contact::kControl, 9, kYellowLamp.dark},
    };
    for (const LampGroup& g : groups) {
        s.setPenColor(g.color);
        s.setBrushColor(g.color);
        for (int i = g.first; i < g.first + g.count; ++i) {
            const Box b = headerLamp(column(i));
            s.ellipse(b.left, b.top, b.right, b.bottom);
        }
    }
    fillEllipse(s, kProbeLamp, kYellowLamp.dark);

    s.setPenColor(kSegmentOff);
    s.setBrushColor(kSegmentOff);
    // Every segment of all four displays is painted off, in kSegmentPaintOrder.
    for (int d = 0; d < 4; ++d)
        for (int segment : kSegmentPaintOrder) {
            const Box b = segmentBox(d, segment);
            s.rectangle(b.left, b.top, b.right, b.bottom);
        }
}

} // namespace velkor
