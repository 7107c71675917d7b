#!/usr/bin/env bash
# ./run, tried on a scratch copy whose project is a stand-in program that prints its
# arguments: a failed build shows the build's own errors, the arguments reach the program
# with and without a display, a build with work to do says so and shows its progress, and a
# program already built starts without a word from the build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
passed=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A copy with ./run, the install script and a stand-in project; $1 is the CMakeLists line
# that makes the program, $2 its source.
make_copy() {
    local dir=$scratch/$1
    mkdir -p "$dir/scripts" "$dir/src/app"
    cp "$repo/run" "$dir/"
    cp "$repo/scripts/install-deps" "$dir/scripts/"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(Stand LANGUAGES CXX)\n%s\n' "$2" \
        >"$dir/CMakeLists.txt"
    printf 'add_executable(oxtavel main.cpp)\n' >"$dir/src/app/CMakeLists.txt"
    printf '%s\n' "$3" >"$dir/src/app/main.cpp"
    echo "$dir"
}

printing_program='#include <cstdio>
int main(int argc, char** argv) { for (int i = 1; i < argc; ++i) std::printf("[%s]", argv[i]); std::printf("\n"); }'

check() {  # name, expected exit (0 or nonzero), pattern expected in the output, command...
    local name=$1 want=$2 pattern=$3
    shift 3
    local out status=0
    out=$("$@" 2>&1) || status=$?
    if [ "$want" = 0 ] && [ "$status" -ne 0 ]; then
        fail "$name: exit $status"$'\n'"$out"
    elif [ "$want" != 0 ] && [ "$status" -eq 0 ]; then
        fail "$name: exit 0 after a failed build"$'\n'"$out"
    elif ! grep -qF -- "$pattern" <<<"$out"; then
        fail "$name: \"$pattern\" not in the output:"$'\n'"$out"
    else
        passed=$((passed + 1))
    fi
}

dir=$(make_copy configure 'message(FATAL_ERROR "oxtavel-configure-marker")' "$printing_program")
check "configure error shown" 1 "oxtavel-configure-marker" env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run"

dir=$(make_copy compile 'add_subdirectory(src/app)' '#error oxtavel-compile-marker')
check "compile error shown" 1 "oxtavel-compile-marker" env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run"

dir=$(make_copy args 'add_subdirectory(src/app)' "$printing_program")
check "headless arguments" 0 "[--pdf][out/worksheet.pdf][--pdf][mine.pdf]" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run" --pdf mine.pdf
check "window arguments" 0 "[--version]" env DISPLAY=:0 "$dir/run" --version

# Checks on the output of one run; $1 names the run in a failure.
expect_has() {  # name, output, text expected in it
    if grep -qF -- "$3" <<<"$2"; then
        passed=$((passed + 1))
    else
        fail "$1: \"$3\" not in the output:"$'\n'"$2"
    fi
}
expect_lacks() {  # name, output, text that must not be in it
    if grep -qF -- "$3" <<<"$2"; then
        fail "$1: \"$3\" in the output:"$'\n'"$2"
    else
        passed=$((passed + 1))
    fi
}
expect_exactly() {  # name, output, the whole output expected
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        fail "$1: expected only \"$3\", got:"$'\n'"$2"
    fi
}

# The program built beside it by the runs above is up to date: ./run adds nothing of its own.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run" 2>&1) || true
expect_exactly "up to date, headless" "$out" "[--pdf][out/worksheet.pdf]"

# A stand-in of twenty parts and a main: 22 steps, enough to see progress shown at each tenth
# of the way rather than at every step.
announcement="run: building Oxtavel (the first time takes several minutes)..."
dir=$(make_copy progress 'add_subdirectory(src/app)' "$printing_program")
printf 'file(GLOB parts part*.cpp)\nadd_executable(oxtavel main.cpp ${parts})\n' \
    >"$dir/src/app/CMakeLists.txt"
for i in $(seq 1 20); do
    printf 'int part%d() { return %d; }\n' "$i" "$i" >"$dir/src/app/part$i.cpp"
done

out=$(env DISPLAY=:0 "$dir/run" --version 2>&1) || true
expect_has "first build" "$out" "$announcement"
expect_has "first build" "$out" "run: Oxtavel is built ("
expect_has "first build" "$out" "[--version]"
# Not a terminal: whole lines, one at each tenth; the last says every step is done.
progress=$(grep -E '^run: \[[0-9]+/[0-9]+\] ' <<<"$out" || true)
lines=$(grep -c . <<<"$progress" || true)
if [ "$lines" -lt 2 ] || [ "$lines" -gt 10 ]; then
    fail "first build: $lines progress lines for 22 steps, wanted one at each tenth:"$'\n'"$out"
else
    passed=$((passed + 1))
fi
last=$(tail -n 1 <<<"$progress" | sed -n 's|^run: \[\([0-9]*\)/\([0-9]*\)\] .*|\1 \2|p')
read -r finished total <<<"${last:-0 x}"
if [ "$finished" != "$total" ]; then
    fail "first build: the last progress line is not the last step:"$'\n'"$out"
else
    passed=$((passed + 1))
fi

out=$(env DISPLAY=:0 "$dir/run" --version 2>&1) || true
expect_exactly "up to date, window" "$out" "[--version]"

# On a terminal (script gives the run one): a single line rewritten in place, then cleared.
command -v script >/dev/null || fail "script (util-linux) is missing: the terminal is not tried"
touch "$dir/src/app/part3.cpp"
out=$(env DISPLAY=:0 script -qec "$dir/run --version" /dev/null </dev/null 2>&1 | tr -d '\r') || true
expect_has "changed part, terminal" "$out" "$announcement"
expect_has "changed part, terminal" "$out" $'\e[K[1/'
expect_has "changed part, terminal" "$out" $'\e[K[2/2] Linking'
expect_has "changed part, terminal" "$out" $'\e[Krun: Oxtavel is built ('
expect_lacks "changed part, terminal" "$out" "run: ["
out=$(env DISPLAY=:0 script -qec "$dir/run --version" /dev/null </dev/null 2>&1 | tr -d '\r') || true
expect_exactly "up to date, terminal" "$out" "[--version]"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
