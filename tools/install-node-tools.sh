#!/usr/bin/env bash
# Installs the node packages the workbench runs (stylesheet and script tools) into its node
# folder with `npm ci`, from the package.json and package-lock.json of the repository.
#   install-node-tools.sh <folder with package.json> <node folder> <stamp file>
# Without the npm registry the build goes on: the tools are then missing and the tests that
# need them skip. The generator module (node_modules/brimvale) is kept across a reinstall.
set -uo pipefail
source_dir=$1
node_dir=$2
stamp=$3

mkdir -p "$node_dir"
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$node_dir/"
if ! command -v npm >/dev/null 2>&1; then
    echo "install-node-tools: npm not found; the node tools are not installed." >&2
    exit 0
fi
kept=""
if [ -d "$node_dir/node_modules/brimvale" ]; then
    kept=$(mktemp -d)
    mv "$node_dir/node_modules/brimvale" "$kept/"
fi
if (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error \
        --fetch-retries=1 --fetch-timeout=20000 >/dev/null); then
    touch "$stamp"
else
    echo "install-node-tools: npm ci failed (no registry?); the node tools are not installed." >&2
fi
if [ -n "$kept" ]; then
    mkdir -p "$node_dir/node_modules"
    rm -rf "$node_dir/node_modules/brimvale"
    mv "$kept/brimvale" "$node_dir/node_modules/"
    rmdir "$kept"
fi
exit 0
