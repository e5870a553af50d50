"""Reads a waveform back as a viewer does: `TIME SCOPE.NAME VALUE` for each
change, scopes joined by dots; fails on a malformed file."""
import sys

def main(path):
    tokens = open(path).read().split()
    scopes, names, time, i = [], {}, None, 0
    while i < len(tokens):
        t = tokens[i]
        if t == "$scope":
            scopes.append(tokens[i + 2])
            assert tokens[i + 3] == "$end"
            i += 4
        elif t == "$upscope":
            scopes.pop()
            i += 2
        elif t == "$var":
            width, ident, ref = int(tokens[i + 2]), tokens[i + 3], tokens[i + 4]
            assert tokens[i + 5] == "$end", tokens[i:i + 6]
            names[ident] = (".".join(scopes + [ref]), width)
            i += 6
        elif t in ("$version", "$timescale", "$date", "$comment"):
            i = tokens.index("$end", i) + 1
        elif t in ("$enddefinitions",):
            assert not scopes
            i += 2
        elif t in ("$dumpvars", "$end"):
            i += 1
        elif t.startswith("#"):
            new = int(t[1:])
            assert time is None or new > time, "times go forward"
            time = new
            i += 1
        elif t.startswith("b"):
            name, width = names[tokens[i + 1]]
            assert len(t) - 1 <= width
            print(time, name, int(t[1:], 2))
            i += 2
        else:
            name, width = names[t[1:]]
            assert width == 1 and t[0] in "01"
            print(time, name, t[0])
            i += 1
    print("end", time)

main(sys.argv[1])
