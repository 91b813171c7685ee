#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole project
# (window tests on the offscreen platform), the Debian package and its checks,
# the core libraries once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzz target for a short fixed time, and the
# browser edition (scripts/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
bash scripts/package-check.sh build/test

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON -DVELKOR_BUILD_APP=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/fuzz.sh -t 40
bash scripts/web-test.sh
