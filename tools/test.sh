#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
jobs=$(nproc 2>/dev/null || echo 2)
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 300 ||
    status=$?
if [ "$status" -ne 0 ]; then
    # ctest prints a failure's output where it happens, far above its summary: repeat the end of
    # each failed test's output last, where a short log still shows it.
    log="$root/build/Testing/Temporary/LastTest.log"
    failed="$root/build/Testing/Temporary/LastTestsFailed.log"
    if [ -f "$log" ] && [ -f "$failed" ]; then
        while IFS=: read -r _ name; do
            echo "---- output of $name from its first failure (60 lines at most)"
            awk -v name="$name" '
                /^[0-9]+\/[0-9]+ Testing: / {
                    on = (substr($0, index($0, "Testing: ") + 9) == name)
                    if (on) { n = 0; first = -1 }
                    next
                }
                on { if (first < 0 && /Failure|Timeout|Exception|Subprocess/) first = n; line[n++] = $0 }
                END {
                    from = first < 0 ? (n > 60 ? n - 60 : 0) : first
                    for (i = from; i < n && i < from + 60; i++) print substr(line[i], 1, 400)
                }' "$log"
        done <"$failed"
    fi
fi
exit "$status"
