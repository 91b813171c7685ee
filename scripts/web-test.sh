#!/usr/bin/env bash
# The browser edition: builds the core libraries and their GoogleTest suites
# with Emscripten and runs the suites under Node, then builds the page and runs
# the browser tests in headless Chromium. Expects scripts/install-deps.sh to
# have run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
build=build/web

# Debian's emscripten ships every system library prebuilt in its frozen cache,
# so nothing is built there. Without it (another Emscripten), the libraries are
# built once into a cache inside the build folder.
if [[ ! -f /usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libc.a ]]; then
    mkdir -p "$build/em-cache"
    export EM_CACHE="$PWD/$build/em-cache" EM_FROZEN_CACHE=
fi
# Emscripten's JavaScript tools need Debian's node modules (acorn), which a Node
# from elsewhere does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The page's npm packages first: the build bundles the program editor from them,
# and the browser tests use puppeteer-core (which must not download a browser).
export PUPPETEER_SKIP_DOWNLOAD=1
(cd web && npm ci --no-audit --no-fund)
# Node runs the tests without its fetch, which this Emscripten would take for a
# web browser (and without the threads flag the toolchain adds, which newer Nodes refuse).
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKOR_WEB=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Browser tests: puppeteer-core from the lock file drives Debian's Chromium.
VELKOR_SITE="$PWD/$build/web/site" CHROMIUM=/usr/bin/chromium npm --prefix web test
