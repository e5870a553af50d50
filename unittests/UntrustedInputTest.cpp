//===- UntrustedInputTest.cpp - readUntrustedFile -------------------------===//
#include "input/UntrustedInput.h"
#include "verif/VerifDialect.h"

#include "TestDiagnostics.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

using namespace mlir;

namespace {

struct UntrustedInputTest : ::testing::Test {
  UntrustedInputTest() {
    DialectRegistry registry;
    registry.insert<func::FuncDialect, orvane::verif::VerifDialect>();
    context.appendDialectRegistry(registry);
  }

  /// Reads `bytes` as the file "input" with `limits`; the diagnostics land
  /// in `capture`.
  OwningOpRef<ModuleOp> read(StringRef bytes,
                             const orvane::ReadLimits &limits = {}) {
    llvm::SourceMgr sourceMgr;
    sourceMgr.AddNewSourceBuffer(
        llvm::MemoryBuffer::getMemBufferCopy(bytes, "input"), llvm::SMLoc());
    return orvane::readUntrustedFile(sourceMgr, context, limits);
  }

  MLIRContext context;
  orvane::test::DiagnosticCapture capture{&context};
};

std::string nested(unsigned depth) {
  std::string text;
  for (unsigned i = 0; i < depth; ++i)
    text += "verif.contract {\n";
  for (unsigned i = 0; i < depth; ++i)
    text += "}\n";
  return text;
}

TEST_F(UntrustedInputTest, TextWithinTheLimitsReads) {
  orvane::ReadLimits limits;
  limits.maxNesting = 8;
  // Seven contracts in the module that the reader adds.
  OwningOpRef<ModuleOp> module = read(nested(7), limits);
  ASSERT_TRUE(module);
  EXPECT_TRUE(capture.messages.empty());
}

TEST_F(UntrustedInputTest, DeepTextGetsOneDiagnosticAtTheLimit) {
  orvane::ReadLimits limits;
  limits.maxNesting = 8;
  EXPECT_FALSE(read(nested(8), limits));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.first(), "input nests deeper than 8 levels");
}

TEST_F(UntrustedInputTest, MLIRsOwnErrorsComeThrough) {
  EXPECT_FALSE(read("verif.contract {"));
  EXPECT_FALSE(capture.messages.empty());
}

TEST_F(UntrustedInputTest, BytecodeReadsInTheChildThenHere) {
  OwningOpRef<ModuleOp> source = read(nested(3));
  ASSERT_TRUE(source);
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(*source, os)));

  OwningOpRef<ModuleOp> module = read(bytes);
  ASSERT_TRUE(module);
  EXPECT_TRUE(capture.messages.empty());

  // Too deep for smaller limits: the child measures the regions.
  orvane::ReadLimits limits;
  limits.maxNesting = 3;
  EXPECT_FALSE(read(bytes, limits));
  EXPECT_EQ(capture.last(),
            "bytecode input refused: its regions nest deeper than 3 levels");

  // A truncated file is MLIR's ordinary refusal, read again here.
  capture.messages.clear();
  EXPECT_FALSE(read(StringRef(bytes).drop_back(bytes.size() / 2)));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.first().find("bytecode input refused"), std::string::npos);
}

TEST_F(UntrustedInputTest, BytecodeBeyondTheMemoryLimitIsRefused) {
  auto file = llvm::MemoryBuffer::getFile(ORVANE_REPRODUCERS
                                          "/bc-639-bytes-12GB.mlirbc");
  ASSERT_TRUE(bool(file));
  orvane::ReadLimits limits;
  limits.memoryBaseBytes = 64 << 20;
  EXPECT_FALSE(read((*file)->getBuffer(), limits));
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_NE(capture.first().find("within the limits of 64 MiB"),
            std::string::npos)
      << capture.first();
}

} // namespace
