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

    Sample() {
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
            CaseResult r = failedCase(c, "end", "");
            r.passed = true;
            r.points = c.points;
            good.cases.push_back(r);
        }
        SubmissionResult bad;
        bad.name = "=cmd|' /C calc'!A0,\"x\""; // a folder name that is a spreadsheet formula
        CaseResult display = failedCase(assignment.cases[0], "end", "");
        display.mismatches.push_back({"display", "[\"HELLO\"]", "[\"\x01\xc3\xa9<\xff\"]"});
        bad.cases.push_back(display);
        bad.cases.push_back(
            failedCase(assignment.cases[1], "crashed", "the grading process ended with signal 11"));
        results = {good, bad};
    }
};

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
TEST(Reports, JunitIsWellFormedXmlWithOneTestcasePerCase) {
    const Sample s;
    const fs::path file =
        fs::temp_directory_path() / ("velkor_junit_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << junitXml(s.assignment, s.results);
    const std::string lint = std::string(XMLLINT_EXE) + " --noout " + file.string() + " 2>&1";
    EXPECT_EQ(run(lint), "") << junitXml(s.assignment, s.results);
    const auto xpath = [&](const std::string& path) {
        return run(std::string(XMLLINT_EXE) + " --xpath '" + path + "' " + file.string() + " 2>&1");
    };
    EXPECT_EQ(xpath("count(/testsuites/testsuite)"), "2");
    EXPECT_EQ(xpath("count(//testcase)"), "4");
    EXPECT_EQ(xpath("string(/testsuites/@failures)"), "2");
    EXPECT_EQ(xpath("string(//testsuite[2]/@name)"), "=cmd|' /C calc'!A0,\"x\"");
    EXPECT_EQ(xpath("count(//testsuite[1]//failure)"), "0");
    // The bytes XML cannot hold are written as \xNN; valid UTF-8 stays.
    EXPECT_EQ(xpath("string(//testsuite[2]/testcase[1]/failure/@message)"),
              "display: expected [\"HELLO\"], got [\"\\x01\xc3\xa9<\\xFF\"]");
    EXPECT_EQ(xpath("string(//testsuite[2]/testcase[2]/failure/@type)"), "crashed");
    fs::remove(file);
}
#endif

TEST(Reports, GradescopeResultsHaveTheFieldsAutogradersRead) {
    const Sample s;
    const auto text = gradescopeJson(s.assignment, s.results[1])
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_EQ(j["score"], 0);
    EXPECT_EQ(j["max_score"], 2.5);
    EXPECT_TRUE(j["output"].is_string());
    ASSERT_EQ(j["tests"].size(), 2u);
    for (const auto& t : j["tests"]) {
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

TEST(Reports, CsvHasARowPerSubmissionAndDefusesFormulas) {
    const Sample s;
    EXPECT_EQ(csvTable(s.assignment, s.results), "submission,prints,steps,total\r\n"
                                                 "alice,2,0.5,2.5\r\n"
                                                 "\"'=cmd|' /C calc'!A0,\"\"x\"\"\",0,0,0\r\n");
}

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
    const CaseResult back = caseResultFromJson(
        caseResultJson(original).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_EQ(back.name, original.name);
    EXPECT_EQ(back.maxPoints, original.maxPoints);
    ASSERT_EQ(back.mismatches.size(), 1u);
    EXPECT_EQ(back.mismatches[0].expected, original.mismatches[0].expected);
    EXPECT_EQ(caseResultFromJson("{\"name\": ").outcome, "crashed");
}

} // namespace
} // namespace velkor
