#!/usr/bin/env bash
# Runs a command with a fresh, unlocked gnome-keyring in the current D-Bus session (started by
# dbus-run-session). The keyring lives in a throw-away home and runtime folder.
set -euo pipefail
session="$(mktemp -d)"
export HOME="$session/home" XDG_RUNTIME_DIR="$session/run"
mkdir -p "$HOME/.local/share/keyrings" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'corvane-test' | gnome-keyring-daemon --unlock --components=secrets >"$session/keyring.env" 2>"$session/keyring.log"
keyring_pid="$(sed -n 's/^GNOME_KEYRING_PID=//p' "$session/keyring.env")"
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT
# ctest must not replace this shell: the trap ends the daemon afterwards.
"$@"
