#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs the packet decoder fuzzer (default 60 seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DKASDOR_SANITIZE=ON -DKASDOR_BUILD_FUZZ=ON -DKASDOR_BUILD_TESTS=OFF -DKASDOR_BUILD_CLIENT=OFF
cmake --build build/fuzz --target decode_fuzz
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/decode_fuzz -max_total_time="${1:-60}" build/fuzz/corpus fuzz/corpus/decode
