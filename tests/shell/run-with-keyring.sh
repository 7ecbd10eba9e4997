#!/bin/sh
# Runs a test under a private session bus with an unlocked desktop keyring.
# Usage: run-with-keyring.sh <test executable> [arguments]
set -e
exec dbus-run-session -- sh -c '
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' run-with-keyring "$@"
