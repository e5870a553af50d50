"""Prints operations of one KIND nested DEPTH levels deep as the reader
counts them (the module around top-level operations included), each in the
body of the one before (symbols each in a module of their own)."""
import sys

# Per kind: the text that opens a level, the text that closes it, and how
# many brackets a level nests.
LEVELS = {
    "contract": ("verif.contract {{", "}}", 1),
    "bmc": ("verif.bmc bound 1 num_regs 0 initial_values [] init {{}} loop {{}} circuit {{", "}}", 1),
    "lec": ("verif.lec first {{}} second {{", "}}", 1),
    "formal": ("builtin.module {{ verif.formal @f {{}} {{", "}} }}", 2),
    "module": ("builtin.module {{ hw.module @m {{", "}} }}", 2),
    "simulation": ("builtin.module {{ verif.simulation @s {{}} {{\n"
                   "^bb0(%clk{i}: !seq.clock, %init{i}: i1):",
                   "verif.yield %init{i}, %init{i} : i1, i1 }} }}", 2),
}

kind, depth = sys.argv[1], int(sys.argv[2])
opening, closing, step = LEVELS[kind]
# Without an explicit module at the top the reader adds one.
levels = range(depth // step if step == 2 else depth - 1)
lines = [opening.format(i=i) for i in levels]
lines += [closing.format(i=i) for i in reversed(levels)]
# An odd depth of two-bracket levels ends in one more, innermost module.
if depth % step:
    lines.insert(len(levels), "builtin.module {}")
print("\n".join(lines))
