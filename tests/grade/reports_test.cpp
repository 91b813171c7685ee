// The report formats, read back by real parsers: JUnit XML by xmllint, the
// autograder's results.json and --json by nlohmann-json, CSV by its rules.

#include "cli/velkor_grade.h"
#include "grade/reports.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

/// Two submissions, one with awkward names and a display full of bytes that
/// XML and JSON cannot carry as they are.
struct Sample {
    Assignment assignment;
    std::vector<SubmissionResult> results;

    // Two cases worth 2 and 0.5 points, the second hidden, total 2.5. The first submission passes
    // both; the second misses the first case and crashes in the second.
    Sample() {
        // The angle brackets, ampersand and quotes must come out escaped in XML and JSON and plain
        // in the summary.
        assignment.title = "Print <HELLO> & \"more\"";
        for (const char* name : {"prints", "steps"}) {
            TestCase c;
            c.name = name;
            c.points = 2;
            assignment.cases.push_back(c);
        }
        assignment.cases[1].hidden = true;
        assignment.cases[1].points = 0.5;

        SubmissionResult good;
        good.name = "alice";
        for (const TestCase& c : assignment.cases) {
            // Starting from failedCase, the result is then marked passed by hand and given the
            // case's full points.
            CaseResult r = failedCase(c, "end", "");
            r.passed = true;
            r.points = c.points;
            good.cases.push_back(r);
        }
        SubmissionResult bad;
        bad.name = "=cmd|' /C calc'!A0,\"x\""; // a folder name that is a spreadsheet formula
        CaseResult display = failedCase(assignment.cases[0], "end", "");
        // The got text holds a control byte 0x01, a valid two-byte UTF-8 sequence, a '<' and a
        // lone 0xFF byte, which is not valid UTF-8.
        display.mismatches.push_back({"display", "[\"HELLO\"]", "[\"\x01\xc3\xa9<\xff\"]"});
        bad.cases.push_back(display);
        bad.cases.push_back(
            failedCase(assignment.cases[1], "crashed", "the grading process ended with signal 11"));
        results = {good, bad};
    }
};

// Runs a shell command and returns its standard output, read 511 characters at a time, with one
// trailing newline removed so that one-line answers compare to bare strings. It returns an empty
// string if the pipe cannot be opened.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

#ifdef XMLLINT_EXE
/// The JUnit report format as CI systems read it (the Ant layout): what each
/// element must carry, in order.
constexpr const char* kJunitSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" elementFormDefault="qualified">
  <xs:element name="testsuites">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="testsuite" minOccurs="0" maxOccurs="unbounded" type="testsuite"/>
      </xs:sequence>
      <xs:attribute name="name" type="xs:string"/>
      <xs:attribute name="tests" type="xs:nonNegativeInteger"/>
      <xs:attribute name="failures" type="xs:nonNegativeInteger"/>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="testsuite">
    <xs:sequence>
      <xs:element name="properties">
        <xs:complexType><xs:sequence>
          <xs:element name="property" minOccurs="0" maxOccurs="unbounded">
            <xs:complexType>
              <xs:attribute name="name" type="xs:token" use="required"/>
              <xs:attribute name="value" type="xs:string" use="required"/>
            </xs:complexType>
          </xs:element>
        </xs:sequence></xs:complexType>
      </xs:element>
      <xs:element name="testcase" minOccurs="0" maxOccurs="unbounded">
        <xs:complexType>
          <xs:choice minOccurs="0">
            <xs:element name="error" type="problem"/>
            <xs:element name="failure" type="problem"/>
          </xs:choice>
          <xs:attribute name="name" type="xs:token" use="required"/>
          <xs:attribute name="classname" type="xs:token" use="required"/>
          <xs:attribute name="time" type="xs:decimal" use="required"/>
        </xs:complexType>
      </xs:element>
      <xs:element name="system-out" type="xs:string"/>
      <xs:element name="system-err" type="xs:string"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:token" use="required"/>
    <xs:attribute name="timestamp" use="required">
      <xs:simpleType><xs:restriction base="xs:dateTime">
        <xs:pattern value="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"/>
      </xs:restriction></xs:simpleType>
    </xs:attribute>
    <xs:attribute name="hostname" type="xs:token" use="required"/>
    <xs:attribute name="tests" type="xs:int" use="required"/>
    <xs:attribute name="failures" type="xs:int" use="required"/>
    <xs:attribute name="errors" type="xs:int" use="required"/>
    <xs:attribute name="time" type="xs:decimal" use="required"/>
    <xs:attribute name="package" type="xs:token" use="required"/>
    <xs:attribute name="id" type="xs:int" use="required"/>
  </xs:complexType>
  <xs:complexType name="problem">
    <xs:simpleContent>
      <xs:extension base="xs:string">
        <xs:attribute name="message" type="xs:string"/>
        <xs:attribute name="type" type="xs:string" use="required"/>
      </xs:extension>
    </xs:simpleContent>
  </xs:complexType>
</xs:schema>
)";

// The report is checked by xmllint against the schema above and then queried with XPath. This test
// exists only when the build defines XMLLINT_EXE.
TEST(Reports, JunitIsValidXmlWithOneTestcasePerCase) {
    const Sample s;
    const fs::path file =
        fs::temp_directory_path() / ("velkor_junit_" + std::to_string(::getpid()) + ".xml");
    const fs::path schema = fs::path(file).replace_extension(".xsd");
    std::ofstream(file, std::ios::binary) << junitXml(s.assignment, s.results);
    std::ofstream(schema, std::ios::binary) << kJunitSchema;
    const std::string lint = std::string(XMLLINT_EXE) + " --noout --schema " + schema.string() +
                             " " + file.string() + " 2>&1";
    // On success xmllint prints the file name followed by " validates". Stderr is folded in so
    // that an error appears in the comparison, with the whole report as the message.
    EXPECT_EQ(run(lint), file.string() + " validates") << junitXml(s.assignment, s.results);
    const auto xpath = [&](const std::string& path) {
        return run(std::string(XMLLINT_EXE) + " --xpath '" + path + "' " + file.string() + " 2>&1");
    };
    // One testsuite per submission and one testcase per case: 2 submissions times 2 cases give 4.
    EXPECT_EQ(xpath("count(/testsuites/testsuite)"), "2");
    EXPECT_EQ(xpath("count(//testcase)"), "4");
    // Both cases of the second submission count as failures. The crash is reported under failure
    // with type "crashed", not as an error.
    EXPECT_EQ(xpath("string(/testsuites/@failures)"), "2");
    // XPath returns attribute values unescaped, so the name must come back exactly as written.
    EXPECT_EQ(xpath("string(//testsuite[2]/@name)"), "=cmd|' /C calc'!A0,\"x\"");
    EXPECT_EQ(xpath("count(//testsuite[1]//failure)"), "0");
    // The bytes XML cannot hold are written as \xNN; valid UTF-8 stays.
    EXPECT_EQ(xpath("string(//testsuite[2]/testcase[1]/failure/@message)"),
              "display: expected [\"HELLO\"], got [\"\\x01\xc3\xa9<\\xFF\"]");
    EXPECT_EQ(xpath("string(//testsuite[2]/testcase[2]/failure/@type)"), "crashed");
    fs::remove(file);
    fs::remove(schema);
}
#endif

TEST(Reports, GradescopeResultsHaveTheFieldsAutogradersRead) {
    const Sample s;
    // The replace handler lets the dump pass over invalid UTF-8 such as the 0xFF byte, where
    // nlohmann-json would otherwise throw. The text is then parsed back as a consumer would.
    const auto text = gradescopeJson(s.assignment, s.results[1])
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const nlohmann::json j = nlohmann::json::parse(text);
    // The crashed submission scores 0 of 2 + 0.5 = 2.5.
    EXPECT_EQ(j["score"], 0);
    EXPECT_EQ(j["max_score"], 2.5);
    EXPECT_TRUE(j["output"].is_string());
    ASSERT_EQ(j["tests"].size(), 2u);
    for (const auto& t : j["tests"]) {
        // Each test object has exactly five keys: the four checked here and visibility.
        EXPECT_EQ(t.size(), 5u) << t;
        EXPECT_TRUE(t["name"].is_string());
        EXPECT_TRUE(t["score"].is_number());
        EXPECT_TRUE(t["max_score"].is_number());
        EXPECT_TRUE(t["output"].is_string());
    }
    EXPECT_EQ(j["tests"][0]["visibility"], "visible");
    EXPECT_EQ(j["tests"][1]["visibility"], "hidden");
    EXPECT_EQ(j["tests"][1]["max_score"], 0.5);
    EXPECT_NE(j["tests"][1]["output"].get<std::string>().find("signal 11"), std::string::npos);
    const nlohmann::json good = gradescopeJson(s.assignment, s.results[0]);
    EXPECT_EQ(good["score"], 2.5);
}

// Rows end in CRLF, with one column per case, hidden ones included, then the total. The formula
// name is prefixed with an apostrophe and quoted because of its comma and quotes, and each inner
// quote is doubled.
TEST(Reports, CsvHasARowPerSubmissionAndDefusesFormulas) {
    const Sample s;
    EXPECT_EQ(csvTable(s.assignment, s.results), "submission,prints,steps,total\r\n"
                                                 "alice,2,0.5,2.5\r\n"
                                                 "\"'=cmd|' /C calc'!A0,\"\"x\"\"\",0,0,0\r\n");
}

// The summary prints names and bytes as they are, with no escaping. Each failed case lists its
// points and outcome, then each mismatch, or else its note.
TEST(Reports, SummaryShowsScoresAndWhatFailed) {
    const Sample s;
    std::ostringstream out;
    writeSummary(out, s.assignment, s.results);
    EXPECT_EQ(out.str(), "Print <HELLO> & \"more\": 2 submissions, 2 cases (1 hidden), 2.5 points\n"
                         "alice: 2.5/2.5\n"
                         "=cmd|' /C calc'!A0,\"x\": 0/2.5\n"
                         "  FAIL prints (2 points, end)\n"
                         "    display: expected [\"HELLO\"], got [\"\x01\xc3\xa9<\xff\"]\n"
                         "  FAIL steps [hidden] (0.5 points, crashed)\n"
                         "    the grading process ended with signal 11\n");
}

TEST(Reports, CaseResultsSurviveTheTripThroughJson) {
    const Sample s;
    const CaseResult& original = s.results[1].cases[0];
    // The dump replaces invalid bytes, so only fields that hold plain ASCII are compared after the
    // round trip.
    const CaseResult back = caseResultFromJson(
        caseResultJson(original).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_EQ(back.name, original.name);
    EXPECT_EQ(back.maxPoints, original.maxPoints);
    ASSERT_EQ(back.mismatches.size(), 1u);
    EXPECT_EQ(back.mismatches[0].expected, original.mismatches[0].expected);
    // Truncated JSON does not throw; it yields a result whose outcome is "crashed".
    EXPECT_EQ(caseResultFromJson("{\"name\": ").outcome, "crashed");
}

TEST(Reports, FailureRowIsTheRowTheFailureNames) {
    // Builds a failed result from mismatches and a run record, which defaults to JSON null.
    auto failed = [](std::vector<Mismatch> mismatches, nlohmann::ordered_json run = nullptr) {
        CaseResult r;
        r.mismatches = std::move(mismatches);
        r.run = std::move(run);
        return r;
    };
    const nlohmann::ordered_json boardError = {
        {"result", "board-error"},
        {"diagnostics", {{{"kind", "short"}, {"row", nullptr}}, {{"kind", "short"}, {"row", 7}}}}};
    CaseResult passed;
    passed.passed = true;
    struct Case {
        const char* name;
        CaseResult result;
        int row;
    };
    // Traced: the bus mismatch's "at row 3" gives 2, found after the result mismatch is passed
    // over. The "row 2" inside a display mismatch is not read. The board error gives 7 - 1 = 6,
    // and a passed case gives -1.
    const Case cases[] = {
        {"a bus access names its row",
         failed({{"result", "timeout", "end"},
                 {"bus: memory write to 0x2000", "never", "1 time, at row 3, instruction 3"}}),
         2},
        {"no row named", failed({{"display", "[\"A\"]", "[\"row 2\"]"}}), -1},
        {"a board error's diagnosis", failed({{"result", "end", "board-error"}}, boardError), 6},
        {"a passed case", passed, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureRow(c.result), c.row) << c.name;
}

} // namespace
} // namespace velkor
