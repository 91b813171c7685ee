#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, core libraries only) in build/fuzz and runs each
# for a fixed time on one core. A crash, a sanitizer report, an input slower
# than the per-input timeout or a memory blow-up fails the script; the input
# that did it is kept in build/fuzz/artifacts/TARGET/.
#
#   bash scripts/fuzz.sh [-t SECONDS] [-c CORPUS_DIR] [TARGET...]
#
#   -t SECONDS    how long each target runs (default 40)
#   -c CORPUS_DIR keep what each fuzzer finds in CORPUS_DIR/TARGET and start
#                 from it next time; without it a temporary folder is used
#                 and deleted. The seeds are made afresh from examples/ in
#                 build/fuzz/seeds and never written to.
#   TARGET        program, scheme or velkor_run (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=40
corpus_root=""
while getopts "t:c:" opt; do
    case "$opt" in
    t) seconds="$OPTARG" ;;
    c) corpus_root="$(realpath -m "$OPTARG")" ;;
    *) echo "usage: $0 [-t SECONDS] [-c CORPUS_DIR] [TARGET...]" >&2; exit 64 ;;
    esac
done
shift $((OPTIND - 1))
targets=("$@")
((${#targets[@]})) || targets=(program scheme velkor_run)

bash scripts/install-deps.sh
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELKOR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

# Seeds: every example program, every example board, and every example as a
# whole run (program, zero byte, board, zero byte, one option per line) with
# the options that make it do something.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/program" "$seeds/scheme" "$seeds/velkor_run"
declare -A run_options=(
    [echo]=$'--keys\nHi!\\e'
    [keypad_scan]=$'--press\n6:50:300\n--press\nA:600:900'
    [interrupts]=$'--int-change\n--press\n2:100:150\n--press\n0:300:350'
    [async_bus]=$'--async\n--json'
)
for asm in examples/*.asm; do
    name="$(basename "$asm" .asm)"
    cp "$asm" "$seeds/program/$name"
    cp "examples/$name.sch" "$seeds/scheme/$name"
    { cat "$asm"; printf '\0'; cat "examples/$name.sch"; printf '\0%s' "${run_options[$name]:-}"; } \
        >"$seeds/velkor_run/$name"
done
cat fuzz/program.dict fuzz/options.dict >"$build/velkor_run.dict"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0
for target in "${targets[@]}"; do
    case "$target" in
    program) dict=fuzz/program.dict ;;
    scheme) dict=fuzz/scheme.dict ;;
    velkor_run) dict="$build/velkor_run.dict" ;;
    *) echo "unknown fuzz target $target" >&2; exit 64 ;;
    esac
    corpus="${corpus_root:-$tmp}/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    log="$tmp/$target.log"
    echo "fuzzing $target for $seconds s"
    if "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=15 -rss_limit_mb=2048 \
        -max_len=8192 -dict="$dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" "$seeds/$target" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    else
        status=1
        tail -n 80 "$log"
        echo "FAILED: $target (the input is named above: 'Test unit written to');" \
            "run it again with $build/fuzz/${target}_fuzzer FILE" >&2
    fi
done
exit "$status"
