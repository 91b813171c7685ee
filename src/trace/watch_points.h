#pragma once

#include "board/board.h"

#include <optional>
#include <string>

namespace velkor {

/// The name of the contact at `point` as a watch point: a header, supply,
/// keyboard, display or probe contact by its board label ("AB15" .. "AB0",
/// "DB7" .. "DB0", "MW" .. "BA", "GND", "+5V", "COLUMN1" .. "COLUMN4",
/// "ROW1" .. "ROW4", display segments "S1a" .. "S4h", selects "A1" .. "A4",
/// "PROBE"); a chip pin as "CHIP:PIN" (chips numbered from 1 in placement
/// order); any other point as "(COLUMN,ROW)".
std::string watchPointName(const Board& board, GridPoint point);

/// The name of a watch lane on the contact at `point`: a chip pin by the
/// chip's kind and the pin's name, with its `watchPointName` in brackets
/// ("74138 /Y1 (2:14)"); any other contact as `watchPointName` names it.
std::string watchLaneName(const Board& board, GridPoint point);

/// Reads a watch point written as `watchPointName` writes it (names are not
/// case-sensitive). nullopt when the text names no contact of this board.
std::optional<GridPoint> parseWatchPoint(const Board& board, const std::string& text);

} // namespace velkor
