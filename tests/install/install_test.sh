#!/usr/bin/env bash
# cmake --install into a scratch prefix: the files a desktop needs are there and valid, and the
# installed program writes a sheet.
#   install_test.sh BUILD APP_ID
set -euo pipefail
build=$1
app_id=$2
source "$(dirname "$0")/install_support.sh"

prefix=$scratch/prefix
if out=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
    pass
    check_installed_files "$prefix"
    check_program_runs "$prefix/bin/oxtavel"
else
    fail "cmake --install:"$'\n'"$out"
fi
finish
