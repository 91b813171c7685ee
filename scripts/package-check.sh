#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default build/test)
# and checks it: lintian finds no error, every file lies in the package's own
# paths, the desktop entry and the AppStream data validate, and the installed
# programs answer --version and run an installed example to its result.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/test}")"

cmake --build "$build" -j "$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null 2>&1)
deb="$(ls "$build"/package/velkor_*.deb)"
echo "package: $deb"

lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" || true
lintian --fail-on error --tag-display-limit 0 "$deb" >/dev/null 2>&1

# Files (not folders) outside the package's own places.
stray="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | grep -v -E \
    '^\./usr/(bin/velkor[a-z-]*|share/velkor/.+|share/applications/org\.velkor\.Velkor\.desktop|share/doc/velkor/.+|share/icons/hicolor/[^/]+/apps/org\.velkor\.Velkor\.(png|svg)|share/man/man1/velkor[a-z-]*\.1\.gz|share/metainfo/org\.velkor\.Velkor\.metainfo\.xml|share/mime/packages/org\.velkor\.Velkor\.xml)$' \
    || true)"
if [[ -n "$stray" ]]; then
    echo "files outside the package's paths:" >&2
    echo "$stray" >&2
    exit 1
fi

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.velkor.Velkor.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.velkor.Velkor.metainfo.xml"
xmllint --noout "$root/usr/share/mime/packages/org.velkor.Velkor.xml"

version="$(sed -n 's/^project(Velkor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
for program in "$root"/usr/bin/*; do
    answer="$("$program" --version)"
    [[ "$answer" == "$(basename "$program") $version" ]] ||
        { echo "$program --version said: $answer" >&2; exit 1; }
    # help2man puts "NAME VERSION" into the page's title line.
    zcat "$root/usr/share/man/man1/$(basename "$program").1.gz" |
        grep -q "^\.TH .*\"$(basename "$program") $version\"" ||
        { echo "no manual page of this version for $program" >&2; exit 1; }
done

examples="$root/usr/share/velkor/examples"
report="$("$root/usr/bin/velkor-run" "$examples/hello.asm" --scheme "$examples/hello.sch")"
grep -qx 'result: end' <<<"$report" && grep -qx 'Hello, Velkor!' <<<"$report" ||
    { echo "the installed hello example did not run as expected:" >&2; echo "$report" >&2; exit 1; }
echo "package checks passed"
