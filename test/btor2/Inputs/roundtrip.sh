# Imports each model, exports the design, imports that again and compares
# the two designs' text: `sh roundtrip.sh WORK MODEL...`.
set -e
work=$1
shift
mkdir -p "$work"
for model in "$@"; do
  base="$work/$(basename "$model")"
  orvane-translate --import-btor2 "$model" --name m -o "$base.1.mlir"
  orvane-translate --export-btor2 "$base.1.mlir" -o "$base.btor2"
  orvane-translate --import-btor2 "$base.btor2" --name m -o "$base.2.mlir"
  if cmp -s "$base.1.mlir" "$base.2.mlir"; then
    echo "same: $(basename "$model")"
  else
    echo "differs: $model"
    diff "$base.1.mlir" "$base.2.mlir" | head -20
  fi
done
