#!/usr/bin/env bash
# Installs every build, run and test dependency of Corvane on Debian 12 (bookworm).
# Idempotent: each step checks first and does nothing when its part is already there.
# No registry host is written here; the Debian mirror is read from the machine's apt sources.
set -euo pipefail

CACHE_DIR="${CORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-deps}"
ORT_VERSION=1.30.0
ORT_DIR="$CACHE_DIR/onnxruntime-$ORT_VERSION"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev libgl1-mesa-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  libssl-dev libargon2-dev libzip-dev zlib1g-dev libmd4c-dev nlohmann-json3-dev libre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-onnx fonts-dejavu-core
  dbus dbus-x11 gnome-keyring xvfb xauth openbox wmctrl x11-utils imagemagick
  binutils
  clang libclang-rt-14-dev
)
BACKPORT_PACKAGES=(libsqlcipher-dev sqlcipher)

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The URIs of the machine's main Debian source (the one that serves "bookworm").
debian_mirror_uris() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS="";FS="\n"} /Suites:[^\n]*bookworm([ \n]|$)/ && !/security/ {
           for (i=1;i<=NF;i++) if ($i ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", $i); print $i; exit } }' "$f"
  done | head -n1
  if [ -f /etc/apt/sources.list ]; then
    awk '$1=="deb" && $3=="bookworm" {print $2; exit}' /etc/apt/sources.list
  fi
}

MIRROR="$(debian_mirror_uris | head -n1)"
if [ -z "$MIRROR" ]; then
  echo "install-deps: cannot find the Debian bookworm source in /etc/apt" >&2
  exit 1
fi

apt_updated=0
apt_update() {
  if [ "$apt_updated" -eq 0 ]; then $SUDO apt-get update -qq; apt_updated=1; fi
}

missing=()
for p in "${PACKAGES[@]}"; do is_installed "$p" || missing+=("$p"); done
# npm unpacks the ONNX Runtime library; a machine with Node.js from elsewhere already has it.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ "${#missing[@]}" -gt 0 ]; then
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# SQLCipher 4.x comes from bookworm-backports: bookworm's own 3.4 cannot open 4.x files.
missing=()
for p in "${BACKPORT_PACKAGES[@]}"; do is_installed "$p" || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ]; then
  BP=/etc/apt/sources.list.d/corvane-backports.sources
  if [ ! -f "$BP" ]; then
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$MIRROR" | $SUDO tee "$BP" >/dev/null
    apt_updated=0
  fi
  apt_update
  $SUDO apt-get install -y -qq -t bookworm-backports "${missing[@]}"
fi

# ONNX Runtime: the shared library from the npm package, the C header from Debian 13's dev
# package, fetched with a private apt configuration so the machine's own sources stay as they are.
mkdir -p "$CACHE_DIR"
if [ ! -f "$ORT_DIR/lib/libonnxruntime.so.1" ]; then
  mkdir -p "$ORT_DIR/lib"
  work="$(mktemp -d)"
  (cd "$work" && npm pack --silent "onnxruntime-node@$ORT_VERSION" >/dev/null)
  tar -xzf "$work"/onnxruntime-node-*.tgz -C "$work" package/bin/napi-v6/linux/x64/libonnxruntime.so.1
  cp "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$ORT_DIR/lib/"
  rm -rf "$work"
fi
if [ ! -f "$ORT_DIR/include/onnxruntime_c_api.h" ] || [ ! -f "$ORT_DIR/LICENSE" ]; then
  apt_root="$CACHE_DIR/trixie-apt"
  mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/sources.d"
  printf 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\n' "$MIRROR" \
    > "$apt_root/sources.list"
  APT_OPTS=(-o "Dir::Etc::sourcelist=$apt_root/sources.list" -o "Dir::Etc::sourceparts=$apt_root/sources.d"
            -o "Dir::State::Lists=$apt_root/lists" -o "Dir::Cache=$apt_root/cache" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
  apt-get "${APT_OPTS[@]}" update -qq
  work="$(mktemp -d)"
  (cd "$work" && apt-get "${APT_OPTS[@]}" download -qq libonnxruntime-dev)
  dpkg-deb -x "$work"/libonnxruntime-dev_*.deb "$work/x"
  hdr="$(dirname "$(find "$work/x" -name onnxruntime_c_api.h | head -n1)")"
  mkdir -p "$ORT_DIR/include"
  cp "$hdr"/*.h "$ORT_DIR/include/"
  # The licence travels with the application's list of open-source licences.
  cp "$work/x/usr/share/doc/libonnxruntime-dev/copyright" "$ORT_DIR/LICENSE"
  rm -rf "$work"
fi
echo "install-deps: all dependencies present (ONNX Runtime in $ORT_DIR)"
