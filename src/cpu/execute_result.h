#pragma once

namespace velkor {

/// Result of `ExecuteLine` and of one bus cycle step: continue with the following
/// line (or stay on it while a stepped bus instruction is in progress).
inline constexpr int NextLine = -1;
/// Result of `ExecuteLine`: the code line is no instruction ("Unknown instruction!").
inline constexpr int BadOpcode = -2;
/// Result of `ExecuteLine` and of a bus cycle: the board failed; already reported.
inline constexpr int BoardError = -3;

} // namespace velkor
