#pragma once

#include "board/board.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velkor {

/// The longest scheme file that is read. A full board takes under 8 kB, so
/// anything much longer is not a scheme, and an endless source is not read
/// until the memory runs out.
inline constexpr std::size_t kMaxSchemeFileBytes = std::size_t{1} << 20;

/// The text of the scheme file of `board`: chipCount, each chip's column and
/// kind, wireCount, each wire's two ends and colour; one "%i" number per line,
/// each followed by a single line feed.
std::string writeSchemeText(const Board& board);

/// Reads and checks a whole scheme file text into `out`, which is cleared first.
/// Returns true when every count, column, kind, row and colour is present and in
/// range; false when the file is corrupted (out of range, ends early, or holds
/// something that is not a number) and `out` must be discarded. Text after the
/// last number the counts call for is ignored. Loaded chips start with state 0;
/// a U6264B gets a fresh store. Overlapping chips and repeated wire ends are
/// accepted as they stand.
bool readSchemeText(std::string_view text, Board& out);

/// True when `color` is one of the nine wire colours.
bool isWireColor(int color);

} // namespace velkor
