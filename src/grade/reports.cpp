/*
 * Turns grading results into the reports the grader writes: a human summary, one JSON document,
 * JUnit XML, a per-submission autograder JSON and a CSV table. It also holds the JSON form of a
 * single case result and the code that reads it back. failureText is the shared source of every
 * failure explanation. formatPoints is the shared way of writing points in the text, XML and CSV
 * forms, while the JSON forms carry raw numbers. failureRow reads a row back out of mismatch texts
 * or out of the "diagnostics" that a run report holds in its "run" field.
 */
#include "grade/reports.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <regex>
#include <sstream>

namespace velkor {

using Json = nlohmann::ordered_json;

// "%.3f" rounds to three decimals, and then trailing zeros and a bare point are removed. For
// example, 2.5 becomes "2.500" and then "2.5", and 3 becomes "3.000", "3." and finally "3".
std::string formatPoints(double points) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", points);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// "note" is written only when non-empty and "run" only when set, which caseResultFromJson mirrors
// with its contains checks.
Json caseResultJson(const CaseResult& r) {
    Json mismatches = Json::array();
    for (const Mismatch& m : r.mismatches)
        mismatches.push_back({{"what", m.what}, {"expected", m.expected}, {"actual", m.actual}});
    Json j = {{"name", r.name},     {"points", r.points},      {"max_points", r.maxPoints},
              {"hidden", r.hidden}, {"passed", r.passed},      {"outcome", r.outcome},
              {"steps", r.steps},   {"mismatches", mismatches}};
    if (!r.note.empty()) j["note"] = r.note;
    if (!r.run.is_null()) j["run"] = r.run;
    return j;
}

// Every field but "note" and "run" is required. A missing key, a wrong type or bad syntax throws a
// JSON exception, which is caught below.
CaseResult caseResultFromJson(const std::string& line) {
    CaseResult r;
    try {
        const Json j = Json::parse(line);
        r.name = j.at("name").get<std::string>();
        r.points = j.at("points").get<double>();
        r.maxPoints = j.at("max_points").get<double>();
        r.hidden = j.at("hidden").get<bool>();
        r.passed = j.at("passed").get<bool>();
        r.outcome = j.at("outcome").get<std::string>();
        r.steps = j.at("steps").get<std::uint64_t>();
        for (const Json& m : j.at("mismatches"))
            r.mismatches.push_back({m.at("what").get<std::string>(),
                                    m.at("expected").get<std::string>(),
                                    m.at("actual").get<std::string>()});
        if (j.contains("note")) r.note = j.at("note").get<std::string>();
        if (j.contains("run")) r.run = j.at("run");
    } catch (const Json::exception& e) {
        // On any JSON error the case counts as a failed "crashed" case worth 0 points, with the
        // parser's message in its note. Fields read before the error keep the values they were
        // given.
        r.passed = false;
        r.points = 0;
        r.outcome = "crashed";
        r.note = std::string("the grading process sent a damaged result: ") + e.what();
    }
    return r;
}

// The note comes first, then one "what: expected X, got Y" line per mismatch, each ending in a
// newline. A failed case with neither gives "".
std::string failureText(const CaseResult& r) {
    if (r.passed) return "";
    std::string text = r.note.empty() ? "" : r.note + "\n";
    for (const Mismatch& m : r.mismatches)
        text += m.what + ": expected " + m.expected + ", got " + m.actual + "\n";
    return text;
}

// Only mismatches whose what begins with "bus" are searched, actual before expected. The first
// "row N, instruction M" match gives N - 1, so "row 3, instruction 3" yields 2.
int failureRow(const CaseResult& r) {
    if (r.passed) return -1;
    // Bus checks name the place of an access: "row 3, instruction 3".
    static const std::regex place(R"(\brow (\d+), instruction \d+)");
    for (const Mismatch& m : r.mismatches) {
        if (m.what.rfind("bus", 0) != 0) continue;
        std::smatch match;
        for (const std::string* text : {&m.actual, &m.expected})
            if (std::regex_search(*text, match, place)) return std::stoi(match[1].str()) - 1;
    }
    // A board or runtime error names its row in the run's diagnoses.
    if (!r.run.is_object() || !r.run.contains("diagnostics")) return -1;
    // Diagnoses in a run report count rows from 1 and hold null when the row is unknown. Only
    // integer rows are used, and the first one found, less one, is returned.
    for (const Json& d : r.run.at("diagnostics"))
        if (d.contains("row") && d.at("row").is_number_integer()) return d.at("row").get<int>() - 1;
    return -1;
}

void writeSummary(std::ostream& out, const Assignment& assignment,
                  const std::vector<SubmissionResult>& results) {
    // Hidden cases are counted from the assignment for the header line, e.g. "Lab: 2 submissions,
    // 5 cases (1 hidden), 10 points".
    std::size_t hidden = 0;
    for (const TestCase& c : assignment.cases)
        hidden += c.hidden ? 1 : 0;
    out << assignment.title << ": " << results.size() << " submission"
        << (results.size() == 1 ? "" : "s") << ", " << assignment.cases.size() << " case"
        << (assignment.cases.size() == 1 ? "" : "s");
    if (hidden > 0) out << " (" << hidden << " hidden)";
    out << ", " << formatPoints(assignment.maxScore()) << " points\n";
    for (const SubmissionResult& s : results) {
        out << s.name << ": " << formatPoints(s.score()) << "/" << formatPoints(s.maxScore())
            << '\n';
        for (const CaseResult& c : s.cases) {
            // Passed cases are skipped. Each failed case gets a FAIL line, then its failureText
            // split into lines, each indented by four spaces.
            if (c.passed) continue;
            out << "  FAIL " << c.name << (c.hidden ? " [hidden]" : "") << " ("
                << formatPoints(c.maxPoints) << (c.maxPoints == 1 ? " point, " : " points, ")
                << c.outcome << ")\n";
            std::istringstream lines(failureText(c));
            for (std::string line; std::getline(lines, line);)
                out << "    " << line << '\n';
        }
    }
}

// Scores here are raw doubles, not formatPoints text, and each case keeps caseResultJson's full
// form.
Json resultsJson(const Assignment& assignment, const std::vector<SubmissionResult>& results) {
    Json submissions = Json::array();
    for (const SubmissionResult& s : results) {
        Json cases = Json::array();
        for (const CaseResult& c : s.cases)
            cases.push_back(caseResultJson(c));
        submissions.push_back({{"name", s.name},
                               {"score", s.score()},
                               {"max_score", s.maxScore()},
                               {"cases", cases}});
    }
    return {{"assignment", assignment.title},
            {"max_score", assignment.maxScore()},
            {"submissions", submissions}};
}

namespace {

/// Text for XML: the markup characters escaped, and bytes XML 1.0 cannot
/// carry (control characters, broken UTF-8) written as \xNN.
std::string xmlText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        std::size_t length = 0; // bytes of a well-formed UTF-8 sequence starting here
        // Tab, LF, CR and printable ASCII pass unchanged; DEL (0x7F) and the other control bytes
        // fall through to the hex form.
        if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7f)) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xF4) {
            // A lead byte from 0xC2 to 0xDF wants 2 bytes, up to 0xEF wants 3, and up to 0xF4
            // wants 4. The sequence is copied whole only when all the wanted continuation bytes
            // (10xxxxxx) follow, so C3 A9 passes, while a C3 followed by 'a' becomes \xC3 and then
            // 'a'.
            const std::size_t want = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::size_t k = 1;
            while (k < want && i + k < text.size() &&
                   (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80)
                ++k;
            if (k == want) length = want;
        }
        if (length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            continue;
        }
        out.append(text, i, length);
        // The step is one less than the length because the loop's ++i adds the last byte.
        i += length - 1;
    }
    return out;
}

/// A CSV cell: quoted when it must be; a text a spreadsheet would take for a
/// formula (starting with = + - @) gets a leading apostrophe, since
/// submission names come from outside.
std::string csvCell(const std::string& text) {
    std::string cell = text;
    // The apostrophe goes in before the quoting check, so =SUM(A1,B1) becomes '=SUM(A1,B1) and,
    // since it holds a comma, is then quoted.
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(0, "'");
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    // Inside the quotes each " is doubled, so a"b,c becomes "a""b,c".
    std::string quoted = "\"";
    for (char c : cell)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

/// The current time in UTC as JUnit's timestamps want it: 2026-01-31T12:00:00.
std::string utcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    // The 19 characters of the timestamp fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

} // namespace

std::string junitXml(const Assignment& assignment, const std::vector<SubmissionResult>& results) {
    // A first pass totals tests and failures over all submissions for the testsuites element.
    std::size_t tests = 0;
    std::size_t failures = 0;
    for (const SubmissionResult& s : results)
        for (const CaseResult& c : s.cases) {
            ++tests;
            failures += c.passed ? 0 : 1;
        }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"" << xmlText(assignment.title) << "\" tests=\"" << tests
        << "\" failures=\"" << failures << "\">\n";
    // One timestamp is taken once and shared by every suite. Suite ids count from 0 in result
    // order, and errors and times are written as 0.
    const std::string timestamp = utcTimestamp();
    int id = 0;
    for (const SubmissionResult& s : results) {
        std::size_t failed = 0;
        for (const CaseResult& c : s.cases)
            failed += c.passed ? 0 : 1;
        xml << "  <testsuite name=\"" << xmlText(s.name) << "\" id=\"" << id++ << "\" package=\""
            << xmlText(assignment.title) << "\" hostname=\"localhost\""
            << " tests=\"" << s.cases.size() << "\" failures=\"" << failed
            << "\" errors=\"0\" time=\"0\" timestamp=\"" << timestamp << "\">\n"
            << "    <properties>\n"
            << "      <property name=\"score\" value=\"" << formatPoints(s.score()) << "\"/>\n"
            << "      <property name=\"max_score\" value=\"" << formatPoints(s.maxScore())
            << "\"/>\n"
            << "    </properties>\n";
        for (const CaseResult& c : s.cases) {
            xml << "    <testcase name=\"" << xmlText(c.name) << "\" classname=\""
                << xmlText(s.name) << "\" time=\"0\"";
            if (c.passed) {
                xml << "/>\n";
                continue;
            }
            // The failure message is failureText's first line (the whole text when it has no
            // newline, empty when the text is empty). The type is the case's outcome, and the
            // element body holds the full text.
            const std::string text = failureText(c);
            xml << ">\n      <failure message=\"" << xmlText(text.substr(0, text.find('\n')))
                << "\" type=\"" << xmlText(c.outcome) << "\">" << xmlText(text)
                << "</failure>\n    </testcase>\n";
        }
        xml << "    <system-out></system-out>\n    <system-err></system-err>\n"
            << "  </testsuite>\n";
    }
    xml << "</testsuites>\n";
    return xml.str();
}

Json gradescopeJson(const Assignment& assignment, const SubmissionResult& result) {
    Json tests = Json::array();
    for (const CaseResult& c : result.cases) {
        // Passed cases report "passed" as their output; failed ones report their failureText.
        tests.push_back({{"name", c.name},
                         {"score", c.points},
                         {"max_score", c.maxPoints},
                         {"output", c.passed ? std::string("passed") : failureText(c)},
                         {"visibility", c.hidden ? "hidden" : "visible"}});
    }
    // Scores are raw numbers, while the output line writes them with formatPoints, e.g. "Lab 1:
    // 7.5/10".
    return {{"score", result.score()},
            {"max_score", result.maxScore()},
            {"output", assignment.title + ": " + formatPoints(result.score()) + "/" +
                           formatPoints(result.maxScore())},
            {"tests", tests}};
}

// The header is "submission", each assignment case name, then "total", and every line ends in
// CRLF. Each row writes the points of the submission's own cases in their stored order, then its
// score.
std::string csvTable(const Assignment& assignment, const std::vector<SubmissionResult>& results) {
    std::string csv = "submission";
    for (const TestCase& c : assignment.cases)
        csv += "," + csvCell(c.name);
    csv += ",total\r\n";
    for (const SubmissionResult& s : results) {
        csv += csvCell(s.name);
        for (const CaseResult& c : s.cases)
            csv += "," + formatPoints(c.points);
        csv += "," + formatPoints(s.score()) + "\r\n";
    }
    return csv;
}

} // namespace velkor
