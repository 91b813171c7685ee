#pragma once

#include "board/board.h"

#include <string>

namespace velkor {

/// The wiring of a board for a lab report: one CSV row per net (after a header
/// row), with the net's number, its kind (GND, +5V or signal) and its contacts
/// by name, chip pins named with their pin names. The nets are built from the
/// board as it is now, on a copy, so nothing of the caller's simulation moves
/// and no message appears; a board whose supplies are shorted lists no nets.
std::string wiringListCsv(const Board& board);

} // namespace velkor
