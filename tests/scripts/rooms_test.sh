#!/usr/bin/env bash
# The arrows between the rooms: app -> worksheet -> {ruler, controls, model, output}; output uses
# the model. The ruler and the controls include nothing of ours beyond their own room; the model
# no widget, no control, no worksheet and of the ruler only its header-only value types and bar
# rules; output knows no window: nothing of the worksheet, the controls, the ruler or the app;
# scan reads scans with the model alone; grading grades scans with the model, scan and output
# rooms, and knows no window either; the modules' loader and their interfaces know none of the
# other rooms, and the heavy libraries live in their modules alone.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../src" && pwd)
failures=0
passed=0

# A finding, or none: why it fails, then what was found (empty: passed).
verdict() {
    local why=$1 hits=$2
    if [ -n "$hits" ]; then
        echo "FAIL: $why:"
        echo "$hits"
        failures=$((failures + 1))
    else
        passed=$((passed + 1))
    fi
}

# room, forbidden link pattern (extended regex), why: what the room's library links.
links() {
    local room=$1 pattern=$2 why=$3
    verdict "src/$room/CMakeLists.txt $why" "$(grep -nE "$pattern" "$src/$room/CMakeLists.txt" || true)"
}

# room, forbidden include pattern (extended regex), why: what the room's files include.
check() {
    local room=$1 pattern=$2 why=$3
    verdict "$room $why" \
        "$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$src/$room" || true)"
}

check ruler 'controls/|model/|worksheet/|app/' "includes another room of ours"
check controls 'ruler/|model/|worksheet/|app/' "includes another room of ours"
check model 'controls/|worksheet/|app/' "includes a room above it"
check model 'ruler/(measure|canvas|fonts|geometry)\.h' "includes the ruler widget's code"
check model 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Printer|PrintDialog|Painter)\b|QtWidgets|QtPrintSupport' \
    "includes a widget or printing header"
links model 'Qt6::(Widgets|PrintSupport)|oxtavel_(ruler|controls|worksheet)' "links widgets or another room"
check worksheet 'app/' "includes the program entry"
check output 'worksheet/|controls/|ruler/|app/' "includes a room with widgets or the program entry"
check output 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Dialog|ProgressDialog|MessageBox)\b|QtWidgets' \
    "includes a widget header"
links output 'Qt6::Widgets|oxtavel_(ruler|controls|worksheet)' "links widgets or a room with widgets"
check scan 'worksheet/|controls/|ruler/|app/|output/' "includes a room with widgets, the output room or the program entry"
check scan 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Dialog|Printer|PrintDialog)\b|QtWidgets|QtPrintSupport|cups/' \
    "includes a widget, printing or CUPS header"
links scan 'Qt6::(Widgets|PrintSupport)|oxtavel_(ruler|controls|worksheet|output)' \
    "links widgets, printing or another room than the model"
check grading 'worksheet/|controls/|app/' "includes a room with widgets or the program entry"
check grading 'ruler/(measure|canvas|geometry|scale_columns)' "includes the ruler widget's code"
check grading 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Dialog|Printer|PrintDialog|ProgressDialog|MessageBox)\b|QtWidgets|cups/' \
    "includes a widget, printer or CUPS header"
links grading 'Qt6::(Widgets|PrintSupport)|oxtavel_(ruler|controls|worksheet)' \
    "links widgets, printing or a room with widgets"

check modules 'ruler/|controls/|model/|output/|scan/|grading/|worksheet/|app/' "includes another room of ours"
check modules 'QtWidgets|QtGui|QtPrintSupport|Q(Widget|Painter|Image|Printer)\b' "includes a widget, drawing or printing header"

# The QR code library is loaded with its module on the first code made or read: nothing else
# includes it.
verdict "ZXing is included outside the QR module" \
    "$(grep -rlnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<ZXing' "$src" | grep -v "^$src/modules/qr_zxing.cpp$" || true)"

# The PDF library is loaded with its module on the first PDF read: nothing else includes it.
verdict "poppler is included outside the PDF module" \
    "$(grep -rlnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<poppler' "$src" | grep -v "^$src/scan/pdf_poppler.cpp$" || true)"

# OpenCV is loaded with the reading module on the first handwritten answer read: nothing else
# includes it, and no other library or program links it.
verdict "OpenCV is included outside the reading module" \
    "$(grep -rlnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<opencv' "$src" | grep -vE "^$src/modules/reading_[a-z_]*cv\.cpp$" || true)"
verdict "a library outside the reading module links OpenCV" \
    "$(grep -rnE 'opencv_|OpenCV' "$src" --include=CMakeLists.txt | grep -v "^$src/modules/CMakeLists.txt:" || true)"
verdict "src/modules/CMakeLists.txt links OpenCV into another target than the reading module" \
    "$(grep -nE '^[^#]*(opencv_|OpenCV)' "$src/modules/CMakeLists.txt" | grep -vE 'find_package\(OpenCV|oxtavel_add_module\(oxtavel_reading|^[0-9]+:[[:space:]]+LIBS opencv_core opencv_imgproc opencv_dnn\)$' || true)"

# The command line is a library without a window: it reads arguments into a plan.
verdict "the command line library includes a window, a widget or printing" \
    "$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](worksheet/|controls/|ruler/|output/|Q(Widget|Application|Printer|Painter)\b|QtWidgets)' \
        "$src"/app/command_line.* || true)"

# Only the output room talks to the print system.
verdict "CUPS is included outside src/output" \
    "$(grep -rlnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<cups/' "$src" | grep -v "^$src/output/" || true)"
verdict "a library outside src/output links libcups" \
    "$(grep -rlE 'Cups::Cups' "$src" --include=CMakeLists.txt --exclude-dir=output || true)"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
