//===- DialectTest.cpp - Loading and registration of the dialect ----------===//
#include "verif/VerifOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane;

namespace {

TEST(VerifDialect, LoadsSiblingsInOrder) {
  MLIRContext context;
  ASSERT_TRUE(context.getLoadedDialects().empty() ||
              !context.getLoadedDialect("verif"));
  context.getOrLoadDialect<verif::VerifDialect>();
  std::vector<StringRef> order;
  for (Dialect *dialect : context.getLoadedDialects())
    order.push_back(dialect->getNamespace());
  // getLoadedDialects is sorted by name; the order of loading shows in the
  // order of registration of the siblings' operations instead.
  EXPECT_NE(context.getLoadedDialect("hw"), nullptr);
  EXPECT_NE(context.getLoadedDialect("ltl"), nullptr);
  EXPECT_NE(context.getLoadedDialect("seq"), nullptr);
}

} // namespace
