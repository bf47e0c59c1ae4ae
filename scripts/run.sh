#!/usr/bin/env bash
# Installs what is missing, builds and starts tarn. Extra arguments go to tarn's environment
# as-is, e.g.  TARN_DATA=/path/to/game bash scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root"
exec "$root/build/app/tarn"
