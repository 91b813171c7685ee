#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// Cuts one editor row into tokens. Spaces and tabs separate tokens; a semicolon
/// starts a comment that becomes one last token running to the end of the row,
/// inner spaces included. The list is emptied first; tokens are never empty.
void SplitSourceLine(std::string_view text, std::vector<std::string>& tokens);

} // namespace velkor
