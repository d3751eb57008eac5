#!/usr/bin/env bash
# The package's whole round, on this machine and system-wide (needs root): builds the package
# (scripts/package.sh), runs lintian, installs it with dpkg -i, validates the menu entry and the
# metainfo, reads `man zcv`, then as an unprivileged user (uid 65534, with a home of its own)
# asks the programs for their version, starts the window offscreen, maps a port to zcv-sim,
# checks that the choice is kept in that user's configuration folder and that a job runs on
# it, and removes the package again. Not part of the test suite: it changes the system.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "package-check.sh installs the package system-wide: run it as root." >&2
    exit 1
fi
ensure_packages lintian help2man desktop-file-utils appstream man-db

PACKAGE=zeltocontrolvutility
USER_ID=65534 # nobody
WORK=$(mktemp -d)
chmod 0755 "$WORK"
SIM_PID=
GUI_PID=
INSTALLED=0

cleanup() {
    local pid
    for pid in $GUI_PID $SIM_PID; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$INSTALLED" = 1 ]; then
        apt-get remove -y -q "$PACKAGE" >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# as_user COMMAND...: runs COMMAND as the unprivileged user, in its home, with a clean
# environment and no display.
USER_HOME=$WORK/home
as_user() {
    setpriv --reuid="$USER_ID" --regid="$USER_ID" --clear-groups \
        env -i HOME="$USER_HOME" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$USER_HOME/runtime" QT_QPA_PLATFORM=offscreen "$@"
}

step "Build the package"
deb=$(JOBS=$JOBS "$ROOT/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh made no package"
echo "$deb"

step "lintian"
install -d -o "$USER_ID" -g "$USER_ID" -m 0700 "$USER_HOME" "$USER_HOME/runtime"
cp "$deb" "$WORK/" # where the unprivileged user can read it: lintian wants no root
as_user lintian --display-info --pedantic --fail-on error "$WORK/$(basename "$deb")" ||
    fail "lintian reports errors"
echo "lintian: no errors"

step "Install with dpkg -i"
if dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q 'ok installed'; then
    echo "An earlier $PACKAGE is installed; removing it first."
    apt-get remove -y -q "$PACKAGE"
fi
INSTALLED=1
dpkg -i "$deb"
for program in ZeltoControlVUtility zcv zcv-sim; do
    [ -x "/usr/bin/$program" ] || fail "/usr/bin/$program is missing"
done
[ -f "/usr/share/$PACKAGE/help.txt" ] || fail "help.txt is missing"

step "Menu entry, icon and metainfo"
desktop=$(dpkg -L "$PACKAGE" | grep '^/usr/share/applications/.*\.desktop$')
metainfo=$(dpkg -L "$PACKAGE" | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
echo "desktop-file-validate: $desktop passes"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: $metainfo"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [ -f "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
echo "Icon $icon: scalable and 16 to 256 pixels"

step "man zcv"
for page in zcv zcv-sim ZeltoControlVUtility; do
    MANPAGER=cat MANWIDTH=80 man "$page" >"$WORK/$page.man" 2>"$WORK/man.err" ||
        fail "man $page: $(cat "$WORK/man.err")"
done
grep -q 'zcv ports' "$WORK/zcv.man" || fail "man zcv does not describe the commands"
head -n 5 "$WORK/zcv.man"

step "As root: the settings are root's own, not beside the installed programs"
mkdir -p "$WORK/root-home"
root_ports=$(env -u XDG_CONFIG_HOME HOME="$WORK/root-home" zcv ports)
grep -qxF "Settings file: $WORK/root-home/.config/ZeltoControlVUtility/config.ini" \
    <<<"$root_ports" || fail "zcv ports as root names another file: $root_ports"
echo "$root_ports" | head -n 1

step "As uid $USER_ID: --version"
version=$(as_user zcv --version)
echo "$version"
grep -q '^zcv KQ0917 V7\.6$' <<<"$version" || fail "zcv --version: $version"
gui_version=$(as_user env -u QT_QPA_PLATFORM ZeltoControlVUtility --version)
echo "$gui_version"
grep -q '^ZeltoControlVUtility KQ0917 V7\.6$' <<<"$gui_version" ||
    fail "ZeltoControlVUtility --version: $gui_version"

step "As uid $USER_ID: the window saves its first port choice in the user's folder"
USER_CONFIG=$USER_HOME/.config/ZeltoControlVUtility/config.ini
as_user ZeltoControlVUtility >"$WORK/gui.log" 2>&1 &
GUI_PID=$!
for _ in $(seq 100); do
    [ -f "$USER_CONFIG" ] && break
    kill -0 "$GUI_PID" 2>/dev/null || break
    sleep 0.1
done
kill "$GUI_PID" 2>/dev/null || true
wait "$GUI_PID" 2>/dev/null || true
GUI_PID=
[ -f "$USER_CONFIG" ] || fail "the window saved no config.ini in $USER_CONFIG: $(cat "$WORK/gui.log")"
grep -q '^Port=1' "$USER_CONFIG" || fail "no Port=1 in $USER_CONFIG"
[ "$(stat -c %u "$USER_CONFIG")" = "$USER_ID" ] || fail "$USER_CONFIG is not the user's"
[ ! -e /usr/bin/config.ini ] || fail "a config.ini appeared in /usr/bin"
echo "$USER_CONFIG:"
cat "$USER_CONFIG"

step "As uid $USER_ID: COM1 mapped to zcv-sim, and a job on it"
SIM_LINK=$USER_HOME/ttyZCV0
as_user zcv-sim --link "$SIM_LINK" >"$WORK/sim.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 50); do
    [ -e "$SIM_LINK" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || fail "zcv-sim did not start: $(cat "$WORK/sim.log")"
    sleep 0.1
done
[ -e "$SIM_LINK" ] || fail "zcv-sim made no device at $SIM_LINK"
ports_help=$(as_user zcv ports --help 2>&1 || true)
if grep -q -- '--assign' <<<"$ports_help"; then
    as_user zcv ports --assign 1 "$SIM_LINK"
else
    # The settings route: [Ports] COM1 written into the file the window made (in place, so
    # that it stays the user's).
    set_ini "$USER_CONFIG" Ports COM1 "$SIM_LINK"
fi
ports=$(as_user zcv ports)
echo "$ports"
grep -qxF "Settings file: $USER_CONFIG" <<<"$ports" || fail "zcv ports names another file"
grep -qE "^COM1 +$SIM_LINK +opens$" <<<"$ports" || fail "COM1 does not open zcv-sim"
grep -qxF "Saved port: COM1 ($SIM_LINK)" <<<"$ports" || fail "the saved port is not COM1"
as_user zcv mixlog --file "$USER_HOME/mixlog.txt" || fail "zcv mixlog on the saved port"
[ -s "$USER_HOME/mixlog.txt" ] || fail "the mix log is empty"
kill "$SIM_PID" 2>/dev/null || true
wait "$SIM_PID" 2>/dev/null || true
SIM_PID=

step "Remove with apt-get remove"
files=$(dpkg -L "$PACKAGE" | while read -r f; do [ -d "$f" ] || echo "$f"; done)
apt-get remove -y -q "$PACKAGE"
INSTALLED=0
status=$(dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || fail "after removal $PACKAGE is \"$status\""
left=$(for f in $files; do [ ! -e "$f" ] || echo "$f"; done)
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "/usr/share/$PACKAGE" ] || fail "/usr/share/$PACKAGE is left behind"

step "Package check passed: $(basename "$deb")"
