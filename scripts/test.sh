#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and with warnings as errors, and runs every test (after the formatting check).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
BUILD_DIR="${KASDOR_TEST_BUILD_DIR:-build/sanitize}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKASDOR_SANITIZE=ON -DKASDOR_BUILD_BENCH=OFF \
  -DKASDOR_WERROR=ON -DKASDOR_BUILD_TESTS=ON
cmake --build "$BUILD_DIR"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A build that holds no test fails instead of passing on nothing.
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)"
