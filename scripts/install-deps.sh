#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kasdor needs.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ clang clang-format libclang-rt-14-dev ninja-build pkg-config git
  libenet-dev libmsgpack-cxx-dev nlohmann-json3-dev libboost-dev libssl-dev libsodium-dev
  libargon2-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
# sudo drops the caller's environment, so the non-interactive front end is passed through env;
# otherwise a package that asks a question (tzdata) stops an unattended install.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
