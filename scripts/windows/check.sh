#!/usr/bin/env bash
# Checks the Windows build under Wine, headless on Xvfb, against zcv-sim of a Linux build:
#   1. zcv.exe --version and zcv.exe ports;
#   2. zcv.exe backup --fast through ser2net's RFC 2217 port in front of zcv-sim: the files must
#      be the Linux zcv's, byte for byte, the header line aside; then zcv.exe compare through
#      COM2, mapped to that address in config.ini, finds no difference;
#   3. the same through COM1 (Wine's dosdevices/com1 linked to zcv-sim's pseudo-terminal): only
#      reported, as Wine's serial emulation does not yet carry QSerialPort;
#   4. the window started, and a screenshot of it saved (build-windows/check/window.png);
#   5. the installer run silently, the installed zcv.exe --version, and the uninstaller run
#      and waited for.
# Prints each step's result; exits 1 when a step other than 3 failed. Runs package.sh first
# (which builds Qt for MinGW when needed); steps 1 to 4 run the programs of its portable zip. Wine's prefix is private to the check:
# build-windows/wine (or WINEPREFIX).
set -uo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$HERE/../common.sh"

DIR=${WINDOWS_BUILD_DIR:-$ROOT/build-windows}
# Wine to run the programs, Xvfb for their screen, ser2net as the device server, and what finds
# a window and takes its picture.
CHECK_PACKAGES=(wine wine64 xvfb ser2net x11-utils imagemagick)
ensure_packages "${BUILD_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"

mapfile -t made < <("$HERE/package.sh" | tail -n 2)
SETUP=${made[0]:-}
ZIP=${made[1]:-}
if [ ! -f "$SETUP" ] || [ ! -f "$ZIP" ]; then
    echo "FAIL: scripts/windows/package.sh made no installer or no zip" >&2
    exit 1
fi

# zcv and zcv-sim for Linux, to compare with and to answer.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    configure "$BUILD_DIR"
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target zcv zcv-sim >/dev/null
LINUX_BIN=$BUILD_DIR/bin

OUT=$DIR/check
rm -rf "$OUT"
mkdir -p "$OUT"
# The programs run from the portable zip, as a user would unpack it.
(cd "$OUT" && cmake -E tar xf "$ZIP")
BIN=$(find "$OUT" -maxdepth 2 -name zcv.exe -printf '%h\n' | head -n 1)
export WINEPREFIX=${WINEPREFIX:-$DIR/wine}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
FAILED=0
pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    FAILED=1
}
report() { echo "REPORT: $*"; }

SIM_PID=
SERVER_PID=
XVFB_PID=
cleanup() {
    wineserver -k 2>/dev/null
    kill $SIM_PID $SERVER_PID $XVFB_PID 2>/dev/null
    wait $SIM_PID $SERVER_PID $XVFB_PID 2>/dev/null
}
trap cleanup EXIT

# A screen of its own.
DISPLAY_NUMBER=$((90 + RANDOM % 100))
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do
    DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NUMBER

echo "Wine prefix $WINEPREFIX"
wineboot --init >"$OUT/wineboot.log" 2>&1
wineserver -w

# The unit, on a pseudo-terminal. Wine's COM1 is that terminal; COM2 to COM10 lead nowhere, so
# that Wine's own choice of the machine's serial devices (/dev/ttyS0...), whose open does not
# return under Wine, stays out of the ports that zcv probes.
start_sim "$LINUX_BIN" "$OUT/sim.out" --recipes 10
for n in $(seq 10); do
    target=/dev/null
    [ "$n" = 1 ] && target=$DEVICE
    wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$target" /f >/dev/null 2>&1
done
wineserver -k 2>/dev/null
rm -f "$WINEPREFIX"/dosdevices/com*
ln -sfn "$DEVICE" "$WINEPREFIX/dosdevices/com1"

# wine_run SECONDS NAME PROGRAM [ARGS...]: runs a Windows program, its output in $OUT/NAME.out;
# returns its exit status (124 when it ran out of time).
wine_run() {
    local seconds=$1 name=$2
    shift 2
    timeout "$seconds" wine "$@" >"$OUT/$name.out" 2>&1
}
# The Windows path of a Linux one: Wine's drive Z: is the root.
winpath() { echo "Z:$1"; }

# 1. The version and the ports.
if wine_run 60 version "$BIN/zcv.exe" --version &&
    grep -q "KQ0917" "$OUT/version.out"; then
    pass "zcv.exe --version: $(tr -d '\r' <"$OUT/version.out" | head -n 1)"
else
    fail "zcv.exe --version: $(tr -d '\r' <"$OUT/version.out" | head -n 3)"
fi
if wine_run 60 ports "$BIN/zcv.exe" ports && grep -q '^COM1 .* opens' "$OUT/ports.out"; then
    pass "zcv.exe ports: $(tr -d '\r' <"$OUT/ports.out" | grep '^COM1 ' | tr -s ' ')"
else
    fail "zcv.exe ports (exit $?): $(tr -d '\r' <"$OUT/ports.out" | head -n 3)"
fi

# 2. A backup through RFC 2217, by Windows' zcv and by Linux' zcv, from the same unit.
start_ser2net "$DEVICE" "$OUT"
ADDRESS=rfc2217://127.0.0.1:$PORT
mkdir -p "$OUT/windows" "$OUT/linux"
if wine_run 300 backup-rfc2217 "$BIN/zcv.exe" --quiet backup --fast --port "$ADDRESS" \
    --dir "$(winpath "$OUT/windows")"; then
    "$LINUX_BIN/zcv" --quiet backup --fast --port "$ADDRESS" --dir "$OUT/linux" \
        >"$OUT/backup-linux.out" 2>&1
    same=1
    for file in System.ZC5 Recipes.ZC5; do
        if [ ! -f "$OUT/linux/$file" ] ||
            ! cmp -s <(tail -n +2 "$OUT/windows/$file") <(tail -n +2 "$OUT/linux/$file"); then
            same=0
            fail "zcv.exe backup through $ADDRESS: $file differs from Linux zcv's"
        fi
    done
    [ "$same" = 1 ] && pass "zcv.exe backup through $ADDRESS: System.ZC5 and Recipes.ZC5" \
        "($(wc -l <"$OUT/windows/Recipes.ZC5") lines) the same as Linux zcv's, line 1 aside"
    # The [Ports] mapping: COM2 named in the portable copy's config.ini as the device server's
    # address; a compare through it (--port 2: a bare COM2 would be the device itself) with the
    # backup just made finds no difference.
    set_ini "$BIN/config.ini" Ports COM2 "$ADDRESS"
    if wine_run 300 compare-com2 "$BIN/zcv.exe" --quiet compare --fast --port 2 \
        --dir "$(winpath "$OUT/windows")"; then
        pass "zcv.exe compare through COM2 (config.ini: COM2=$ADDRESS):" \
            "$(tr -d '\r' <"$OUT/compare-com2.out" | tail -n 1)"
    else
        fail "zcv.exe compare through COM2 (exit $?): $(tr -d '\r' <"$OUT/compare-com2.out" | tail -n 3)"
    fi
else
    fail "zcv.exe backup through $ADDRESS (exit $?): $(tr -d '\r' <"$OUT/backup-rfc2217.out" | tail -n 3)"
fi
kill "$SERVER_PID" 2>/dev/null
wait "$SERVER_PID" 2>/dev/null
SERVER_PID=

# 3. The same through COM1. Reported, not failed on. (Its files are not named com1: that is a
# device name on Windows.)
mkdir -p "$OUT/serial"
wine_run 60 backup-com1 "$BIN/zcv.exe" --quiet --trace "$(winpath "$OUT/serial.trace")" \
    backup --fast --port COM1 --dir "$(winpath "$OUT/serial")"
status=$?
# What crossed the line, from the wire trace: commands sent, replies heard.
line="$(grep -c '^ *[0-9.]* >' "$OUT/serial.trace" 2>/dev/null) sent, $(grep -c '^ *[0-9.]* <' \
    "$OUT/serial.trace" 2>/dev/null) received (wire trace $OUT/serial.trace)"
if [ "$status" = 124 ]; then
    report "zcv.exe backup through COM1 ($DEVICE): no end within 60 s;" \
        "$(wc -c <"$OUT/backup-com1.out") bytes of output; $line"
elif [ "$status" = 0 ]; then
    report "zcv.exe backup through COM1 ($DEVICE): succeeded; $(tr -d '\r' <"$OUT/backup-com1.out" | tail -n 1)"
else
    report "zcv.exe backup through COM1 ($DEVICE): exit $status:" \
        "$(tr -d '\r' <"$OUT/backup-com1.out" | tail -n 2); $line"
fi
wineserver -k 2>/dev/null
kill "$SIM_PID" 2>/dev/null
wait "$SIM_PID" 2>/dev/null
SIM_PID=

# 4. The window, and a picture of it.
wine "$BIN/ZeltoControlVUtility.exe" >"$OUT/window.out" 2>&1 &
window=
for _ in $(seq 120); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -o '"Zelto-Control V Utility[^"]*"' | head -n 1)
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -n "$window" ]; then
    sleep 2 # its first paint
    if import -window root "$OUT/window.png" 2>"$OUT/screenshot.err"; then
        pass "the window started: $window; screenshot $OUT/window.png"
    else
        fail "the window started ($window), but no screenshot: $(head -n 1 "$OUT/screenshot.err")"
    fi
else
    fail "no window within 60 s: $(tr -d '\r' <"$OUT/window.out" | tail -n 3)"
fi
wineserver -k 2>/dev/null
wineserver -w

# 5. The installer, the installed program, the uninstaller.
INSTALLED="$WINEPREFIX/drive_c/Program Files/Zelto-Control V Utility"
if wine_run 300 setup "$SETUP" /S && [ -f "$INSTALLED/bin/zcv.exe" ]; then
    pass "installed silently into C:\\Program Files\\Zelto-Control V Utility"
    menu=$(find "$WINEPREFIX/drive_c" -iname 'Zelto-Control V Utility*.lnk' | head -n 1)
    if [ -n "$menu" ]; then
        pass "Start-menu entry: ${menu#"$WINEPREFIX/drive_c/"}"
    else
        fail "no Start-menu entry"
    fi
    if wine_run 60 installed-version "$INSTALLED/bin/zcv.exe" --version &&
        grep -q "KQ0917" "$OUT/installed-version.out"; then
        pass "installed zcv.exe --version: $(tr -d '\r' <"$OUT/installed-version.out" | head -n 1)"
    else
        fail "installed zcv.exe --version: $(tr -d '\r' <"$OUT/installed-version.out" | head -n 3)"
    fi
    # _?= runs the uninstaller in place, so that waiting for it waits for the uninstall. The
    # folder's short name, as _?= takes the rest of the line and Wine would quote a space.
    folder=$(winepath -s 'C:\Program Files\Zelto-Control V Utility' | tr -d '\r')
    if wine_run 300 uninstall "$INSTALLED/Uninstall.exe" /S "_?=$folder" &&
        [ ! -e "$INSTALLED/bin/zcv.exe" ]; then
        pass "uninstalled: the programs are gone (Uninstall.exe stays, as _?= leaves it)"
    else
        fail "the uninstaller left $(find "$INSTALLED" -type f 2>/dev/null | wc -l) files"
    fi
else
    fail "the installer (exit $?): $(tr -d '\r' <"$OUT/setup.out" | tail -n 3)"
fi

if [ "$FAILED" = 0 ]; then
    echo "All checks passed"
fi
exit "$FAILED"
