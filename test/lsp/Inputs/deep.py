"""Prints a language-server session that opens a document nested DEPTH
regions deep with an unknown operation at the bottom, then asks a hover."""
import json
import sys

depth = int(sys.argv[1])
text = "verif.contract {\n" * depth + "verif.unknown\n" + "}\n" * depth
messages = [
    {"jsonrpc": "2.0", "id": 0, "method": "initialize",
     "params": {"processId": 1, "rootPath": "verif", "capabilities": {},
                "trace": "off"}},
    {"jsonrpc": "2.0", "method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": "test:///deep.mlir",
                                 "languageId": "mlir", "version": 1,
                                 "text": text}}},
    {"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
     "params": {"textDocument": {"uri": "test:///deep.mlir"},
                "position": {"line": 0, "character": 2}}},
    {"jsonrpc": "2.0", "id": 3, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"},
]
print("\n// -----\n".join(json.dumps(m) for m in messages))
