#!/usr/bin/env bash
# Starts tarn on the SDL backend under a virtual X server, runs 60 frames, takes a screenshot
# of the window, closes the window and expects exit code 1.
#   sdl_smoke.sh TARN_BINARY MAKE_SAMPLE_DATA_BINARY
set -euo pipefail
tarn=$1
make_sample=$2
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_sample" "$work/data" >/dev/null
cd "$work/data"
# The X libraries keep allocations until exit; that is not ours to report.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export SDL_AUDIODRIVER=dummy TARN_AUDIO=none
set +e
TARN_BACKEND=sdl TARN_PASSES=61 TARN_SCREENSHOTS=60 TARN_SCREENSHOT_DIR="$work" \
  timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$tarn" >"$work/out.txt" 2>&1
code=$?
set -e
cat "$work/out.txt"
if [ "$code" -ne 1 ]; then
  echo "tarn ended with $code, expected 1" >&2
  exit 1
fi
if [ ! -s "$work/shot_00060.png" ]; then
  echo "no screenshot of the window" >&2
  exit 1
fi
head -c 4 "$work/shot_00060.png" | grep -q PNG || { echo "screenshot is not a picture" >&2; exit 1; }
echo "sdl smoke: 60 frames, screenshot taken, ended with 1"
