#!/usr/bin/env bash
# scripts/make-pictures with a program already built, into a scratch folder: the first sheet of
# a set and its key, as two different landscape pictures of an A4 page at 96 pixels per inch.
#   make_pictures_test.sh PROGRAM
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
passed=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

before=$(cd "$repo" && git status --porcelain -- doc/pictures 2>/dev/null || true)
if out=$(OXTAVEL_PROGRAM=$program XDG_RUNTIME_DIR=$scratch "$repo/scripts/make-pictures" \
    "$scratch/pictures" 2>&1); then
    passed=$((passed + 1))
else
    fail "make-pictures:"$'\n'"$out"
fi
# A4 landscape, 297 x 210 mm, at 96 pixels per inch.
for picture in sheet key; do
    file=$scratch/pictures/$picture.png
    if [ ! -f "$file" ]; then
        fail "no $picture.png"
    elif [ "$(png_size "$file")" != 1123x794 ]; then
        fail "$picture.png is $(png_size "$file"), not 1123x794"
    else
        passed=$((passed + 1))
    fi
done
if cmp -s "$scratch/pictures/sheet.png" "$scratch/pictures/key.png"; then
    fail "the sheet and its key are the same picture"
else
    passed=$((passed + 1))
fi
# Pictures made elsewhere leave the repository's own alone.
after=$(cd "$repo" && git status --porcelain -- doc/pictures 2>/dev/null || true)
[ "$before" = "$after" ] && passed=$((passed + 1)) || fail "doc/pictures changed"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
