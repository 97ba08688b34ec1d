#!/usr/bin/env bash
# Installs what is missing, builds, and opens the workbench on the bundled demo project.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
if [ ! -f "$root/examples/demo/demo.db" ]; then
    sqlite3 "$root/examples/demo/demo.db" < "$root/examples/demo/demo.sql"
fi
exec "$root/build/app/brimvale" "$root/examples/demo/demo.bvp"
