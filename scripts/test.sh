#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   bash scripts/test.sh             optimised build with assertions, in build/
#   bash scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   bash scripts/test.sh --tsan      the drawing tests under ThreadSanitizer, in build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

if [ "${1:-}" = "--tsan" ]; then
  # The 3D device's band workers are the program's only threads besides sound and movies.
  dir="$root/build-tsan"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_TSAN=ON -DTARN_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target tests_platform
  unset DISPLAY WAYLAND_DISPLAY
  TARN_BACKEND=headless TSAN_OPTIONS=halt_on_error=1 "$dir/tests/tests_platform" \
    --gtest_filter='Device3d*:ReferenceScene*:OtWalker*:Glyphs*:TextureCache*:GraphicsDevice*'
  exit 0
fi

if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"
  bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_SANITIZE=ON -DTARN_BENCH=OFF
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  dir="$root/build"
  bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

# Tests never need a display.
unset DISPLAY WAYLAND_DISPLAY
cd "$dir"
ctest -j "$(nproc)" --output-on-failure --timeout 600
