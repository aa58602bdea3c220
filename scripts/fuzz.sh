#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one of them on its committed corpus.
#   bash scripts/fuzz.sh [decode|floor_scene|request|login_request] [SECONDS]   (defaults: decode, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET="${1:-decode}"
SECONDS_TO_RUN="${2:-60}"
case "$TARGET" in
  decode|floor_scene|request|login_request) ;;
  *) echo "unknown fuzz target: $TARGET (decode, floor_scene, request or login_request)" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DKASDOR_SANITIZE=ON -DKASDOR_BUILD_FUZZ=ON -DKASDOR_BUILD_TESTS=OFF -DKASDOR_BUILD_CLIENT=OFF
cmake --build build/fuzz --target "${TARGET}_fuzz"
mkdir -p "build/fuzz/corpus/$TARGET"
"build/fuzz/fuzz/${TARGET}_fuzz" -max_total_time="$SECONDS_TO_RUN" "build/fuzz/corpus/$TARGET" \
  "fuzz/corpus/$TARGET"
