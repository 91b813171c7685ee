#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target velkor
exec build/release/src/app/velkor "$@"
