#!/usr/bin/env bash
# Under a virtual X server: the SDL backend's own tests (the window shows the frame presented,
# read back from the server; keys pressed on the server reach the pad mask), then tarn on the
# SDL backend for 60 frames with a screenshot, closed through the window, expecting exit 0 and
# the OpenGL device (on the server's software OpenGL) as the device it drew with; last a pad
# script that starts a new game in the window.
#   sdl_smoke.sh TARN_BINARY MAKE_SAMPLE_DATA_BINARY PLATFORM_TEST_BINARY
set -euo pipefail
tarn=$1
make_sample=$2
platform_tests=$3
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_sample" "$work/data" >/dev/null
cd "$work/data"
# The X libraries keep allocations until exit; that is not ours to report. The servers run with
# -noreset: otherwise a server resets when its last client leaves, and a test opening the display
# again at that moment is refused.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export SDL_AUDIODRIVER=dummy TARN_AUDIO=none
timeout 120 xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24 -noreset" "$platform_tests" --gtest_filter='SdlBackend.*' \
  2>&1 | tee "$work/backend.txt"
if grep -q "SKIPPED" "$work/backend.txt" || ! grep -q "PASSED.*2 test" "$work/backend.txt"; then
  echo "the SDL backend tests did not run and pass" >&2
  exit 1
fi
set +e
TARN_BACKEND=sdl TARN_PASSES=61 TARN_SCREENSHOTS=60 TARN_SCREENSHOT_DIR="$work" TARN_STATE_DUMP="$work/state.txt" \
  timeout 60 xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24 -noreset" "$tarn" >"$work/out.txt" 2>&1
code=$?
set -e
cat "$work/out.txt"
if [ "$code" -ne 0 ]; then
  echo "tarn ended with $code, expected 0 (a normal quit)" >&2
  exit 1
fi
if [ ! -s "$work/shot_00060.png" ]; then
  echo "no screenshot of the window" >&2
  exit 1
fi
head -c 4 "$work/shot_00060.png" | grep -q PNG || { echo "screenshot is not a picture" >&2; exit 1; }
grep -q "^g_device_index 1 OpenGL 3D Device$" "$work/state.txt" || {
  echo "tarn did not draw with the OpenGL device: $(grep g_device_index "$work/state.txt")" >&2
  exit 1
}
# A pad script drives the window too: the title and the start menu by Enter, up from Continue
# (the sample holds a save) to new game, then the field of area 24, where the prologue begins.
printf '60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xC8\n402 up 0xC8\n420 down 0x1C\n422 up 0x1C\n' >"$work/pad.txt"
set +e
TARN_BACKEND=sdl TARN_PASSES=480 TARN_PAD_SCRIPT="$work/pad.txt" TARN_STATE_DUMP="$work/state.txt" \
  timeout 60 xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24 -noreset" "$tarn" >"$work/out.txt" 2>&1
code=$?
set -e
cat "$work/out.txt"
if [ "$code" -ne 0 ] || ! grep -qx "g_game_mode 2" "$work/state.txt" || ! grep -qx "g_area_number 24" "$work/state.txt"; then
  echo "the pad script did not lead tarn's window into a new game (exit $code)" >&2
  cat "$work/state.txt" >&2 || true
  exit 1
fi
echo "sdl smoke: backend read back and keys, 60 frames on the OpenGL device, screenshot taken, ended with 0, a pad script played"
