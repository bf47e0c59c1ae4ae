#!/usr/bin/env bash
# Installs what is missing, builds and starts tarn in its data folder.
#   TARN_DATA=/path/to/game bash scripts/run.sh   plays from that folder
#   bash scripts/run.sh                            runs on a small synthetic sample
# With no display it runs headless for TARN_PASSES passes (default 1500) and writes the
# screenshots named by TARN_SCREENSHOTS into build/screenshots: by default the opening's picture
# strip (pass 150), the title (600) and the attract demo that follows when nobody presses start
# (1499); with TARN_PASSES=N, those of 150 and 600 below N - 1, and N - 1 in place of 1499.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# tarn runs in its data folder: paths the settings give relative to where this was started
# are made absolute first.
start=$(pwd)
for setting in TARN_PAD_SCRIPT TARN_SCREENSHOT_DIR TARN_STATE_DUMP TARN_TABLES; do
  value=${!setting:-}
  if [ -n "$value" ] && [ "${value#/}" = "$value" ]; then
    export "$setting=$start/$value"
  fi
done
data=${TARN_DATA:-}
if [ -n "$data" ] && [ ! -d "$data" ]; then
  echo "tarn: TARN_DATA=$data is not a folder: no data folder to play from" >&2
  exit 2
fi

bash "$root/scripts/deps.sh"
# Only what the game needs: the program and the sample's tool, not the tests and benchmarks.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target tarn make_sample_data

if [ -z "$data" ]; then
  data="$root/build/sample-data"
  "$root/build/tools/make_sample_data" "$data" >/dev/null
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export TARN_BACKEND=${TARN_BACKEND:-headless}
fi
if [ "${TARN_BACKEND:-}" = "headless" ]; then
  export TARN_PASSES=${TARN_PASSES:-1500}
  if [ -z "${TARN_SCREENSHOTS:-}" ]; then
    # Only passes the run reaches. A TARN_PASSES that is no number is tarn's to refuse.
    shots=150,600,1499
    if [[ $TARN_PASSES =~ ^[0-9]{1,9}$ ]] && ((10#$TARN_PASSES > 0)); then
      last=$((10#$TARN_PASSES - 1))
      shots=
      for pass in 150 600; do
        if ((pass < last)); then shots+=$pass,; fi
      done
      shots+=$last
    fi
    export TARN_SCREENSHOTS=$shots
  fi
  export TARN_SCREENSHOT_DIR=${TARN_SCREENSHOT_DIR:-$root/build/screenshots}
  mkdir -p "$TARN_SCREENSHOT_DIR"
fi

cd "$data"
exec "$root/build/app/tarn"
