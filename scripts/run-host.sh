#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the all-in-one host
# (login server on 9998, game server on 9999) on its default data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -x build/release/server/kasdor-host ]; then
  echo "Building the release programs first: this takes several minutes." >&2
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKASDOR_BUILD_TESTS=OFF
cmake --build build/release
if [ ! -x build/release/server/kasdor-host ]; then
  echo "The all-in-one host is not built yet in this version." >&2
  exit 1
fi
exec build/release/server/kasdor-host "$@"
