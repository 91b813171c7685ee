#pragma once

#include <string>
#include <string_view>

namespace velkor {

/// Upper case of an ASCII letter; every other byte unchanged.
constexpr char toUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// ASCII comparison without regard to letter case.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

/// printf-style formatting into a std::string (the messages of the tool are
/// printf formats such as "Row %i\nIncorrect label!").
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace velkor
