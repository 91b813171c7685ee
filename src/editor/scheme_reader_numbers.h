#pragma once

#include <optional>
#include <string_view>

namespace velkor {

/// Reads the integers of a scheme file one at a time, each as the C conversion
/// "%i" does: white space skipped first, an optional sign, then "0x"/"0X" and hex
/// digits, a leading "0" and octal digits, or decimal digits. Values beyond the
/// int range saturate to INT_MIN/INT_MAX (no scheme field accepts them).
class SchemeNumberReader {
  public:
    explicit SchemeNumberReader(std::string_view text) : m_text(text) {}

    /// The next number, or nothing at the end of the text or where the text does
    /// not hold a number. After a failure the reader stays where it failed.
    std::optional<int> next();

  private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace velkor
