//===- CustomDirectivesTest.cpp - Shared custom assembly directives -------===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;

namespace {

/// The names of the symbolic values built for the test, in order; nullopt is
/// no name. They include every way the printer can rename a result.
const std::optional<std::string> kNames[] = {
    std::nullopt,
    "x",
    "x", // taken: printed as %x_0
    "x_0",
    "",
    "a b",
    "1x",
    "x.y#",
    "12",
    "0",
    "-1",
    "_12",
    "name",
    "unnamed",
    "%x",
    "q\"uote",
    "\xC3\xA9",
    std::string("nul\0byte", 8),
    std::string(40, 'l'), // longer than the printer's inline buffer
    std::nullopt,
};

/// Builds one formal test with a symbolic value per name of `kNames`, each
/// at a name location of its own, prints it with `flags`, parses the text
/// back and expects every name back byte for byte.
void expectNamesSurvive(const OpPrintingFlags &flags) {
  MLIRContext context;
  context.loadDialect<verif::VerifDialect>();
  OpBuilder builder(&context);
  Location loc = UnknownLoc::get(&context);
  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module->getBody());
  auto formal =
      verif::FormalOp::create(builder, loc, "t", builder.getDictionaryAttr({}));
  builder.setInsertionPointToEnd(&formal.getBody().emplaceBlock());
  for (auto [index, name] : llvm::enumerate(kNames)) {
    Location at = NameLoc::get(builder.getStringAttr("at" + Twine(index)));
    verif::SymbolicValueOp::create(builder, at, builder.getI1Type(),
                                   name ? builder.getStringAttr(*name)
                                        : StringAttr());
  }

  std::string text;
  llvm::raw_string_ostream os(text);
  module->print(os, flags);
  OwningOpRef<ModuleOp> parsed = parseSourceString<ModuleOp>(text, &context);
  ASSERT_TRUE(parsed) << text;
  auto reparsed = cast<verif::FormalOp>(parsed->getBody()->front());
  auto values = reparsed.getBody().front().getOps<verif::SymbolicValueOp>();
  ASSERT_EQ(llvm::range_size(values), std::size(kNames)) << text;
  for (auto [op, name] : llvm::zip(values, kNames)) {
    std::optional<StringRef> got = op.getName();
    EXPECT_EQ(got.has_value(), name.has_value()) << text;
    if (got && name) {
      EXPECT_EQ(got->str(), *name) << text;
    }
  }
}

TEST(CustomDirectivesTest, SurvivesDefaultPrinting) {
  expectNamesSurvive(OpPrintingFlags());
}

TEST(CustomDirectivesTest, SurvivesNameLocationPrefixes) {
  expectNamesSurvive(OpPrintingFlags().printNameLocAsPrefix());
}

TEST(CustomDirectivesTest, SurvivesLocalScopeAndDebugInfo) {
  expectNamesSurvive(OpPrintingFlags().useLocalScope().enableDebugInfo());
}

/// What the directive writes for a name that the result already spells, and
/// for one that it cannot.
TEST(CustomDirectivesTest, WritesOnlyWhatTheResultNameCannotSay) {
  MLIRContext context;
  context.loadDialect<verif::VerifDialect>();
  const char *source = "verif.formal @t {} {\n"
                       "  %0 = verif.symbolic_value : i1\n"
                       "  %x = verif.symbolic_value : i1\n"
                       "  %x_0 = verif.symbolic_value name \"x\" : i1\n"
                       "  %1 = verif.symbolic_value name \"\" : i1\n"
                       "}";
  OwningOpRef<ModuleOp> module = parseSourceString<ModuleOp>(source, &context);
  ASSERT_TRUE(module);
  std::string text;
  llvm::raw_string_ostream os(text);
  module->getBody()->front().print(os);
  EXPECT_EQ(text, source);
}

} // namespace
