#!/usr/bin/env bash
# Installs what is missing, builds the release programs and starts the all-in-one host
# (login server on 9998, game server on 9999) on its default data folder.
# The programs are built without tests in a folder of their own (build/host), so the Release
# test folder that CI uses (build/release) is never switched to a build without its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build/host
bash scripts/install-deps.sh
if [ ! -x "$BUILD_DIR/server/kasdor-host" ]; then
  echo "Building the release programs first: this takes several minutes." >&2
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKASDOR_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR"
if [ ! -x "$BUILD_DIR/server/kasdor-host" ]; then
  echo "The all-in-one host is not built yet in this version." >&2
  exit 1
fi
exec "$BUILD_DIR/server/kasdor-host" "$@"
