#!/usr/bin/env bash
# Installs every Debian package Tallowin needs to build, test and run.
# This is the one package list of the project. When everything is present
# already it returns at once without calling apt.
set -euo pipefail

PACKAGES=(
    # toolchain
    g++ cmake ninja-build pkg-config clang-format ccache
    # the linker: fast, and it writes the executables' debug information compressed
    lld
    # clang with libFuzzer and the sanitizers: the fuzz harnesses and their corpus replay
    clang libclang-rt-dev
    # Qt 6
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
    qt6-charts-dev qt6-svg-dev qt6-image-formats-plugins libqt6opengl6-dev libgl-dev
    libqscintilla2-qt6-dev qtkeychain-qt6-dev
    # SQLite engines (loaded at run time, never linked), tools and extensions
    libsqlite3-0 libsqlite3-dev libsqlcipher0 sqlite3 sqlite3-tools
    sqlite3-pcre libsqlite3-mod-impexp
    # scripting, files and formats
    liblua5.1-0-dev fp-compiler libzip-dev libxlsxwriter-dev libfreexl-dev libuchardet-dev
    nlohmann-json3-dev libssl-dev
    # ODBC data sources for the transfer wizard
    unixodbc unixodbc-dev libsqliteodbc
    odbcinst odbc-postgresql postgresql
    # independent readers of the spreadsheet files the exporters write
    python3-openpyxl libreoffice-calc-nogui python3-xlwt
    # a plain web server on the loopback address for the download tests (python3 -m http.server)
    python3
    # headless test and screenshot support
    xvfb xauth dbus gnome-keyring fonts-dejavu-core
    # every locale, so tests can run under a regional notation (LC_ALL=de_DE.UTF-8)
    locales-all
)

missing=()
status=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
for p in "${PACKAGES[@]}"; do
    if ! grep -qx "$p installed" <<<"$status"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
