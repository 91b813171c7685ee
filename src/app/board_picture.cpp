/*
 * Produces the board as it looks now, for saving as PNG or SVG and for printing. PNG crops the
 * board area out of a grab of the window. SVG and print redraw through paintBoard, which draws a
 * throwaway copy of the simulation with a quiet host and default options. Only the copy is built
 * and settled, so the live board is left as it is.
 */
#include "app/board_picture.h"

#include "app/qt_drawing_surface.h"
#include "board/board_simulation.h"
#include "editor/board_editor.h"
#include "machine/options.h"
#include "machine/quiet_host.h"

#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

namespace velkor {

QImage boardPicture(const QImage& windowPicture) {
    return windowPicture.copy(kBoardArea);
}

void paintBoard(QPainter& painter, const BoardSimulation& simulation) {
    QuietHost host;
    Options options; // every lamp drawn, whatever Speed Up says
    BoardSimulation copy(host, options);
    copy.board() = simulation.board();
    // The copy never has a wire start pending, whatever the original's editing state is.
    copy.board().wireStartPending = false;
    copy.keypad() = simulation.keypad();
    QtDrawingSurface surface(painter);
    BoardEditor editor(copy, surface, host, options);
    // Build the copy's nets and settle them at the bus values of the original,
    // so the lamps show what the board shows now.
    copy.buildAndCheckBoard();
    const BusState& bus = simulation.bus();
    copy.bus().busAddress = bus.busAddress;
    copy.bus().busData = bus.busData;
    copy.bus().busControl = bus.busControl;
    copy.bus().cpuDrivesData = bus.cpuDrivesData;
    copy.bus().cpuReading = bus.cpuReading;
    copy.settleBoard();
    editor.drawBoard();
    // A settled display lights its segments at once instead of at the next tick.
    editor.refreshDisplays();
    editor.refreshDisplays();
}

bool saveBoardPicture(const QString& path, const QImage& windowPicture,
                      const BoardSimulation& simulation) {
    // Any path not ending in .svg (in any case) is written as PNG, whatever its extension.
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return boardPicture(windowPicture).save(path, "PNG");
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(kBoardArea.size());
    svg.setViewBox(QRect(QPoint(0, 0), kBoardArea.size()));
    svg.setTitle(QStringLiteral("Velkor board"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.setClipRect(QRect(QPoint(0, 0), kBoardArea.size()));
    // Shifting by the area's top-left maps the board's window coordinates to the SVG's origin,
    // matching the view box.
    painter.translate(-kBoardArea.topLeft());
    paintBoard(painter, simulation);
    return painter.end();
}

void printBoard(QPrinter& printer, const BoardSimulation& simulation) {
    QPainter painter;
    // When the printer cannot be opened, nothing is printed and no error is reported.
    if (!painter.begin(&printer)) return;
    const QRect page = painter.viewport();
    // Fits the area into the page while keeping its shape: a 1000 by 800 area on a 2000 by 1000
    // viewport gives min(2, 1.25) = 1.25.
    const double scale = std::min(page.width() / double(kBoardArea.width()),
                                  page.height() / double(kBoardArea.height()));
    painter.scale(scale, scale);
    painter.setClipRect(QRect(QPoint(0, 0), kBoardArea.size()));
    painter.translate(-kBoardArea.topLeft());
    paintBoard(painter, simulation);
    painter.end();
}

} // namespace velkor
