/*
 * Splits one source row at spaces and tabs into non-empty tokens, keeping a semicolon comment as
 * one final token with its inner blanks.
 */
#include "assembler/tokenizer.h"

namespace velkor {

namespace {

constexpr bool isSeparator(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void SplitSourceLine(std::string_view text, std::vector<std::string>& tokens) {
    tokens.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == ';') {
            tokens.emplace_back(text.substr(i));
            return;
        }
        const std::size_t start = i;
        // A semicolon also ends a token without a blank before it, so "MOV;x" gives "MOV" then
        // ";x".
        while (i < text.size() && !isSeparator(text[i]) && text[i] != ';')
            ++i;
        tokens.emplace_back(text.substr(start, i - start));
    }
}

} // namespace velkor
