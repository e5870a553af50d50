#!/usr/bin/env bash
# Builds the seed corpora from the project's own tests: every file of
# test/**/*.mlir, split on `// -----` lines, one seed per part (comment lines
# dropped), and the bytecode of each part that orvane-opt reads.
#   fuzz/make-corpus.sh ORVANE_OPT OUT_DIR
# writes OUT_DIR/text/ and OUT_DIR/bytecode/, and the BTOR2 models of the
# tests (test/**/*.btor2, *.btor) as OUT_DIR/btor2/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
opt=$1
out=$2
rm -rf "$out/text" "$out/bytecode" "$out/btor2"
mkdir -p "$out/text" "$out/bytecode" "$out/btor2"

find "$root/test" "$root/fuzz/seeds" -name '*.mlir' -print0 | sort -z | while IFS= read -r -d '' file; do
  name=$(realpath --relative-to="$root" "$file" | tr '/.' '__')
  awk -v prefix="$out/text/$name" '
    /^\/\/ -----/ { close(prefix "-" part ".mlir"); part++; next }
    /^[ \t]*\/\// { next }
    { print > (prefix "-" part ".mlir") }
  ' part=0 "$file"
done

for seed in "$out"/text/*.mlir; do
  bc="$out/bytecode/$(basename "$seed" .mlir).mlirbc"
  "$opt" --emit-bytecode "$seed" -o "$bc" 2>/dev/null || rm -f "$bc"
done
find "$root/test" \( -name '*.btor2' -o -name '*.btor' \) -size -4k -print0 | sort -z |
  while IFS= read -r -d '' file; do
    cp "$file" "$out/btor2/$(realpath --relative-to="$root" "$file" | tr '/.' '__')"
  done

echo "corpus: $(ls "$out/text" | wc -l) text seeds, $(ls "$out/bytecode" | wc -l) bytecode seeds, $(ls "$out/btor2" | wc -l) BTOR2 seeds"
