//===- JUnit.cpp - Results as a JUnit XML report --------------------------===//
//
// Names and messages come from the user's input: everything is escaped, and
// characters XML 1.0 cannot carry at all (most control characters) and
// bytes that are not UTF-8 are written as `\xHH` so that the report stays
// well-formed.
//
//===----------------------------------------------------------------------===//
#include "report/JUnit.h"
#include "check/Check.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"

using namespace llvm;
using namespace orvane::report;

namespace {

// Writes suites of test cases as JUnit XML. junitCase reduces a checked problem to a status, a
// message and the violated statement, and writeJUnit prints the suites, passing names and messages
// through escaped so that they fit inside a quoted attribute. The totals come from count, which
// treats an unknown result as an error, in step with the elements written for the cases. A
// failure's text is put together in two places: failureSummary handles missed covers and several
// failed assertions, and writeJUnit falls back to the single violated statement.
void escaped(raw_ostream &os, StringRef text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    // The report says it is UTF-8: a byte that starts no valid sequence is
    // written as its value.
    if (c >= 0x80) {
      const auto *start = reinterpret_cast<const UTF8 *>(text.data() + i);
      unsigned length = getNumBytesForUTF8(c);
      // The length comes from the lead byte alone, so it is checked against the rest of the text
      // before the sequence is read. A text ending in the lone byte 0xE2 claims three bytes, fails
      // here and is written as \xE2.
      if (i + length <= text.size() &&
          isLegalUTF8Sequence(start, start + length)) {
        os << text.substr(i, length);
        // The loop's own increment steps over the last byte of the sequence.
        i += length - 1;
      } else {
        os << "\\x" << utohexstr(c, /*LowerCase=*/false, /*Width=*/2);
      }
      continue;
    }
    switch (c) {
    case '&':
      os << "&amp;";
      break;
    case '<':
      os << "&lt;";
      break;
    case '>':
      os << "&gt;";
      break;
    case '"':
      os << "&quot;";
      break;
    case '\'':
      os << "&apos;";
      break;
    case '\t':
    case '\n':
      // XML parsers turn a raw tab or newline in an attribute value into a space; a character
      // reference keeps it.
      os << "&#" << unsigned(c) << ";";
      break;
    default:
      if (c < 0x20 || c == 0x7f)
        os << "\\x" << utohexstr(c, /*LowerCase=*/false, /*Width=*/2);
      else
        os << char(c);
    }
  }
}

struct Counts {
  unsigned tests = 0, failures = 0, errors = 0;
  double seconds = 0;
};

Counts count(const JUnitSuite &suite) {
  Counts counts;
  for (const JUnitCase &test : suite.cases) {
    ++counts.tests;
    counts.failures += test.status == "fail";
    counts.errors += test.status == "error" || test.status == "unknown";
    counts.seconds += test.seconds;
  }
  // A negative time means the suite has none of its own, and the sum over its cases stands. Zero
  // or more replaces that sum.
  if (suite.seconds >= 0)
    counts.seconds = suite.seconds;
  return counts;
}

void attributes(raw_ostream &os, const Counts &counts) {
  os << " tests=\"" << counts.tests << "\" failures=\"" << counts.failures
     << "\" errors=\"" << counts.errors << "\" time=\""
     << format("%.3f", counts.seconds) << "\"";
}

} // namespace

// What failed when it is more than the one violated statement: a cover not
// reached, or with --keep-going every failing assertion; empty otherwise.
static std::string failureSummary(const orvane::check::Problem &problem,
                                  const orvane::check::Result &result) {
  if (result.coverMissed)
    return result.message;
  std::string text;
  unsigned failed = 0;
  for (const orvane::check::AssertionResult &assertion : result.assertions) {
    if (assertion.status != orvane::check::Status::Fail)
      continue;
    // The post-increment picks the prefix: the first failure opens with "violated: " and later
    // ones are joined by "; ", as in "violated: a at step 3; b at step 5".
    text += (failed++ ? "; " : "violated: ") + assertion.label;
    if (problem.bound)
      text += " at step " + std::to_string(assertion.step);
  }
  // With a single failure the empty result makes writeJUnit build the text from `violated` and
  // `step`.
  return failed > 1 ? text : "";
}

JUnitCase orvane::report::junitCase(const orvane::check::Problem &problem,
                                    const orvane::check::Result &result) {
  JUnitCase test;
  test.name = problem.name;
  test.status = check::stringifyStatus(result.status).str();
  test.seconds = result.seconds;
  if (result.status == check::Status::Fail) {
    test.violated = result.violated;
    // Without a bound the step stays unset, and writeJUnit then leaves out the "at step" part.
    if (problem.bound)
      test.step = result.step;
    test.message = failureSummary(problem, result);
  } else {
    test.message = result.message;
  }
  return test;
}

void orvane::report::writeJUnit(raw_ostream &os, ArrayRef<JUnitSuite> suites) {
  // The root element carries the totals as attributes, which come before its children, so all
  // suites are counted once before anything is printed.
  Counts all;
  for (const JUnitSuite &suite : suites) {
    Counts counts = count(suite);
    all.tests += counts.tests;
    all.failures += counts.failures;
    all.errors += counts.errors;
    all.seconds += counts.seconds;
  }
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites";
  attributes(os, all);
  os << ">\n";
  for (const JUnitSuite &suite : suites) {
    os << "  <testsuite name=\"";
    escaped(os, suite.name);
    os << "\"";
    attributes(os, count(suite));
    os << ">\n";
    for (const JUnitCase &test : suite.cases) {
      os << "    <testcase name=\"";
      escaped(os, test.name);
      os << "\" classname=\"";
      escaped(os, suite.name);
      os << "\" time=\"" << format("%.3f", test.seconds) << "\"";
      if (test.status == "fail") {
        std::string what = test.message;
        if (what.empty()) {
          what = "violated: " + test.violated;
          if (test.step)
            what += " at step " + std::to_string(*test.step);
        }
        os << ">\n      <failure message=\"";
        escaped(os, what);
        os << "\" type=\"fail\"/>\n    </testcase>\n";
      } else if (test.status == "error" || test.status == "unknown") {
        os << ">\n      <error message=\"";
        escaped(os, test.message);
        // The status needs no escaping here, because this branch admits only the two literal
        // words.
        os << "\" type=\"" << test.status << "\"/>\n    </testcase>\n";
      } else {
        os << "/>\n";
      }
    }
    os << "  </testsuite>\n";
  }
  os << "</testsuites>\n";
}

bool orvane::report::writeJUnitFile(StringRef path, ArrayRef<JUnitSuite> suites,
                                    std::string &error) {
  std::error_code ec;
  raw_fd_ostream os(path, ec, sys::fs::OF_Text);
  if (!ec) {
    writeJUnit(os, suites);
    os.close();
    ec = os.error();
  }
  if (ec)
    error = "cannot write the JUnit report " + path.str() + ": " + ec.message();
  return !ec;
}
