#include "editor/scheme_reader_numbers.h"

#include "machine/compiled_program.h"

namespace velkor {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<int> SchemeNumberReader::next() {
    while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
        ++m_pos;
    // Scheme numbers follow the same "%i" rules as the program's immediates.
    std::size_t length = 0;
    const int value = readNumber(m_text.substr(m_pos), length);
    if (length == 0) return std::nullopt;
    m_pos += length;
    return value;
}

} // namespace velkor
