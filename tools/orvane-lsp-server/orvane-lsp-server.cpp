//===- orvane-lsp-server.cpp - Language server for the verif dialect ------===//
//
// MLIR's language server with the dialects that orvane-opt understands, so
// that editors show diagnostics, hovers and definitions for `.mlir` files
// that use `verif`.
//
// MLIR's server reads each document inside MlirLspServerMain, with no hook
// before the parse. So the editor's messages pass through a filter on their
// way in: a document nested deeper than the tools' limit reaches the server
// empty, and the server's diagnostics for that version are replaced on the
// way out by the nesting diagnostic; a bytecode file to convert is read
// under supervision first, and a refusal becomes the server's error reply. The
// server runs on a large stack for what the limit lets through.
//
//===----------------------------------------------------------------------===//
#include "hw/HWDialect.h"
#include "input/UntrustedInput.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Tools/mlir-lsp-server/MlirLspServerMain.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/LSP/Protocol.h"
#include "llvm/Support/LSP/Transport.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace mlir;
namespace json = llvm::json;

namespace {

/// A refusal waiting for the server's diagnostics of that document version.
struct Refusal {
  int64_t version;
  json::Value diagnostic;
};

class InputFilter {
public:
  InputFilter(const DialectRegistry &registry, int clientIn, int clientOut,
              int serverIn, int serverOut, bool delimited, bool pretty)
      : context(registry, MLIRContext::Threading::DISABLED), clientIn(clientIn),
        clientOut(clientOut), serverIn(serverIn), serverOut(serverOut),
        delimited(delimited), pretty(pretty) {}

  /// Forwards the editor's messages to the server until the editor's input
  /// ends, then ends the server's.
  void forwardInput() {
    std::FILE *in = fdopen(clientIn, "r");
    llvm::lsp::JSONTransportInputOverFile input(
        in, delimited ? llvm::lsp::JSONStreamStyle::Delimited
                      : llvm::lsp::JSONStreamStyle::Standard);
    std::string text;
    while (!input.isEndOfInput() && !input.hasError()) {
      if (failed(input.readMessage(text)))
        continue;
      if (!filter(text))
        continue;
      std::string framed = delimited
                               ? text + "\n// -----\n"
                               : llvm::formatv("Content-Length: {0}\r\n\r\n{1}",
                                               text.size(), text)
                                     .str();
      if (!writeAll(serverIn, framed))
        break;
    }
    close(serverIn);
  }

  /// Forwards the server's messages to the editor until the server ends.
  void forwardOutput() {
    std::FILE *out = fdopen(serverOut, "r");
    std::string body;
    while (true) {
      size_t length = 0;
      char line[256];
      bool header = false;
      while (std::fgets(line, sizeof(line), out)) {
        llvm::StringRef field(line);
        if (field.trim().empty() && header)
          break;
        if (field.consume_front("Content-Length:")) {
          header = true;
          field.trim().getAsInteger(10, length);
        }
      }
      if (!header)
        break;
      body.resize(length);
      if (std::fread(body.data(), 1, length, out) != length)
        break;
      sendToClient(replaceDiagnostics(std::move(body)));
    }
  }

private:
  /// Checks one message from the editor, changing or answering it; returns
  /// whether to pass `text` on to the server.
  bool filter(std::string &text) {
    llvm::Expected<json::Value> value = json::parse(text);
    if (!value) {
      llvm::consumeError(value.takeError());
      return true;
    }
    // MLIR's server ends the session on a message it cannot take as a
    // request, a notification or a reply: such a message is answered here.
    if (std::optional<llvm::StringRef> why = invalidRequest(*value)) {
      rejectRequest(*value, *why);
      return false;
    }
    json::Object *message = value->getAsObject();
    json::Object *params = message ? message->getObject("params") : nullptr;
    std::optional<llvm::StringRef> method =
        message ? message->getString("method") : std::nullopt;
    if (!params || !method)
      return true;

    if (*method == "mlir/convertFromBytecode") {
      std::optional<std::string> error = checkBytecode(params);
      const json::Value *id = message->get("id");
      if (!error || !id)
        return true;
      // The server answers in order; have it fail on an empty file and
      // give its error reply the refusal's message on the way out.
      std::lock_guard<std::mutex> lock(refusalsMutex);
      refusedRequests.insert_or_assign(idKey(*id), *error);
      (*params)["uri"] = "file:///dev/null";
      text = format(std::move(*value), /*forServer=*/true);
      return true;
    }

    json::Object *document = params->getObject("textDocument");
    if (!document || (*method != "textDocument/didOpen" &&
                      *method != "textDocument/didChange"))
      return true;
    std::optional<llvm::StringRef> uri = document->getString("uri");
    std::optional<int64_t> version = document->getInteger("version");
    llvm::SmallVector<json::Value *> texts;
    if (document->get("text"))
      texts.push_back(document->get("text"));
    if (json::Array *changes = params->getArray("contentChanges"))
      for (json::Value &change : *changes)
        if (json::Object *object = change.getAsObject())
          if (object->get("text"))
            texts.push_back(object->get("text"));
    bool changed = false;
    for (json::Value *documentText : texts) {
      std::optional<llvm::StringRef> source = documentText->getAsString();
      if (!uri || !source)
        continue;
      std::optional<json::Value> diagnostic = checkText(*source);
      if (!diagnostic)
        continue;
      std::lock_guard<std::mutex> lock(refusalsMutex);
      refusals.insert_or_assign(
          *uri, Refusal{version.value_or(0), std::move(*diagnostic)});
      *documentText = "";
      changed = true;
    }
    if (changed)
      text = format(std::move(*value), /*forServer=*/true);
    return true;
  }

  /// Why `value` is not a JSON-RPC 2.0 request, notification or reply, if
  /// it is not.
  static std::optional<llvm::StringRef>
  invalidRequest(const json::Value &value) {
    const json::Object *message = value.getAsObject();
    if (!message)
      return "a message must be an object";
    if (message->getString("jsonrpc") != llvm::StringRef("2.0"))
      return "a message must have \"jsonrpc\": \"2.0\"";
    const json::Value *id = message->get("id");
    if (id && id->kind() != json::Value::String &&
        id->kind() != json::Value::Number && id->kind() != json::Value::Null)
      return "an id must be a string, a number or null";
    const json::Value *method = message->get("method");
    if (method && !method->getAsString())
      return "a method must be a string";
    if (!method && !id)
      return "a message must have a method, or the id of the request it "
             "answers";
    return std::nullopt;
  }

  /// Answers an invalid message with JSON-RPC's Invalid Request error, with
  /// its id when it has one that can be echoed.
  void rejectRequest(const json::Value &value, llvm::StringRef why) {
    json::Value id = nullptr;
    if (const json::Object *message = value.getAsObject())
      if (const json::Value *given = message->get("id"))
        if (given->kind() == json::Value::String ||
            given->kind() == json::Value::Number)
          id = *given;
    sendToClient(format(json::Object{
        {"jsonrpc", "2.0"},
        {"id", std::move(id)},
        {"error",
         json::Object{{"code", -32600},
                      {"message", ("Invalid Request: " + why).str()}}}}));
  }

  /// The nesting diagnostic of `source` as an LSP diagnostic, if it nests
  /// too deeply.
  std::optional<json::Value> checkText(llvm::StringRef source) {
    llvm::SourceMgr sourceMgr;
    sourceMgr.AddNewSourceBuffer(
        llvm::MemoryBuffer::getMemBuffer(source, "document",
                                         /*RequiresNullTerminator=*/false),
        llvm::SMLoc());
    std::optional<json::Value> result;
    ScopedDiagnosticHandler handler(&context, [&](Diagnostic &diag) {
      auto loc = llvm::dyn_cast<FileLineColLoc>(diag.getLocation());
      int64_t line = loc ? loc.getLine() - 1 : 0;
      int64_t column = loc ? loc.getColumn() - 1 : 0;
      json::Object start{{"line", line}, {"character", column}};
      json::Object end{{"line", line}, {"character", column + 1}};
      result = json::Object{{"range", json::Object{{"start", std::move(start)},
                                                   {"end", std::move(end)}}},
                            {"severity", 1},
                            {"source", "orvane"},
                            {"message", diag.str()}};
      return success();
    });
    (void)orvane::checkTextNesting(sourceMgr, sourceMgr.getMainFileID(),
                                   context);
    return result;
  }

  /// Reads the bytecode file named by the request under supervision; the
  /// refusal's message, if any. A file that is not regular (such as
  /// /dev/zero, which MLIR's server would read until it aborts) or is too
  /// large is refused unread.
  std::optional<std::string> checkBytecode(json::Object *params) {
    std::optional<llvm::StringRef> uri = params->getString("uri");
    if (!uri)
      return std::nullopt;
    llvm::Expected<llvm::lsp::URIForFile> path =
        llvm::lsp::URIForFile::fromURI(*uri);
    if (!path) {
      // The server refuses it too.
      llvm::consumeError(path.takeError());
      return std::nullopt;
    }
    // The path is absolute: never "-", the standard input that carries
    // this session.
    std::string reason;
    std::unique_ptr<llvm::MemoryBuffer> file =
        orvane::openUntrustedInput(path->file(), &reason);
    if (!file)
      return "cannot read '" + path->file().str() + "': " + reason;
    if (!isBytecode(file->getMemBufferRef()))
      return std::nullopt;
    std::optional<std::string> error;
    ScopedDiagnosticHandler handler(&context, [&](Diagnostic &diag) {
      error = diag.str();
      return success();
    });
    (void)orvane::checkBytecodeReads(file->getMemBufferRef(), context,
                                     UnknownLoc::get(&context));
    return error;
  }

  /// The server's message `body`, with its diagnostics replaced when they
  /// are those of a refused document version, and its error replaced when it
  /// answers a refused conversion.
  std::string replaceDiagnostics(std::string body) {
    {
      std::lock_guard<std::mutex> lock(refusalsMutex);
      if (refusals.empty() && refusedRequests.empty())
        return body;
    }
    llvm::Expected<json::Value> value = json::parse(body);
    if (!value) {
      llvm::consumeError(value.takeError());
      return body;
    }
    json::Object *message = value->getAsObject();
    if (!message)
      return body;
    std::lock_guard<std::mutex> lock(refusalsMutex);
    if (const json::Value *id = message->get("id")) {
      auto refused = refusedRequests.find(idKey(*id));
      if (refused == refusedRequests.end())
        return body;
      message->erase("result");
      (*message)["error"] =
          json::Object{{"code", -32803}, {"message", refused->second}};
      refusedRequests.erase(refused);
      return format(std::move(*value));
    }
    json::Object *params = message->getObject("params");
    if (!params ||
        message->getString("method") != "textDocument/publishDiagnostics")
      return body;
    std::optional<llvm::StringRef> uri = params->getString("uri");
    auto refusal = uri ? refusals.find(*uri) : refusals.end();
    if (refusal == refusals.end() ||
        params->getInteger("version") != refusal->second.version)
      return body;
    (*params)["diagnostics"] = json::Array{refusal->second.diagnostic};
    refusals.erase(refusal);
    return format(std::move(*value));
  }

  static std::string idKey(const json::Value &id) {
    return llvm::formatv("{0}", id).str();
  }

  std::string format(json::Value value, bool forServer = false) {
    return llvm::formatv(pretty && !forServer ? "{0:2}\n" : "{0}", value).str();
  }

  // The filter's replies and the server's messages come from two threads.
  void sendToClient(const std::string &body) {
    std::lock_guard<std::mutex> lock(clientMutex);
    writeAll(clientOut,
             llvm::formatv("Content-Length: {0}\r\n\r\n", body.size()).str());
    writeAll(clientOut, body);
  }

  static bool writeAll(int fd, llvm::StringRef bytes) {
    while (!bytes.empty()) {
      ssize_t written = write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        return false;
      bytes = bytes.drop_front(written);
    }
    return true;
  }

  MLIRContext context;
  int clientIn, clientOut, serverIn, serverOut;
  bool delimited, pretty;
  std::mutex refusalsMutex, clientMutex;
  llvm::StringMap<Refusal> refusals;
  llvm::StringMap<std::string> refusedRequests;
};

} // namespace

int main(int argc, char **argv) {
  DialectRegistry registry;
  registry.insert<arith::ArithDialect, func::FuncDialect,
                  orvane::verif::VerifDialect, orvane::hw::HWDialect,
                  orvane::seq::SeqDialect, orvane::ltl::LTLDialect>();

  // The options of MlirLspServerMain that change the message framing.
  bool delimited = false, pretty = false;
  for (int i = 1; i < argc; ++i) {
    llvm::StringRef arg = llvm::StringRef(argv[i]).ltrim('-');
    delimited |= arg == "lit-test" || arg == "input-style=delimited";
    pretty |= arg == "lit-test" || arg == "pretty";
  }

  // The server reads and writes its standard streams, which become pipes to
  // and from the filter; the filter talks to the editor.
  int toServer[2], fromServer[2];
  int clientIn = dup(STDIN_FILENO), clientOut = dup(STDOUT_FILENO);
  if (clientIn < 0 || clientOut < 0 || pipe(toServer) || pipe(fromServer) ||
      dup2(toServer[0], STDIN_FILENO) < 0 ||
      dup2(fromServer[1], STDOUT_FILENO) < 0) {
    std::perror("orvane-lsp-server");
    return 1;
  }
  close(toServer[0]);
  close(fromServer[1]);
  InputFilter filter(registry, clientIn, clientOut, toServer[1], fromServer[0],
                     delimited, pretty);
  std::thread input([&] { filter.forwardInput(); });
  std::thread output([&] { filter.forwardOutput(); });

  LogicalResult result = failure();
  orvane::runOnLargeStack(
      [&] { result = MlirLspServerMain(argc, argv, registry); },
      orvane::ReadLimits().stackBytes);
  // The server is done: its output ends, and the editor's further input
  // (after `exit`) is not waited for.
  llvm::outs().flush();
  close(STDOUT_FILENO);
  output.join();
  input.detach();
  return failed(result);
}
