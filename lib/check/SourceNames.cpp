//===- SourceNames.cpp - SSA names of the parsed source -------------------===//
#include "check/SourceNames.h"

#include "mlir/IR/Block.h"
#include "mlir/IR/Operation.h"
#include "llvm/ADT/StringExtras.h"

using namespace mlir;
using namespace orvane::check;

// The text of a definition without its sigil; numbered names are dropped,
// since the printer would renumber them anyway.
static std::string nameAt(llvm::SMRange range) {
  // An invalid range gives the empty string, which both loops of the constructor take to mean that
  // the value has no source name.
  if (!range.Start.isValid() || !range.End.isValid())
    return "";
  StringRef text(range.Start.getPointer(),
                 range.End.getPointer() - range.Start.getPointer());
  text.consume_front("%");
  // Anything from a colon on is a result count, not part of the name: "%r:2" gives "r".
  text = text.take_until([](char c) { return c == ':'; });
  if (text.empty() || llvm::all_of(text, llvm::isDigit))
    return "";
  return text.str();
}

SourceNames::SourceNames(const AsmParserState &state) {
  for (const AsmParserState::BlockDefinition &block : state.getBlockDefs())
    for (auto [arg, definition] :
         llvm::zip(block.block->getArguments(), block.arguments))
      if (std::string name = nameAt(definition.loc); !name.empty())
        names[arg] = std::move(name);
  for (const AsmParserState::OperationDefinition &op : state.getOpDefs()) {
    unsigned numResults = op.op->getNumResults();
    for (unsigned g = 0; g < op.resultGroups.size(); ++g) {
      const auto &group = op.resultGroups[g];
      // A group ends where the next one starts, the last at the result count: for "%a:2, %b" the
      // starts 0 and 2 give the ends 2 and 3.
      unsigned end = g + 1 < op.resultGroups.size()
                         ? op.resultGroups[g + 1].startIndex
                         : numResults;
      std::string name = nameAt(group.definition.loc);
      if (name.empty())
        continue;
      // A group of one keeps the bare name; in a wider one each result is numbered from the
      // group's own start, so "%a:2" names "a#0" and "a#1".
      for (unsigned i = group.startIndex; i < end && i < numResults; ++i)
        names[op.op->getResult(i)] =
            end - group.startIndex == 1
                ? name
                : name + "#" + std::to_string(i - group.startIndex);
    }
  }
}

// Looks up without inserting; a value left unnamed by the constructor gives the empty string.
std::string SourceNames::operator()(Value value) const {
  auto it = names.find(value);
  return it == names.end() ? "" : it->second;
}
