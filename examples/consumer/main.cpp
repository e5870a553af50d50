//===- main.cpp - Builds verif problems through the C++ API --------------===//
//
// Builds a bounded model checking problem and a contract, verifies and prints
// them, and writes them as MLIR bytecode to the path given on the command
// line. Usage: verif-consumer OUTPUT.mlirbc
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/OwningOpRef.h"
#include "mlir/IR/Verifier.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
namespace hw = orvane::hw;
namespace seq = orvane::seq;
namespace verif = orvane::verif;

// Checks `circuit` for 10 steps. The state is a clock followed by a flag:
// `init` yields the first state, `loop` the next one, and the clock drives
// the circuit's one register.
static void buildBoundedModelCheck(ImplicitLocOpBuilder &b) {
  Type i1 = b.getI1Type();
  Type clock = seq::ClockType::get(b.getContext());
  auto bmc = verif::BoundedModelCheckingOp::create(
      b, /*bound=*/10, /*num_regs=*/1,
      b.getArrayAttr({b.getIntegerAttr(b.getI8Type(), 0)}));
  OpBuilder::InsertionGuard guard(b);

  // The stand-in seq dialect has no clock constant; a cast of a constant
  // stands in for one.
  b.createBlock(&bmc.getInit());
  Value low = hw::ConstantOp::create(b, i1, b.getBoolAttr(false));
  Value clk = UnrealizedConversionCastOp::create(b, clock, low).getResult(0);
  verif::YieldOp::create(b, ValueRange{clk, low});

  Block *loop =
      b.createBlock(&bmc.getLoop(), {}, {clock, i1}, {b.getLoc(), b.getLoc()});
  Value high = hw::ConstantOp::create(b, i1, b.getBoolAttr(true));
  verif::YieldOp::create(b, ValueRange{loop->getArgument(0), high});

  Block *circuit = b.createBlock(&bmc.getCircuit(), {}, {clock, i1},
                                 {b.getLoc(), b.getLoc()});
  Value in = circuit->getArgument(1);
  verif::AssertOp::create(b, in, Value(), b.getStringAttr("in-high"));
  verif::YieldOp::create(b, ValueRange{in});
}

// func.func @handshake(%req: i1, %ack: i1) -> (i1, i1) whose body is a
// contract over its arguments: it requires the request and ensures the
// acknowledgement whenever the request holds.
static void buildContract(OpBuilder &b, Location loc) {
  Type i1 = b.getI1Type();
  auto func = func::FuncOp::create(b, loc, "handshake",
                                   b.getFunctionType({i1, i1}, {i1, i1}));
  OpBuilder::InsertionGuard guard(b);
  Block *entry = func.addEntryBlock();
  b.setInsertionPointToStart(entry);

  auto contract = verif::ContractOp::create(b, loc, TypeRange{i1, i1},
                                            entry->getArguments());
  func::ReturnOp::create(b, loc, contract.getResults());

  b.createBlock(&contract.getBody());
  verif::RequireOp::create(b, loc, entry->getArgument(0), Value(),
                           b.getStringAttr("request"));
  ImplicitLocOpBuilder ib(loc, b);
  verif::EnsureOp::create(ib, entry->getArgument(1), entry->getArgument(0),
                          ib.getStringAttr("acknowledge"));
}

int main(int argc, char **argv) {
  if (argc != 2) {
    llvm::errs() << "usage: " << argv[0] << " OUTPUT.mlirbc\n";
    return 2;
  }

  MLIRContext context;
  context.loadDialect<func::FuncDialect, verif::VerifDialect>();
  Location loc = FileLineColLoc::get(&context, "verif-consumer", 1, 1);
  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);

  ImplicitLocOpBuilder ib =
      ImplicitLocOpBuilder::atBlockEnd(loc, module->getBody());
  buildBoundedModelCheck(ib);
  OpBuilder b = OpBuilder::atBlockEnd(module->getBody());
  buildContract(b, loc);

  if (failed(verify(*module))) {
    llvm::errs() << "the built module does not verify\n";
    return 1;
  }
  module->print(llvm::outs());
  llvm::outs() << "\n";

  std::error_code error;
  llvm::raw_fd_ostream out(argv[1], error, llvm::sys::fs::OF_None);
  if (error) {
    llvm::errs() << "cannot open " << argv[1] << ": " << error.message()
                 << "\n";
    return 1;
  }
  if (failed(writeBytecodeToFile(*module, out))) {
    llvm::errs() << "cannot write bytecode to " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
