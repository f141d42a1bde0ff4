#!/bin/sh
# The folder conversion, by examples/convert-folder and by the README's one-liner, over a
# folder holding the Freedoom WADs, the sample and a damaged WAD.
# Usage: batch_test.sh MAPQUILL SOURCE_DIR
set -eu
mapquill="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

setup() {
    rm -rf "$work/wads"
    mkdir -p "$work/wads/sub dir"
    for wad in freedoom1.wad freedoom2.wad freedm.wad; do
        [ -f "/usr/share/games/doom/$wad" ] && ln -s "/usr/share/games/doom/$wad" "$work/wads/$wad"
    done
    cp "$source_dir/examples/sample.wad" "$work/wads/sub dir/Sample.WAD"
    printf 'PWAD\001' >"$work/wads/damaged.wad" # a header cut short
    if command -v python3 >/dev/null 2>&1; then
        python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "maps/sample.wad")' "$work/wads/mod.pk3" "$source_dir/examples/sample.wad"
    fi
}

check_outputs() {
    [ -f "$work/wads/sub dir/Sample-udmf.WAD" ] || fail "no output for the sample"
    [ -f "$work/wads/damaged-udmf.wad" ] || fail "no output for the damaged WAD"
    if [ -e "$work/wads/mod.pk3" ]; then
        [ -f "$work/wads/mod-udmf.pk3" ] || fail "no output for the archive"
    fi
    for wad in freedoom1 freedoom2 freedm; do
        if [ -e "$work/wads/$wad.wad" ]; then
            [ -f "$work/wads/$wad-udmf.wad" ] || fail "no output for $wad"
        fi
    done
}

setup
if "$source_dir/examples/convert-folder" "$work/wads" "$mapquill" >"$work/report"; then
    fail "the damaged WAD was not reported"
fi
[ "$(cat "$work/report")" = "exit 2: $work/wads/damaged.wad" ] || fail "report: $(cat "$work/report")"
check_outputs
# A second run finds every output in place: each input now fails with exit 1, nothing changes.
before="$(cksum "$work/wads/sub dir/Sample-udmf.WAD")"
"$source_dir/examples/convert-folder" "$work/wads" "$mapquill" >"$work/report" || true
grep -q "exit 1: $work/wads/sub dir/Sample.WAD" "$work/report" || fail "rerun: $(cat "$work/report")"
[ "$before" = "$(cksum "$work/wads/sub dir/Sample-udmf.WAD")" ] || fail "rerun changed an output"

# The README's one-liner, with the folder and the binary put in.
setup
line="$(sed -n '/^## Converting many WADs/,/^## /p' "$source_dir/README.md" | grep -m1 '^    find ')"
[ -n "$line" ] || fail "no one-liner in the README"
mkdir -p "$work/bin"
ln -sf "$mapquill" "$work/bin/mapquill"
line="$(echo "$line" | sed "s|~/wads|\"$work/wads\"|")"
PATH="$work/bin:$PATH" sh -c "$line" >"$work/report"
[ "$(cat "$work/report")" = "exit 2: $work/wads/damaged.wad" ] || fail "one-liner: $(cat "$work/report")"
check_outputs
echo "batch conversion: ok"
