// The shipped assignments, graded through velkor-grade as a teacher runs it:
// each correct submission gets full marks, each faulty one fails exactly the
// cases its fault should fail; plus the tool's own usage and file errors.

#include "cli/velkor_grade.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Each assignment directory holds an assignment.toml and one directory per sample submission.
const fs::path kAssignments = fs::path(VELKOR_EXAMPLES_DIR) / "assignments";

// The status stays -1 and the JSON null unless grade fills them in.
struct Graded {
    int status = -1;
    nlohmann::json json;
    std::string err;
};

// Runs the grader in-process on string streams; output is parsed only when it starts with '{', so
// text reports leave json null, while malformed JSON makes parse throw and fail the test.
Graded grade(std::vector<std::string> args) {
    std::ostringstream out, err;
    Graded g;
    g.status = gradeVelkor(args, out, err);
    g.err = err.str();
    if (!out.str().empty() && out.str()[0] == '{') g.json = nlohmann::json::parse(out.str());
    return g;
}

/// The failed cases of each submission, by name.
std::map<std::string, std::vector<std::string>> failures(const nlohmann::json& results) {
    // Keyed by the last path component, so a submission is looked up as "correct" or "faulty"
    // instead of by full path.
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& s : results["submissions"]) {
        // operator[] creates an empty list even for a submission that fails nothing, so at() finds
        // passing submissions as well.
        auto& failed = out[fs::path(s["name"].get<std::string>()).filename().string()];
        for (const auto& c : s["cases"])
            if (!c["passed"].get<bool>()) failed.push_back(c["name"]);
    }
    return out;
}

TEST(Assignments, PrintHelloGradesEachSampleAsExpected) {
    const fs::path dir = kAssignments / "print_hello";
    // --jobs 2 grades submissions in parallel; the indexes used below still assume results follow
    // argument order: 1 is faulty, 2 is endless.
    const Graded g =
        grade({(dir / "assignment.toml").string(), (dir / "correct").string(),
               (dir / "faulty").string(), (dir / "endless").string(), "--json", "--jobs", "2"});
    // One failing submission is enough to give kSomeFailed for the whole run.
    EXPECT_EQ(g.status, gradeexit::kSomeFailed) << g.err;
    EXPECT_EQ(g.json["max_score"], 6);
    const auto failed = failures(g.json);
    EXPECT_EQ(failed.at("correct"), std::vector<std::string>{});
    EXPECT_EQ(failed.at("faulty"),
              (std::vector<std::string>{"prints HELLO", "shows HELLO somewhere",
                                        "leaves the stack as it found it"}));
    // The endless sample fails the print case by hitting the step limit and also fails the
    // instruction-count case.
    EXPECT_EQ(failed.at("endless"),
              (std::vector<std::string>{"prints HELLO", "needs no more than 100 instructions"}));
    EXPECT_EQ(g.json["submissions"][2]["cases"][0]["outcome"], "step-limit");
    // Each case carries its run as velkor-run reports it.
    const auto& run = g.json["submissions"][1]["cases"][0]["run"];
    EXPECT_EQ(run["result"], "end");
    // The faulty run ends normally but shows ELLO on the display.
    EXPECT_EQ(run["display"], nlohmann::json::array({"ELLO"}));
    EXPECT_EQ(run["registers"]["SP"], 65534);
}

TEST(Assignments, RamTestGradesEachSampleAsExpected) {
    const fs::path dir = kAssignments / "ram_test";
    const Graded g = grade({(dir / "assignment.toml").string(), (dir / "correct").string(),
                            (dir / "faulty").string(), "--json"});
    EXPECT_EQ(g.status, gradeexit::kSomeFailed) << g.err;
    const auto failed = failures(g.json);
    EXPECT_EQ(failed.at("correct"), std::vector<std::string>{});
    EXPECT_EQ(failed.at("faulty"),
              (std::vector<std::string>{"reports RAM OK", "leaves the pattern in the RAM",
                                        "writes each byte to its own address",
                                        "does not trust what the RAM held before"}));
    // Submission 0 is the correct one, the only one given here without faults.
    EXPECT_EQ(g.json["submissions"][0]["score"], 9);
}

class GradeCommand : public ::testing::Test {
  protected:
    // The directory name joins the process id and the test name, so concurrent test processes and
    // different tests never share a directory; TearDown deletes it whether the test passes or
    // fails.
    fs::path dir = fs::temp_directory_path() /
                   ("velkor_grade_cli_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(GradeCommand, WritesEveryReportFileForOneSubmission) {
    const fs::path hello = kAssignments / "print_hello";
    const Graded g =
        grade({(hello / "assignment.toml").string(), (hello / "correct").string(), "--junit",
               (dir / "junit.xml").string(), "--gradescope", (dir / "results.json").string(),
               "--csv", (dir / "grades.csv").string()});
    EXPECT_EQ(g.status, gradeexit::kAllPassed) << g.err;
    std::ifstream results(dir / "results.json");
    const nlohmann::json gradescope = nlohmann::json::parse(results);
    EXPECT_EQ(gradescope["score"], 6);
    EXPECT_EQ(gradescope["tests"].size(), 4u);
    std::ifstream csv(dir / "grades.csv");
    std::string header;
    std::getline(csv, header);
    // The header ends in \r because CSV rows end with CRLF and getline strips only the \n.
    EXPECT_EQ(header, "submission,prints HELLO,shows HELLO somewhere,needs no more than 100 "
                      "instructions,leaves the stack as it found it,total\r");
    EXPECT_TRUE(fs::file_size(dir / "junit.xml") > 0);
}

TEST_F(GradeCommand, AcceptsASubmissionWithCharactersBeyondAscii) {
    // The correct solution with a UTF-8 character literal in A (which the
    // assignment does not look at) and a comment beyond Latin-1, in a row
    // ended by a lone CR.
    const fs::path hello = kAssignments / "print_hello";
    std::ifstream in(hello / "correct" / "hello.asm", std::ios::binary);
    const std::string program(std::istreambuf_iterator<char>(in), {});
    fs::create_directories(dir / "accents");
    std::ofstream(dir / "accents" / "hello.asm", std::ios::binary)
        << "        MVI A,'\xC3\xA9' ; \xE2\x82\xAC \xC4\x8D\r" << program;
    const Graded g =
        grade({(hello / "assignment.toml").string(), (dir / "accents").string(), "--json"});
    EXPECT_EQ(g.status, gradeexit::kAllPassed) << g.err;
    EXPECT_EQ(g.json["submissions"][0]["score"], 6) << g.json.dump();
}

TEST_F(GradeCommand, EveryReportCarriesWhatTheBusDidInstead) {
    // The faulty RAM test never moves MP on: every byte of the fill goes to 0x2000.
    const fs::path ram = kAssignments / "ram_test";
    const Graded g =
        grade({(ram / "assignment.toml").string(), (ram / "faulty").string(), "--json", "--junit",
               (dir / "junit.xml").string(), "--gradescope", (dir / "results.json").string()});
    EXPECT_EQ(g.status, gradeexit::kSomeFailed) << g.err;
    // Compared as a prefix with rfind(…, 0), because the actual text goes on past the nearest
    // writes.
    const std::string never = "none: 0x2001 was never written; the nearest memory writes: 0x2000";
    // 64 writes of the fill all reach one address, each report counting them from the first one.
    const std::string count = "64 times, the first at row 8, instruction 4";

    // Cases are located by name, not by index, and ASSERT_NE stops the test if the case is absent.
    const nlohmann::json* bus = nullptr;
    for (const auto& c : g.json["submissions"][0]["cases"])
        if (c["name"] == "writes each byte to its own address") bus = &c;
    ASSERT_NE(bus, nullptr);
    const auto& mismatches = (*bus)["mismatches"];
    ASSERT_EQ(mismatches.size(), 3u);
    EXPECT_EQ(mismatches[0]["what"], "bus: memory write to 0x2001");
    EXPECT_EQ(mismatches[0]["expected"], "0xB7, at least once");
    EXPECT_EQ(mismatches[0]["actual"].get<std::string>().rfind(never, 0), 0u)
        << mismatches[0]["actual"];
    EXPECT_EQ(mismatches[1]["actual"], count);
    EXPECT_EQ(mismatches[2]["what"], "bus in order, entry 2 of 2: memory read from 0x2000");

    std::ifstream results(dir / "results.json");
    const nlohmann::json gradescope = nlohmann::json::parse(results);
    std::string output;
    for (const auto& t : gradescope["tests"])
        if (t["name"] == "writes each byte to its own address") output = t["output"];
    EXPECT_NE(output.find(never), std::string::npos) << output;
    EXPECT_NE(output.find(count), std::string::npos) << output;

    std::ifstream junitFile(dir / "junit.xml");
    const std::string junit{std::istreambuf_iterator<char>(junitFile), {}};
    EXPECT_NE(junit.find(never), std::string::npos);
    EXPECT_NE(junit.find(count), std::string::npos);
}

TEST_F(GradeCommand, UsageAndAssignmentErrors) {
    const std::string toml = (kAssignments / "print_hello" / "assignment.toml").string();
    const std::string sub = (kAssignments / "print_hello" / "correct").string();
    // In order: no arguments, an assignment with no submission, zero jobs, an unknown option, and
    // Gradescope output requested for two submissions; each must be a usage error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{},
          {toml},
          {toml, sub, "--jobs", "0"},
          {toml, sub, "--bogus"},
          {toml, sub, sub, "--gradescope", (dir / "r.json").string()}}) {
        const Graded g = grade(args);
        EXPECT_EQ(g.status, gradeexit::kUsage) << g.err;
        // Every usage message starts with the tool name, tested as a prefix.
        EXPECT_EQ(g.err.rfind("velkor-grade: ", 0), 0u) << g.err;
    }
    std::ofstream(dir / "bad.toml")
        << "title = \"T\"\n[submission]\nprogram = \"p.asm\"\nlimit = 3\n";
    const Graded bad = grade({(dir / "bad.toml").string(), sub});
    EXPECT_EQ(bad.status, gradeexit::kBadAssignment);
    EXPECT_NE(bad.err.find("bad.toml:4:1: unknown key 'limit' in [submission]"), std::string::npos)
        << bad.err;
    const Graded unwritable =
        grade({toml, sub, "--csv", (dir / "no" / "such" / "dir.csv").string()});
    EXPECT_EQ(unwritable.status, gradeexit::kCannotWrite);
}

} // namespace
} // namespace velkor
