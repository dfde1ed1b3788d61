#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite inside one private
# D-Bus session with an unlocked keyring, so the secure-storage tests use the real Secret Service.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# ccache in a fresh clone: hash paths relative to the clone so earlier builds are reused.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset dev >/dev/null
cmake --build --preset dev
exec dbus-run-session -- bash scripts/with-keyring.sh ctest --preset dev "$@"
