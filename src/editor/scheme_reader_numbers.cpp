#include "editor/scheme_reader_numbers.h"

#include <climits>

namespace velkor {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Value of `c` as a digit, or a value not below any base when it is none.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

} // namespace

std::optional<int> SchemeNumberReader::next() {
    std::size_t pos = m_pos;
    while (pos < m_text.size() && isSpace(m_text[pos]))
        ++pos;
    bool negative = false;
    if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-')) {
        negative = m_text[pos] == '-';
        ++pos;
    }
    if (pos >= m_text.size() || digitValue(m_text[pos]) >= 10) {
        m_pos = pos;
        return std::nullopt;
    }
    int base = 10;
    if (m_text[pos] == '0') {
        base = 8;
        const bool hexPrefix = pos + 2 < m_text.size() &&
                               (m_text[pos + 1] == 'x' || m_text[pos + 1] == 'X') &&
                               digitValue(m_text[pos + 2]) < 16;
        if (hexPrefix) {
            base = 16;
            pos += 2;
        }
    }
    // Saturate once the magnitude passes the int range; the sign is applied last.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    while (pos < m_text.size() && digitValue(m_text[pos]) < base) {
        magnitude = magnitude * base + digitValue(m_text[pos]);
        if (magnitude > limit) magnitude = limit;
        ++pos;
    }
    m_pos = pos;
    if (negative) return static_cast<int>(-magnitude);
    return static_cast<int>(magnitude > INT_MAX ? INT_MAX : magnitude);
}

} // namespace velkor
