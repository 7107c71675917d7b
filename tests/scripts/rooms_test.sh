#!/usr/bin/env bash
# The arrows between the rooms: app -> worksheet -> {ruler, controls, model, output}; output uses
# the model. The ruler and the controls include nothing of ours beyond their own room; the model
# no widget, no control, no worksheet and of the ruler only its header-only value types and bar
# rules; output knows no window: nothing of the worksheet, the controls, the ruler or the app;
# scan reads scans with the model alone.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../src" && pwd)
failures=0
passed=0

# room, forbidden include pattern (extended regex), why
check() {
    local room=$1 pattern=$2 why=$3 hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$src/$room" || true)
    if [ -n "$hits" ]; then
        echo "FAIL: $room $why:"
        echo "$hits"
        failures=$((failures + 1))
    else
        passed=$((passed + 1))
    fi
}

check ruler 'controls/|model/|worksheet/|app/' "includes another room of ours"
check controls 'ruler/|model/|worksheet/|app/' "includes another room of ours"
check model 'controls/|worksheet/|app/' "includes a room above it"
check model 'ruler/(measure|canvas|fonts|geometry)\.h' "includes the ruler widget's code"
check model 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Printer|PrintDialog|Painter)\b|QtWidgets|QtPrintSupport' \
    "includes a widget or printing header"
check worksheet 'app/' "includes the program entry"
check output 'worksheet/|controls/|ruler/|app/' "includes a room with widgets or the program entry"
check output 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Dialog|ProgressDialog|MessageBox)\b|QtWidgets' \
    "includes a widget header"

# The model's library links no widgets.
if grep -qE 'Qt6::(Widgets|PrintSupport)|oxtavel_(ruler|controls|worksheet)' "$src/model/CMakeLists.txt"; then
    echo "FAIL: src/model/CMakeLists.txt links widgets or another room"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi

check scan 'worksheet/|controls/|ruler/|app/|output/' "includes a room with widgets, the output room or the program entry"
check scan 'Q(Widget|Application|AbstractButton|PushButton|GroupBox|Label|Dialog|Printer|PrintDialog)\b|QtWidgets|QtPrintSupport|cups/' \
    "includes a widget, printing or CUPS header"
if grep -qE 'Qt6::(Widgets|PrintSupport)|oxtavel_(ruler|controls|worksheet|output)' "$src/scan/CMakeLists.txt"; then
    echo "FAIL: src/scan/CMakeLists.txt links widgets, printing or another room than the model"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi

# The command line is a library without a window: it reads arguments into a plan.
hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](worksheet/|controls/|ruler/|output/|Q(Widget|Application|Printer|Painter)\b|QtWidgets)' \
    "$src"/app/command_line.* || true)
if [ -n "$hits" ]; then
    echo "FAIL: the command line library includes a window, a widget or printing:"
    echo "$hits"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi

# Only the output room talks to the print system.
cups=$(grep -rlnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<cups/' "$src" | grep -v "^$src/output/" || true)
if [ -n "$cups" ]; then
    echo "FAIL: CUPS is included outside src/output:"
    echo "$cups"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi
if grep -rqE 'Cups::Cups' "$src" --include=CMakeLists.txt --exclude-dir=output; then
    echo "FAIL: a library outside src/output links libcups"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi
if grep -qE 'Qt6::Widgets|oxtavel_(ruler|controls|worksheet)' "$src/output/CMakeLists.txt"; then
    echo "FAIL: src/output/CMakeLists.txt links widgets or a room with widgets"
    failures=$((failures + 1))
else
    passed=$((passed + 1))
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
