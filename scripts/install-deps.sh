#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velkor need,
# and only those that are missing.
set -euo pipefail

packages=(cmake g++ make qt6-base-dev qt6-svg-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-liberation2 clang-format
          # the bus analyser's test reads its VCD back with a real reader
          gtkwave
          # the print test reads its PDF back
          poppler-utils
          # velkor-run and velkor-grade: arguments, JSON, assignment files
          libcli11-dev nlohmann-json3-dev libtomlplusplus-dev
          # the Debian package and its checks (xmllint also validates JUnit XML in tests)
          dpkg-dev file help2man librsvg2-bin lintian desktop-file-utils appstream
          libxml2-utils
          # the fuzz targets: clang, and its libFuzzer and sanitizer runtimes
          clang libclang-rt-14-dev
          # the browser edition: WebAssembly build, tests under Node and Chromium
          emscripten chromium)
# Node comes from Debian unless the machine has one already (which then brings npm).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
