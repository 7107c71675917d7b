# Shared by the installation tests (sourced): a scratch folder removed at the end, counted
# checks, and the checks that the installed files and the installed program pass.
#   build    the build folder to install from
#   app_id   the program's application id

scratch=$(mktemp -d)
# Qt keeps its run-time files there: in the scratch folder, they go with it.
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
failures=0
passed=0

# cmake --install and cpack leave a list of the installed files in the build folder; a list
# that was there before is put back, and one that was not is removed.
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then cp -p "$manifest" "$scratch/manifest.before"; fi
restore_manifest() {
    if [ -e "$scratch/manifest.before" ]; then
        cp -p "$scratch/manifest.before" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$scratch"
}
trap restore_manifest EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    passed=$((passed + 1))
}

finish() {
    echo "$passed passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# A failure after which nothing more can be checked.
give_up() {
    fail "$@"
    echo "$passed passed, $failures failed"
    exit 1
}

# expect_ok NAME COMMAND...: the command succeeds; its output is shown when it does not.
expect_ok() {
    local name=$1 out
    shift
    if out=$("$@" 2>&1); then
        pass
    else
        fail "$name:"$'\n'"$out"
    fi
}

# Width and height of a PNG file, from its header.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

# The flags (bit 3: a file name follows) and the time of a gzip file's header, as numbers.
gzip_name_and_time() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j3 -N5 "$1")
    echo "$((bytes[0] & 8)) $((bytes[1] | (bytes[2] << 8) | (bytes[3] << 16) | (bytes[4] << 24)))"
}

# check_installed_files ROOT: the files under ROOT (a prefix such as /usr) are exactly the
# program, its desktop entry, metainfo, icons, manual page, changelog, licence and example
# settings, and each is well formed.
check_installed_files() {
    local root=$1
    local expected actual
    expected=$(printf '%s\n' \
        bin/oxtavel \
        lib/oxtavel/oxtavel_pdf.so \
        lib/oxtavel/oxtavel_qr.so \
        lib/oxtavel/oxtavel_reading.so \
        "share/applications/$app_id.desktop" \
        share/doc/oxtavel/changelog.gz \
        share/doc/oxtavel/copyright \
        share/doc/oxtavel/examples/grade2-whole-centimetres.oxtavel \
        share/doc/oxtavel/examples/grade3-millimetres-moving-start.oxtavel \
        "share/icons/hicolor/256x256/apps/$app_id.png" \
        "share/icons/hicolor/48x48/apps/$app_id.png" \
        "share/icons/hicolor/scalable/apps/$app_id.svg" \
        share/man/man1/oxtavel.1.gz \
        "share/mime/packages/$app_id.xml" \
        "share/metainfo/$app_id.metainfo.xml" | sort)
    actual=$(cd "$root" && find . -type f -printf '%P\n' | sort)
    if [ "$actual" = "$expected" ]; then pass; else
        fail "installed files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
    fi
    [ -x "$root/bin/oxtavel" ] && pass || fail "bin/oxtavel is not executable"

    local desktop=$root/share/applications/$app_id.desktop
    local metainfo=$root/share/metainfo/$app_id.metainfo.xml
    expect_ok "desktop-file-validate" desktop-file-validate "$desktop"
    expect_ok "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
    # One id everywhere: the entry's icon, the metainfo's id and the entry it launches.
    grep -qx "Icon=$app_id" "$desktop" && pass || fail "the desktop entry's icon is not $app_id"
    # It opens a settings file given to it, whose type the installed MIME package defines.
    grep -qx "Exec=oxtavel %f" "$desktop" && pass || fail "the desktop entry does not run oxtavel %f"
    local mime
    mime=$(sed -nE 's/^MimeType=(.*);$/\1/p' "$desktop")
    grep -q "<mime-type type=\"$mime\">" "$root/share/mime/packages/$app_id.xml" && pass ||
        fail "the desktop entry's MimeType \"$mime\" is not in the installed MIME package"
    grep -q '<glob pattern="\*.oxtavel"/>' "$root/share/mime/packages/$app_id.xml" && pass ||
        fail "the MIME package does not claim *.oxtavel"
    grep -q "<id>$app_id</id>" "$metainfo" && pass || fail "the metainfo's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" && pass ||
        fail "the metainfo does not launch $app_id.desktop"

    local size
    for size in 48 256; do
        local png=$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        [ "$(png_size "$png")" = "${size}x${size}" ] && pass ||
            fail "the ${size}x${size} icon is $(png_size "$png")"
    done

    # The manual page and the changelog are compressed as Debian wants: gzip, without a name or a
    # time in the header, so that every build gives the same bytes.
    local file
    for file in "$root/share/man/man1/oxtavel.1.gz" "$root/share/doc/oxtavel/changelog.gz"; do
        expect_ok "gzip -t ${file#"$root"/}" gzip -t "$file"
        [ "$(gzip_name_and_time "$file")" = "0 0" ] && pass ||
            fail "${file#"$root"/} keeps a name or a time (flags, time: $(gzip_name_and_time "$file"))"
    done
    # A Debian changelog whose newest entry is the version the program says it is.
    local version first
    version=$(QT_QPA_PLATFORM=offscreen "$root/bin/oxtavel" --version 2>/dev/null |
        grep -oE '[0-9]+(\.[0-9]+)+' | head -n1)
    first=$(gzip -dc "$root/share/doc/oxtavel/changelog.gz" | head -n1)
    [ -n "$version" ] && [[ "$first" == "oxtavel ($version) "* ]] && pass ||
        fail "the changelog begins \"$first\", not with version \"$version\""

    # The manual page renders without a warning and describes every option --help lists.
    local man text warnings
    man=$(gzip -dc "$root/share/man/man1/oxtavel.1.gz")
    warnings=$(groff -k -man -Tutf8 -ww -z <<<"$man" 2>&1)
    [ -z "$warnings" ] && pass || fail "the manual page has warnings:"$'\n'"$warnings"
    text=$(groff -k -man -Tutf8 -P-cbou <<<"$man" 2>/dev/null)
    local options option
    options=$(QT_QPA_PLATFORM=offscreen "$root/bin/oxtavel" --help 2>/dev/null | grep -oE '^ +(-[a-z], )?--[a-z-]+' |
        sed -E 's/.*(--[a-z-]+)$/\1/')
    [ -n "$options" ] && pass || fail "oxtavel --help lists no option"
    for option in $options; do
        grep -qE -- "^ +(-[a-z], )?$option( |,|$)" <<<"$text" && pass ||
            fail "the manual page does not describe $option"
    done
}

# check_program_runs PROGRAM: the program writes one landscape sheet as a one-page PDF file,
# from a folder of its own and without a display.
check_program_runs() {
    local program=$1 pdf=$scratch/sheet.pdf out status=0
    mkdir -p "$scratch/elsewhere"
    out=$(cd "$scratch/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$program" --pdf "$pdf" 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$program --pdf: exit $status"$'\n'"$out"
        return
    fi
    pass
    local info
    info=$(pdfinfo "$pdf" 2>&1) || { fail "pdfinfo: $info"; return; }
    grep -qE '^Pages: +1$' <<<"$info" && pass || fail "not one page:"$'\n'"$info"
    local width height
    read -r width height < <(sed -nE 's/^Page size: +([0-9.]+) x ([0-9.]+) pts.*/\1 \2/p' <<<"$info") || true
    awk -v w="$width" -v h="$height" 'BEGIN { exit !(w > h) }' && pass ||
        fail "the page is not landscape: $width x $height pts"
    # The installed program finds its PDF module: the sheet is read as a page without marks.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --scan "$pdf" 2>&1) || true
    grep -qE '^.*sheet\.pdf 1: unreadable: ' <<<"$out" && ! grep -q '部品' <<<"$out" && pass ||
        fail "$program --scan does not read a PDF:"$'\n'"$out"
    # ... and its QR module: a class set with marks is written and read back page by page.
    local set=$scratch/set.pdf
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$program" --pdf "$set" --sheets 2 --scan-marks yes 2>&1) ||
        { fail "$program --pdf --sheets 2 --scan-marks yes:"$'\n'"$out"; return; }
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --scan "$set" 2>&1) &&
        grep -qE '^.*set\.pdf 1: sheet [A-Z0-9]+ 1/2$' <<<"$out" &&
        grep -qE '^.*set\.pdf 2: sheet [A-Z0-9]+ 2/2$' <<<"$out" && pass ||
        fail "$program does not read back the marks of its own class set:"$'\n'"$out"
}
