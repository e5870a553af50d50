//===- RegistrationTest.cpp - Registered operations and reset flags -------===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "gtest/gtest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// The operation names in the order the dialect registers its classes.
template <typename... Ops> std::vector<StringRef> registrationOrder() {
  // Pack expansion inside braces keeps the order of the template arguments, so the vector mirrors
  // the registration list.
  return {Ops::getOperationName()...};
}

// One expected operation, with its attribute names in the order in which they must be registered.
struct Registered {
  StringRef name;
  std::vector<StringRef> attributes;
};

// The rows are sorted by operation name and compared position by position. A new operation needs a
// row at its sorted place, with an empty list if it has no attributes.
const Registered kTable[] = {
    {"verif.assert", {"label"}},
    {"verif.assume", {"label"}},
    {"verif.bmc", {"bound", "initial_values", "num_regs"}},
    {"verif.clocked_assert", {"edge", "label"}},
    {"verif.clocked_assume", {"edge", "label"}},
    {"verif.clocked_cover", {"edge", "label"}},
    {"verif.contract", {}},
    {"verif.cover", {"label"}},
    {"verif.ensure", {"label"}},
    {"verif.formal", {"parameters", "sym_name"}},
    {"verif.format_verilog_string", {"formatString"}},
    {"verif.has_been_reset", {"async"}},
    {"verif.lec", {}},
    {"verif.print", {}},
    {"verif.refines", {}},
    {"verif.require", {"label"}},
    {"verif.simulation", {"parameters", "sym_name"}},
    {"verif.symbolic_value", {"name"}},
    {"verif.yield", {}},
};

TEST(RegistrationTest, OperationsAndAttributeNamesInOrder) {
  MLIRContext context;
  context.getOrLoadDialect<VerifDialect>();

  // With `GET_OP_LIST` defined, the include expands to the comma-separated operation classes,
  // which become the template arguments here.
  std::vector<StringRef> order = registrationOrder<
#define GET_OP_LIST
#include "verif/VerifOps.cpp.inc"
      >();
  // The sizes have to match before the loop, because `zip_equal` requires ranges of equal length.
  ASSERT_EQ(order.size(), std::size(kTable));
  for (auto [name, expected] : llvm::zip_equal(order, kTable))
    EXPECT_EQ(name.str(), expected.name.str());

  // Counted over all registered operations: MLIR 22's
  // getRegisteredOperationsByDialect returns nothing for "verif" once "ltl"
  // registers its temporal operations (its binary search depends on how
  // many operations the other dialects register).
  EXPECT_EQ(llvm::count_if(context.getRegisteredOperations(),
                           [](RegisteredOperationName op) {
                             // Together with the per-row lookup below, this count rules out a
                             // registered operation that the table does not list.
                             return op.getDialectNamespace() == "verif";
                           }),
            std::ptrdiff_t(std::size(kTable)));
  for (const Registered &expected : kTable) {
    SCOPED_TRACE(expected.name.str());
    std::optional<RegisteredOperationName> op =
        RegisteredOperationName::lookup(expected.name, &context);
    // Stops the test here, since the lines below dereference `op`.
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getDialect().getNamespace(), "verif");
    std::vector<std::string> attributes, expectedAttributes;
    for (StringAttr attr : op->getAttributeNames())
      attributes.push_back(attr.str());
    for (StringRef attr : expected.attributes)
      expectedAttributes.push_back(attr.str());
    // Comparing whole vectors checks order as well as content: `num_regs` ahead of `bound` would
    // fail.
    EXPECT_EQ(attributes, expectedAttributes);
  }
}

} // namespace
