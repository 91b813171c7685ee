/*
 * Renders a headless RunReport as JSON or as plain text. Every text from the run (message captions
 * and texts, display lines, diagnosis texts) goes through latin1ToUtf8 on the way out, since these
 * are kept as Latin-1 bytes.
 */
#include "headless/report.h"

#include "headless/headless_run.h"

#include <ostream>

namespace velkor {

namespace {

// One diagnosis; absent facts are null. `row` counts from 1 as messages show rows.
nlohmann::ordered_json diagnosisJson(const Diagnosis& d) {
    // The lambda turns an empty text into JSON null, so absent facts read as null rather than "".
    auto text = [](const std::string& value) -> nlohmann::ordered_json {
        if (value.empty()) return nullptr;
        return latin1ToUtf8(value);
    };
    nlohmann::ordered_json contacts = nlohmann::ordered_json::array();
    for (const std::string& contact : d.contacts)
        contacts.push_back(latin1ToUtf8(contact));
    // A pin is kept only when above 0 and a row only when 0 or more. The row is written plus one,
    // which failureRow in the grader subtracts again.
    return {
        {"kind", diagnosisKindName(d.kind)},
        {"message", latin1ToUtf8(d.message)},
        {"chip", text(d.chipText)},
        {"pin", d.pin > 0 ? nlohmann::ordered_json(d.pin) : nlohmann::ordered_json(nullptr)},
        {"pinText", text(d.pinText)},
        {"net", contacts},
        {"row", d.row >= 0 ? nlohmann::ordered_json(d.row + 1) : nlohmann::ordered_json(nullptr)},
        {"instruction", text(d.instruction)},
        {"cycle", text(d.cycle)},
        {"phase", text(d.phase)},
        {"text", latin1ToUtf8(d.text)},
    };
}

} // namespace

nlohmann::ordered_json reportJson(const RunReport& r) {
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const RunMessage& m : r.messages)
        messages.push_back({{"caption", latin1ToUtf8(m.caption)}, {"text", latin1ToUtf8(m.text)}});
    nlohmann::ordered_json diagnostics = nlohmann::ordered_json::array();
    for (const Diagnosis& d : r.diagnoses)
        diagnostics.push_back(diagnosisJson(d));
    // For these results nothing ran, so only the result, messages and diagnostics are written,
    // without registers, steps or display.
    if (r.result == "scheme-error" || r.result == "ram-error" || r.result == "usage-error")
        return {{"result", r.result}, {"messages", messages}, {"diagnostics", diagnostics}};
    nlohmann::ordered_json display = nlohmann::ordered_json::array();
    for (const std::string& line : r.display)
        display.push_back(latin1ToUtf8(line));
    // IE is written both among the registers and among the flags, as the text form also does.
    return {
        {"result", r.result},
        {"registers",
         {{"A", r.A},
          {"B", r.B},
          {"C", r.C},
          {"D", r.D},
          {"F", r.F},
          {"IE", r.IE},
          {"PC", r.PC},
          {"SP", r.SP},
          {"MP", r.MP}}},
        {"flags", {{"CY", r.CY}, {"Z", r.Z}, {"IE", r.IE}}},
        {"steps", r.steps},
        {"segments", r.segments},
        {"display", display},
        {"messages", messages},
        {"diagnostics", diagnostics},
    };
}

void writeReportText(std::ostream& out, const RunReport& r) {
    out << "result: " << r.result << '\n'
        << "registers: A=" << r.A << " B=" << r.B << " C=" << r.C << " D=" << r.D << " F=" << r.F
        << " IE=" << r.IE << " PC=" << r.PC << " SP=" << r.SP << " MP=" << r.MP << '\n'
        << "flags: CY=" << r.CY << " Z=" << r.Z << " IE=" << r.IE << '\n'
        << "steps: " << r.steps << '\n'
        << "segments:";
    for (const std::string& lit : r.segments)
        out << ' ' << (lit.empty() ? "-" : lit);
    out << '\n' << "display:\n";
    for (const std::string& line : r.display)
        out << latin1ToUtf8(line) << '\n';
    for (const Diagnosis& d : r.diagnoses)
        out << "diagnosis: " << latin1ToUtf8(d.text) << '\n';
}

std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Latin-1 bytes are the same code points, so each byte of 0x80 or above becomes two UTF-8
        // bytes. For example, 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
        if (c >= 0x80) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace velkor
