#!/usr/bin/env bash
# Builds and runs the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz, apart from the ordinary build.
#   scripts/fuzz.sh --list             the target names, one a line
#   scripts/fuzz.sh TARGET SECONDS     fuzzes TARGET for SECONDS, single-threaded
#   scripts/fuzz.sh TARGET FILE...     runs TARGET once on each file; non-zero on a crash
# New inputs gather in build/fuzz/corpus/TARGET, crashes in build/fuzz/artifacts/TARGET; the
# committed seeds (fuzz/<subsystem>/corpus/TARGET) are read, never written. A crashing input is
# added there once it is mended, so the CTest replay keeps it.
# FUZZ_JOBS (default 4) limits the build; FUZZ_MAX_LEN (default 65536) the input size.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD="$ROOT/build/fuzz"

usage() {
  sed -n '4,6p' "$0" | sed 's/^#   //' >&2
  exit 2
}

configure() {
  if [ ! -f "$BUILD/build.ninja" ] || [ ! -f "$BUILD/fuzz_targets.txt" ]; then
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
    cmake --preset fuzz >/dev/null
  fi
}

corpus_of() {
  awk -v n="$1" '$1 == n { print $2 }' "$BUILD/fuzz_targets.txt"
}

[ "$#" -ge 1 ] || usage
configure
if [ "$1" = "--list" ]; then
  awk '{ print $1 }' "$BUILD/fuzz_targets.txt"
  exit 0
fi
[ "$#" -ge 2 ] || usage

TARGET="$1"
shift
SEEDS="$(corpus_of "$TARGET")"
if [ -z "$SEEDS" ]; then
  echo "fuzz: no target \"$TARGET\" (scripts/fuzz.sh --list)" >&2
  exit 2
fi
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
cmake --build "$BUILD" -j"${FUZZ_JOBS:-4}" --target "fuzz_$TARGET" >/dev/null
BIN="$BUILD/bin/fuzz/fuzz_$TARGET"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

if [ "$#" -eq 1 ] && [[ "$1" =~ ^[0-9]+$ ]] && [ ! -e "$1" ]; then
  WORK="$BUILD/corpus/$TARGET"
  ARTIFACTS="$BUILD/artifacts/$TARGET"
  mkdir -p "$WORK" "$ARTIFACTS"
  exec "$BIN" -max_total_time="$1" -max_len="${FUZZ_MAX_LEN:-65536}" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$ARTIFACTS/" "$WORK" "$SEEDS"
fi
exec "$BIN" -rss_limit_mb=4096 "$@"
