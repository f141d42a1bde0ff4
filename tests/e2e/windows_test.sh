#!/bin/sh
# The Windows build under Wine against the Linux build, run by run: the same output files,
# byte for byte, the same console and the same exit status, for real WADs, damaged input,
# failures, and names with spaces and non-ASCII letters.
# Usage: windows_test.sh LINUX_BINARY WINDOWS_EXE SOURCE_DIR
set -u
linux="$(realpath "$1")"
exe="$(realpath "$2")"
source_dir="$(realpath "$3")"
if ! command -v wine >/dev/null 2>&1; then
    echo "skipped: wine is not installed (Debian packages wine, wine64)"
    exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
passed=0
failed=0

# run_pair LABEL SETUP ARGS...: runs both builds in fresh folders of their own (relative
# paths in ARGS land there), after SETUP (a shell command run in each folder).
run_pair() {
    label="$1"
    setup="$2"
    shift 2
    rm -rf "$work/linux" "$work/windows"
    mkdir -p "$work/linux" "$work/windows"
    (cd "$work/linux" && eval "$setup")
    (cd "$work/windows" && eval "$setup")
    (cd "$work/linux" && "$linux" "$@" >"$work/linux.out" 2>"$work/linux.err")
    linux_status=$?
    (cd "$work/windows" && wine "$exe" "$@" >"$work/windows.out" 2>"$work/windows.err")
    windows_status=$?
    problem=""
    [ "$linux_status" = "$windows_status" ] ||
        problem="exit status $linux_status on Linux, $windows_status on Windows"
    cmp -s "$work/linux.out" "$work/windows.out" || problem="$problem; standard output differs"
    cmp -s "$work/linux.err" "$work/windows.err" || problem="$problem; standard error differs"
    linux_files="$(cd "$work/linux" && find . -type f | sort)"
    windows_files="$(cd "$work/windows" && find . -type f | sort)"
    [ "$linux_files" = "$windows_files" ] || problem="$problem; files [$linux_files] [$windows_files]"
    differing="$(cd "$work/linux" && find . -type f \( -name '*.wad' -o -name '*.pk3' \) | while IFS= read -r file; do
        cmp -s "$file" "$work/windows/$file" || echo "$file"
    done)"
    [ -z "$differing" ] || problem="$problem; differing: $differing"
    if [ -z "$problem" ]; then
        passed=$((passed + 1))
        echo "ok: $label (exit $linux_status)"
    else
        failed=$((failed + 1))
        echo "FAILED: $label: $problem"
        diff "$work/linux.out" "$work/windows.out" | head -5
        diff "$work/linux.err" "$work/windows.err" | head -5
    fi
}

sample="$source_dir/examples/sample.wad"
for options in "" "-engine" "-translate doom"; do
    # shellcheck disable=SC2086
    run_pair "sample $options" : -i "$sample" -o out.wad $options
    for wad in freedoom1.wad freedoom2.wad freedm.wad; do
        path="/usr/share/games/doom/$wad"
        if [ -f "$path" ]; then
            # shellcheck disable=SC2086
            run_pair "$wad $options" : -i "$path" -o out.wad $options
        else
            echo "skipped: $wad is not installed (Debian packages freedoom, freedm)"
        fi
    done
done

# Names with a space and letters outside ASCII, for the input and the output.
odd="$work/a folder with spaces/sämple ü.wad"
mkdir -p "$(dirname "$odd")"
cp "$sample" "$odd"
run_pair "names with spaces and non-ASCII letters" "mkdir -p 'Ausgabe ö'" \
    -i "$odd" -o "Ausgabe ö/konvertiert ä.wad"

# Damaged input: the last map's SECTORS cut off by the end of the file.
head -c 460 "$sample" >"$work/damaged.wad"
dd if="$sample" of="$work/damaged.wad" bs=1 skip="$(($(stat -c %s "$sample") - 160))" \
    seek=460 status=none
run_pair "damaged input" : -i "$work/damaged.wad" -o out.wad
run_pair "existing output" "echo keep >exists.wad" -i "$sample" -o exists.wad
run_pair "missing input" : -i "$work/no such file.wad" -o out.wad
run_pair "output folder missing" : -i "$sample" -o "missing/out.wad"
run_pair "no arguments" :
run_pair "help" : -h
run_pair "unknown game" : -i "$sample" -o out.wad -translate strife

# Archives: map WADs inflated into scratch files, converted and deflated again.
if command -v python3 >/dev/null 2>&1; then
    python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "maps/sample.wad")
    z.writestr("readme.txt", "hello")
    for wad in sys.argv[3:]:
        z.write(wad, "maps/" + wad.rsplit("/", 1)[-1])' "$work/mod.pk3" "$sample" \
        $(ls /usr/share/games/doom/freedm.wad 2>/dev/null)
    for options in "" "-translate doom"; do
        # shellcheck disable=SC2086
        run_pair "archive $options" : -i "$work/mod.pk3" -o out.pk3 $options
    done
    head -c 300 "$work/mod.pk3" >"$work/cut.pk3"
    run_pair "archive cut short" : -i "$work/cut.pk3" -o out.pk3
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
