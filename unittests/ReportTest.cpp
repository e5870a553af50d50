//===- ReportTest.cpp - Writers of results through their API --------------===//
#include "report/JSONReport.h"
#include "report/TextReport.h"
#include "report/VCD.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <gtest/gtest.h>

using namespace orvane::check;
using namespace orvane::report;
using llvm::APInt;

namespace {

/// Two steps of a clock, a word, and an instance's bit.
Trace smallTrace() {
  Trace trace;
  // The order of the signals fixes the order in each row of values: values[k][i] is signal i at
  // step k, and its APInt must have the width given here.
  trace.signals = {{"clk", 1, SignalKind::Clock},
                   {"count", 8, SignalKind::Register},
                   {"u1.q", 1, SignalKind::Register}};
  trace.values = {{APInt(1, 1), APInt(8, 0), APInt(1, 0)},
                  {APInt(1, 1), APInt(8, 42), APInt(1, 1)}};
  return trace;
}

// The problem's name, top, becomes the outermost scope of the waveform.
std::string vcd(const Trace &trace, const VCDOptions &options) {
  std::string text;
  llvm::raw_string_ostream os(text);
  writeVCD(os, "top", trace, options);
  return text;
}

TEST(ReportTest, WaveformNestsInstancesAndTogglesTheDesignClock) {
  std::string toggled = vcd(smallTrace(), {/*toggleClocks=*/true, ""});
  // `u1.q` is `q` in scope `u1`, inside the problem's scope.
  EXPECT_NE(toggled.find("$scope module top $end\n$var wire 1 ! clk $end\n"
                         "$var wire 8 \" count $end\n$scope module u1 $end\n"
                         "$var wire 1 # q $end\n$upscope $end\n$upscope $end"),
            std::string::npos)
      << toggled;
  // Step k at 2k at the active level, the other level at 2k+1; the last
  // step lasts until 4.
  for (const char *change : {"#0\n$dumpvars\n1!\n", "#1\n0!\n", "#2\n1!\n",
                             "b101010 \"\n", "#3\n0!\n#4\n"})
    EXPECT_NE(toggled.find(change), std::string::npos) << change << toggled;
  // Without toggling a clock holds its level.
  std::string held = vcd(smallTrace(), {});
  // The clock is the first signal and gets the identifier "!", so the text "0!" would be a falling
  // clock.
  EXPECT_EQ(held.find("0!"), std::string::npos) << held;
  // Step 1 begins at time 2 and lists just what changed: count goes to 42, which is 101010 in
  // binary, and q goes to 1. The clock stays at 1 and is not repeated.
  EXPECT_NE(held.find("#2\nb101010 \"\n1#\n#4\n"), std::string::npos) << held;
}

// Puts three waveforms into one directory and clears those of one input. The file names say
// nothing about the input, so the choice has to come from what is in the files.
TEST(ReportTest, ClearingKeepsWhatAnotherInputOrNoRunWrote) {
  llvm::SmallString<128> dir;
  ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("report-test", dir));
  auto path = [&](llvm::StringRef name) {
    llvm::SmallString<128> file(dir);
    llvm::sys::path::append(file, name);
    return std::string(file);
  };
  std::string error;
  // The inputs differ only in a character the header escapes.
  ASSERT_TRUE(writeVCDFile(path("mine.vcd"), "p", smallTrace(),
                           {false, "/a b.sv"}, error));
  ASSERT_TRUE(writeVCDFile(path("other.vcd"), "p", smallTrace(),
                           {false, "/a_b.sv"}, error));
  {
    std::error_code ec;
    llvm::raw_fd_ostream os(path("user.vcd"), ec);
    // This file names the checker but no input, so clearing must leave it in place.
    os << "$version orvane-check $end\n";
  }
  // An empty string means that clearing met no error.
  EXPECT_EQ(clearOldWaveforms(dir, "/a b.sv"), "");
  EXPECT_FALSE(llvm::sys::fs::exists(path("mine.vcd")));
  EXPECT_TRUE(llvm::sys::fs::exists(path("other.vcd")));
  EXPECT_TRUE(llvm::sys::fs::exists(path("user.vcd")));
  llvm::sys::fs::remove_directories(dir);
}

TEST(ReportTest, TextShowsWordsInHexAndTheTally) {
  std::string text;
  llvm::raw_string_ostream os(text);
  printTrace(os, smallTrace());
  // Steps count from 0, so this is the second row of the trace. The 8-bit 42 is written as 0x2a,
  // while signals of one bit are plain digits.
  EXPECT_NE(text.find("step 1:  registers count=0x2a u1.q=1  clocks clk=1\n"),
            std::string::npos)
      << text;
  Tally tally;
  // Proved counts as passed too: Proved and Pass make 2 passed, of which 1 is proved.
  for (Status status :
       {Status::Proved, Status::Pass, Status::Fail, Status::Unknown})
    tally.add(status);
  // The stream goes on writing into the same string, so the trace has to be cleared before the
  // tally is compared whole.
  text.clear();
  printTally(os, tally);
  EXPECT_EQ(text, "2 passed (1 proved), 1 failed, 1 unknown\n");
}

TEST(ReportTest, ErrorDocumentHasNoProblemsAndNullWhereUnknown) {
  std::string text;
  llvm::raw_string_ostream os(text);
  // Without an error the document has no error key at all, only the empty problem list.
  writeJSONReport(os, {}, nullptr);
  EXPECT_EQ(text, "{\n  \"problems\": []\n}\n");
  text.clear();
  // The empty file name and the missing line stand for an error with no place in a source.
  ReportError error{"cannot read", "", std::nullopt};
  writeJSONReport(os, {}, &error);
  llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(text);
  ASSERT_TRUE(bool(parsed)) << llvm::toString(parsed.takeError());
  const llvm::json::Object *fault = parsed->getAsObject()->getObject("error");
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->getString("message"), "cannot read");
  // The key must be present with the value null: get returns a null pointer for a key that is
  // absent, and the call would then have no object.
  EXPECT_TRUE(fault->get("file")->getAsNull());
  EXPECT_TRUE(fault->get("line")->getAsNull());
  EXPECT_EQ(parsed->getAsObject()->getArray("problems")->size(), 0u);
}

} // namespace
