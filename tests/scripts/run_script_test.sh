#!/usr/bin/env bash
# ./run, tried on a scratch copy whose project is a stand-in program that prints its
# arguments: a failed build shows the build's own errors, and the arguments reach the program
# with and without a display.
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

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
