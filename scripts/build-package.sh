#!/usr/bin/env bash
# Installs what is missing, builds a Release build and makes the Debian
# package build/package/velkor_VERSION_ARCH.deb from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF
cmake --build build/package -j "$(nproc)"
(cd build/package && cpack -G DEB)
