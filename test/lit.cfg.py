# -*- Python -*-
import os

import lit.formats

config.name = "OrvaneVerif"
config.test_format = lit.formats.ShTest(not lit_config.isWindows)
config.suffixes = [".mlir", ".test"]
config.excludes = ["Inputs"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.orvane_obj_root, "test")

config.environment["PATH"] = os.pathsep.join(
    [config.orvane_tools_dir, config.llvm_tools_dir, config.environment.get("PATH", "")]
)
config.substitutions.append(("%orvane_src_root", config.orvane_src_root))
