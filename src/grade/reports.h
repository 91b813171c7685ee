#pragma once

#include "grade/assignment.h"
#include "grade/grader.h"

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velkor {

/// A case result as JSON (name, points, max_points, hidden, passed, outcome,
/// steps, mismatches [{what, expected, actual}], note, and run: the run's
/// report as velkor-run --json writes it) and back; the grading
/// child processes hand results to their parent in this form.
nlohmann::ordered_json caseResultJson(const CaseResult& result);
/// Reads what caseResultJson wrote; a damaged line gives a failed "crashed" case.
CaseResult caseResultFromJson(const std::string& line);

/// Why a case failed, one line per mismatch ("display: expected [...], got
/// [...]"), or the note when it did not run; empty for a passed case.
std::string failureText(const CaseResult& result);
/// The program row (from 0) a failed case names: the place of a bus access
/// ("row 3, instruction 3"), else the row its run's first board or runtime
/// error happened on; -1 when it names none.
int failureRow(const CaseResult& result);

/// The human summary: per submission its score and each failed case with
/// expected against actual.
void writeSummary(std::ostream& out, const Assignment& assignment,
                  const std::vector<SubmissionResult>& results);
/// Everything as one JSON object: assignment, max_score, submissions with
/// their score and cases.
nlohmann::ordered_json resultsJson(const Assignment& assignment,
                                   const std::vector<SubmissionResult>& results);
/// JUnit XML: one testsuite per submission, one testcase per case.
std::string junitXml(const Assignment& assignment, const std::vector<SubmissionResult>& results);
/// The results.json of a course autograder for one submission: score,
/// max_score, output and tests (name, score, max_score, output, visibility;
/// hidden cases are "hidden", the others "visible").
nlohmann::ordered_json gradescopeJson(const Assignment& assignment, const SubmissionResult& result);
/// A table for a spreadsheet: one row per submission, one column per case
/// (its points earned), then the total.
std::string csvTable(const Assignment& assignment, const std::vector<SubmissionResult>& results);

/// Points as written in every report: an integer without decimals, else
/// up to three decimals.
std::string formatPoints(double points);

} // namespace velkor
