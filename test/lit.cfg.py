# -*- Python -*-
import os
import shutil

import lit.formats
from lit.llvm import llvm_config

config.name = "OrvaneVerif"
config.test_format = lit.formats.ShTest(not llvm_config.use_lit_shell)
# Every test under test/<component>/ with one of these suffixes runs.
config.suffixes = [".mlir", ".test"]
config.excludes = ["Inputs"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.orvane_obj_root, "test")

llvm_config.use_default_substitutions()
llvm_config.with_environment("PATH", config.llvm_tools_dir, append_path=True)
# Scripts that tests run call the tools by name.
llvm_config.with_environment("PATH", config.orvane_tools_dir, append_path=True)
config.substitutions.append(("%orvane_src_root", config.orvane_src_root))

# The project's tools that the tests run, one a line; each is taken from the
# build tree's bin/ and must be there.
tools = [
    "orvane-opt",
    "orvane-lsp-server",
    "orvane-translate",
    "orvane-check",
    "orvane-aig-check",
]
llvm_config.add_tool_substitutions(tools, [config.orvane_tools_dir])

# Verilator compiles its runtime afresh for every harness it builds, the
# same sources with the same flags each time: through ccache, with a cache
# in the build tree, the tests' harnesses compile it once between them.
if shutil.which("ccache"):
    config.environment["OBJCACHE"] = "ccache"
    config.environment["CCACHE_DIR"] = os.path.join(
        config.orvane_obj_root, "test", "ccache")
