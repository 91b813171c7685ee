#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QPrinter;

namespace velkor {

class BoardSimulation;
struct Options;

/// The part of the window's client area that shows the breadboard, its
/// headers, keypad contacts, displays and lamps.
inline constexpr QRect kBoardArea(335, 245, 647, 410);

/// The board as the window shows it now, pixel for pixel, cut from the
/// window's board picture.
QImage boardPicture(const QImage& windowPicture);

/// Paints the board as vector drawing through `painter`, in the window's
/// coordinates: the chips and wires of `simulation`, with the lamps and
/// displays its nets give at its current bus values. Works on a copy, so the
/// board, its nets and the window are left alone and no message appears.
void paintBoard(QPainter& painter, const BoardSimulation& simulation);

/// Writes the board picture as PNG (the exact picture of `windowPicture`) or,
/// for a name ending in .svg, as an SVG vector drawing. False when the file
/// could not be written.
bool saveBoardPicture(const QString& path, const QImage& windowPicture,
                      const BoardSimulation& simulation);

/// Prints the board as vector drawing, scaled to fit the page.
void printBoard(QPrinter& printer, const BoardSimulation& simulation);

} // namespace velkor
