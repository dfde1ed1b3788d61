#!/usr/bin/env bash
# Starts the real program in a virtual X display with a window manager, reads the window's title,
# takes a screenshot, closes the window as a user would and checks the exit code. Two more runs
# stop it with SIGTERM and SIGINT once its window is up: the exit sequence runs and the exit code
# is 0, the log holds every start-up line, and what the program made is its owner's alone under
# a permissive umask. Then checks that the program refuses to start without its application
# library.
set -euo pipefail
bin_dir="$1"
shot="$2"
work="$(mktemp -d)"
trap 'cat "$work/xvfb.log" 2>/dev/null; rm -rf "$work"' EXIT
umask 022

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
bin_dir="$1"; shot="$2"; stop="$3"
# The program must show a real window on the virtual display, whatever the caller's platform.
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
# Windows mapped before the window manager runs are not listed by it: wait for it first.
for _ in $(seq 1 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
"$bin_dir/corvane" "Zürich – 東京" &
app=$!
window=""
# A busy machine can take many seconds to show the first window.
for _ in $(seq 1 300); do
  window="$( (wmctrl -l 2>/dev/null || true) | awk '/Corvane/ {print $1; exit}')"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "no Corvane window appeared"; kill "$app" "$wm"; exit 1; }
title="$(xprop -id "$window" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"/\1/p')"
echo "title: $title"
[[ "$title" =~ ^Corvane\ [0-9]+\.[0-9]+\.[0-9]+ ]] || { echo "unexpected title"; kill "$app" "$wm"; exit 1; }
if [ "$stop" = close ]; then
  import -window root "$shot"
  wmctrl -c Corvane
else
  kill "-$stop" "$app"
fi
code=0
wait "$app" || code=$?
kill "$wm" 2>/dev/null || true
echo "exit code after $stop: $code"
[ "$code" -eq 0 ]
SESSION

mode_of() { stat -c '%a' "$1"; }

for stop in close TERM INT; do
  export HOME="$work/$stop/home" XDG_DATA_HOME="$work/$stop/home/data" XDG_CONFIG_HOME="$work/$stop/home/config"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
  xvfb-run -a -e "$work/xvfb.log" -s "-screen 0 1600x900x24" bash "$work/session.sh" "$bin_dir" "$shot" "$stop"
  support="$XDG_DATA_HOME/Corvane/Corvane"
  log="$(ls "$support/logs/"app-*.log | head -n 1)"
  for line in "=== Corvane app startup " "platform : " "loglevel : " " I version app=" "channel  : " "runApp   : starting"; do
    grep -qF -- "$line" "$log" || { echo "after $stop the log lacks \"$line\":"; cat "$log"; exit 1; }
  done
  for folder in "$XDG_DATA_HOME/Corvane" "$support" "$support/logs"; do
    [ "$(mode_of "$folder")" = 700 ] || { echo "after $stop $folder is $(mode_of "$folder")"; exit 1; }
  done
  [ "$(mode_of "$log")" = 600 ] || { echo "after $stop the log file is $(mode_of "$log")"; exit 1; }
done

# Without the application library the program ends with exit code 1.
mkdir -p "$work/bare/data"
cp "$bin_dir/corvane" "$work/bare/"
code=0
QT_QPA_PLATFORM=offscreen "$work/bare/corvane" >/dev/null 2>&1 || code=$?
echo "exit code without library: $code"
[ "$code" -eq 1 ]
