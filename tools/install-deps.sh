#!/usr/bin/env bash
# Installs, with apt-get, what a fresh Debian machine lacks to build, run and test the workbench
# (Wine gives the tests a real VBScript engine for the generated pages).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql libqt6sql6-mysql
    libqscintilla2-qt6-dev qt6-webengine-dev qt6-multimedia-dev libpugixml-dev libzip-dev libssl-dev libxcb1-dev
    unixodbc unixodbc-dev odbcinst libsqliteodbc sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev
    sassc chromium
    postgresql mariadb-server-core mariadb-client-core odbc-postgresql odbc-mariadb
    wine wine64 libwine fonts-wine
)

# node and npm: the machine's own when it has them (they may come from outside Debian).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
