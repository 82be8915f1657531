#!/usr/bin/env bash
# Installs the Debian packages Quillet needs to build, test and run.
# Packages already present are skipped; apt-get runs through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  qtbase5-dev libqt5svg5-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  nlohmann-json3-dev libsodium-dev libzip-dev libsqlite3-dev zlib1g-dev zip unzip
  libxml2-dev
  libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  adb
  fonts-wqy-microhei fonts-arphic-ukai
  xvfb xauth
  clang clang-format libclang-rt-14-dev llvm
  libtsan2
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "quillet: all build packages are installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "quillet: missing packages: ${missing[*]}" >&2
  echo "quillet: not root and sudo is not available; install them as root and run again" >&2
  exit 1
fi

echo "quillet: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get update -q; then
  echo "quillet: apt-get update failed; check the network and the package sources" >&2
  exit 1
fi
if ! "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "quillet: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
