"""Prints a language-server session that opens a document nested DEPTH
regions deep, asks a hover on it, asks to convert the bytecode file
BYTECODE, and shuts down."""
import json
import sys

depth, bytecode = int(sys.argv[1]), sys.argv[2]
text = "verif.contract {\n" * depth + "}\n" * depth
uri = "test:///deep.mlir"
messages = [
    {"id": 0, "method": "initialize",
     "params": {"processId": 1, "rootPath": "verif", "capabilities": {},
                "trace": "off"}},
    {"method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": uri, "languageId": "mlir",
                                 "version": 1, "text": text}}},
    {"id": 2, "method": "textDocument/hover",
     "params": {"textDocument": {"uri": uri},
                "position": {"line": 0, "character": 2}}},
    {"id": 3, "method": "mlir/convertFromBytecode",
     "params": {"uri": "file://" + bytecode}},
    {"id": 4, "method": "shutdown"},
    {"method": "exit"},
]
print("\n// -----\n".join(json.dumps({"jsonrpc": "2.0", **m})
                          for m in messages))
