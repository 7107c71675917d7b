#!/usr/bin/env bash
# cpack -G DEB from the build: one package named after the version and the architecture, whose
# dependencies are run-time packages that cover every library the program links, and in which
# lintian finds no error; unpacked into a scratch root, its files are valid and its program writes
# a sheet. Nothing is installed on this machine.
#   package_test.sh BUILD APP_ID VERSION
set -euo pipefail
build=$1
app_id=$2
version=$3
source "$(dirname "$0")/install_support.sh"

out=$(cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/packages" 2>&1) ||
    give_up "cpack:"$'\n'"$out"
deb=$scratch/packages/oxtavel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || give_up "no $(basename "$deb") among: $(ls "$scratch/packages")"
pass

# The package's fields.
depends=$(dpkg-deb -f "$deb" Depends)
[ "$(dpkg-deb -f "$deb" Package)" = oxtavel ] && pass || fail "the package is not named oxtavel"
[ "$(dpkg-deb -f "$deb" Section)" = education ] && pass || fail "the section is not education"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] && pass ||
    fail "the description has no long text:"$'\n'"$(dpkg-deb -f "$deb" Description)"
mapfile -t packages < <(tr ',' '\n' <<<"$depends" | sed -E 's/^ *([^ (]+).*/\1/')
dev=$(printf '%s\n' "${packages[@]}" | grep -E -- '-dev$' || true)
[ -z "$dev" ] && pass || fail "development packages among the dependencies: $dev"
for wanted in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins fonts-ipafont-gothic \
    qt6-translations-l10n; do
    printf '%s\n' "${packages[@]}" | grep -qx "$wanted" && pass ||
        fail "$wanted is not among the dependencies: $depends"
done

# lintian, Debian's own check of a package, finds no error in it (warnings may stay).
if command -v lintian >/dev/null; then
    report=$(lintian "$deb" 2>&1) || true
    errors=$(grep -E '^E: ' <<<"$report" || true)
    [ -z "$errors" ] && pass || fail "lintian reports errors:"$'\n'"$errors"
else
    echo "SKIP: lintian is not installed (scripts/install-deps installs it); the package is not checked by it"
fi

root=$scratch/root
out=$(dpkg-deb -x "$deb" "$root" 2>&1) || give_up "dpkg-deb -x:"$'\n'"$out"
pass
program=$root/usr/bin/oxtavel

# Every library the program and its modules (PDF files, QR codes, handwriting) link belongs to a
# package it depends on.
modules=()
for name in oxtavel_pdf.so oxtavel_qr.so oxtavel_reading.so; do
    module=$(find "$root/usr/lib" -name "$name" | head -n1)
    [ -n "$module" ] && pass || fail "the package holds no module $name"
    [ -n "$module" ] && modules+=("$module")
done
for object in "$program" "${modules[@]}"; do
mapfile -t needed < <(objdump -p "$object" | awk '$1 == "NEEDED" { print $2 }')
[ ${#needed[@]} -gt 0 ] && pass || fail "objdump finds no library $object links"
for library in "${needed[@]}"; do
    path=$(ldd "$object" | awk -v lib="$library" '$1 == lib { print $3 }')
    owner=""
    # The dynamic loader is libc6's, wherever the merged /usr puts it.
    case $library in ld-linux*) owner=libc6 ;; esac
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
        [ -n "$owner" ] && break
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | sed -E 's/[:,].*//') && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        fail "no package holds $library ($path)"
    elif printf '%s\n' "${packages[@]}" | grep -qx "$owner"; then
        pass
    else
        fail "$library comes from $owner, which is not among the dependencies: $depends"
    fi
done
done

check_installed_files "$root/usr"
check_program_runs "$program"
finish
