#!/usr/bin/env bash
# The package's whole round, on this machine and system-wide (needs root): builds the package
# (scripts/package.sh), runs lintian, installs it with dpkg -i, validates the menu entry and the
# metainfo, reads `man zcv`, then as an unprivileged user (uid 65534, with a home of its own)
# asks the programs for their version, starts the window offscreen, maps a port to zcv-sim,
# checks that the choice is kept in that user's configuration folder and that a job runs on
# it. Then the nightly site backup: its systemd units where they belong, each verified, their
# exposure figure, the user zcv-site the maintainer scripts made, and the service's own command
# line, as its unit gives it, run as that user against zcv-sim with a temporary state folder and
# a store that pushes to a local bare repository; a COM number refused there. Last it removes and purges the package, which must keep the site
# backups and their user. Not part of the test suite: it changes the system.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "package-check.sh installs the package system-wide: run it as root." >&2
    exit 1
fi
# git: the store of the service's site (the package only recommends it).
ensure_packages lintian help2man desktop-file-utils appstream man-db systemd adduser git

PACKAGE=zeltocontrolvutility
USER_ID=65534 # nobody
WORK=$(mktemp -d)
chmod 0755 "$WORK"
SIM_PID=
GUI_PID=
INSTALLED=0
UNIT_DIR=/lib/systemd/system
SITES=/etc/zeltocontrolvutility/sites
CHECK_SITE="Package Check" # a blank, as instance names may hold, escaped by systemd-escape
KEPT_STATE=/var/lib/zeltocontrolvutility/package-check
SITE_USER_BEFORE=$(getent passwd zcv-site || true)

cleanup() {
    local pid
    for pid in $GUI_PID $SIM_PID; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$INSTALLED" = 1 ]; then
        apt-get remove -y -q "$PACKAGE" >/dev/null 2>&1 || true
    fi
    # What the check itself left: its site files and state, and the user when it made it.
    rm -f "$SITES/$CHECK_SITE.ini" "$SITES/$CHECK_SITE COM.ini"
    rm -rf "$KEPT_STATE"
    rmdir "$SITES" /etc/zeltocontrolvutility /var/lib/zeltocontrolvutility 2>/dev/null || true
    if [ -z "$SITE_USER_BEFORE" ] && getent passwd zcv-site >/dev/null; then
        deluser --system zcv-site >/dev/null 2>&1 || true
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
# environment and no display. In the background, "${AS_USER[@]}" COMMAND... & instead: the
# program then has the PID that $! gives (setpriv and env each exec the next), so that it can
# be ended.
USER_HOME=$WORK/home
AS_USER=(setpriv --reuid="$USER_ID" --regid="$USER_ID" --clear-groups
         env -i HOME="$USER_HOME" PATH=/usr/bin:/bin LANG=C.UTF-8
         XDG_RUNTIME_DIR="$USER_HOME/runtime" QT_QPA_PLATFORM=offscreen)
as_user() { "${AS_USER[@]}" "$@"; }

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
"${AS_USER[@]}" ZeltoControlVUtility >"$WORK/gui.log" 2>&1 &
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
"${AS_USER[@]}" zcv-sim --link "$SIM_LINK" >"$WORK/sim.log" 2>&1 &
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

step "The nightly site backup: units, user and hardening"
for unit in zcv-site-backup@.service zcv-site-backup@.timer; do
    dpkg -L "$PACKAGE" | grep -qxF "$UNIT_DIR/$unit" || fail "$unit is not in $UNIT_DIR"
done
echo "units: $UNIT_DIR/zcv-site-backup@.service, $UNIT_DIR/zcv-site-backup@.timer"
instance=$(systemd-escape "$CHECK_SITE")
verified=$(systemd-analyze verify "zcv-site-backup@$instance.service" \
    "zcv-site-backup@$instance.timer" 2>&1) || fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"
echo "systemd-analyze verify zcv-site-backup@$instance.service and .timer: nothing to say"
systemd-analyze security --offline=true "zcv-site-backup@$instance.service" | tail -n 1
getent passwd zcv-site >/dev/null || fail "the package made no user zcv-site"
id -nG zcv-site | tr ' ' '\n' | grep -qx dialout || fail "zcv-site is not in the group dialout"
[ -d "$SITES" ] || fail "$SITES is missing"
echo "user: $(id zcv-site)"

step "The service's command line, as zcv-site, against zcv-sim"
# What systemd would run: ExecStart of the unit with the instance's specifiers and the state
# folder put in; the state folder as StateDirectory= and StateDirectoryMode= make it.
AS_SITE_USER=(setpriv --reuid=zcv-site --regid=zcv-site --init-groups
              env -i HOME=/nonexistent PATH=/usr/bin:/bin LANG=C.UTF-8)
as_site_user() { "${AS_SITE_USER[@]}" "$@"; }
SITE_WORK=$WORK/site
STATE=$WORK/state/$instance
install -d -o zcv-site -g zcv-site -m 0750 "$SITE_WORK" "$WORK/state" "$STATE"
"${AS_SITE_USER[@]}" zcv-sim --recipes 3 --link "$SITE_WORK/ttyUnit1" >"$WORK/site-sim.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 50); do
    [ -e "$SITE_WORK/ttyUnit1" ] && break
    sleep 0.1
done
[ -e "$SITE_WORK/ttyUnit1" ] || fail "zcv-sim made no device: $(cat "$WORK/site-sim.log")"
# The store's server: a bare repository of the service's user.
SERVER=$SITE_WORK/plants.git
as_site_user git init --quiet --bare -- "$SERVER"
printf '[Site]\nName=%s\nStore=git\nRemote=%s\n\n[Unit 1]\nPort=%s\n' "$CHECK_SITE" "$SERVER" \
    "$SITE_WORK/ttyUnit1" >"$SITES/$CHECK_SITE.ini"
exec_start=$(sed -n 's/^ExecStart=//p' "$UNIT_DIR/zcv-site-backup@.service")
exec_start=${exec_start//%I/$CHECK_SITE}
exec_start=${exec_start//%i/$instance}
exec_start=${exec_start//\$\{STATE_DIRECTORY\}/$STATE}
echo "ExecStart: $exec_start"
eval "set -- $exec_start"
as_site_user "$@" >"$WORK/service.out" 2>&1 || fail "the service's command failed: $(cat "$WORK/service.out")"
cat "$WORK/service.out"
for file in "Unit 1/System.ZC5" "Unit 1/Recipes.ZC5" last-run.json site-log.csv; do
    [ -f "$STATE/$file" ] || fail "no $file in the state folder"
done
grep -q '"exitStatus": 0' "$STATE/last-run.json" || fail "last-run.json: $(cat "$STATE/last-run.json")"
grep -q '"pushed": true' "$STATE/last-run.json" || fail "not pushed: $(cat "$STATE/last-run.json")"
# The branch made from the site's name, one commit holding the pair as the state folder does.
subjects=$(as_site_user git --git-dir="$SERVER" log --format=%s package-check --)
[ "$subjects" = "Package Check: Unit 1 (first backup)" ] || fail "the server's branch: $subjects"
for file in "Unit 1/System.ZC5" "Unit 1/Recipes.ZC5"; do
    [ "$(as_site_user git --git-dir="$SERVER" rev-parse "package-check:$file")" = \
        "$(as_site_user git hash-object -- "$STATE/$file")" ] || fail "$file differs on the server"
done
echo "committed and pushed to $SERVER: $subjects"
[ "$(stat -c %U:%G "$STATE/Unit 1/Recipes.ZC5")" = zcv-site:zcv-site ] ||
    fail "the backup is not zcv-site's"
echo "backed up into $STATE, with last-run.json and site-log.csv"
kill "$SIM_PID" 2>/dev/null || true
wait "$SIM_PID" 2>/dev/null || true
SIM_PID=

step "A COM number under the service is refused"
printf '[Site]\n\n[Unit 1]\nPort=3\n' >"$SITES/$CHECK_SITE COM.ini"
status=0
as_site_user zcv site backup "$SITES/$CHECK_SITE COM.ini" --dir "$STATE" >"$WORK/com.out" 2>&1 ||
    status=$?
[ "$status" = 2 ] || fail "exit $status for a COM number: $(cat "$WORK/com.out")"
grep -qF "COM3 has no mapping; give a device path or an address" "$WORK/com.out" ||
    fail "no clear error for a COM number: $(cat "$WORK/com.out")"
head -n 1 "$WORK/com.out"
# Kept where the service keeps its backups, to see that a purge leaves them.
mkdir -p "$(dirname "$KEPT_STATE")"
cp -a "$STATE" "$KEPT_STATE"

step "Remove with apt-get remove"
files=$(dpkg -L "$PACKAGE" | while read -r f; do [ -d "$f" ] || echo "$f"; done)
apt-get remove -y -q "$PACKAGE"
INSTALLED=0
status=$(dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null || echo not-installed)
# Its postrm, which acts on purge, keeps it known to dpkg until then.
[ "$status" = config-files ] || fail "after removal $PACKAGE is \"$status\""
left=$(for f in $files; do [ ! -e "$f" ] || echo "$f"; done)
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "/usr/share/$PACKAGE" ] || fail "/usr/share/$PACKAGE is left behind"

step "Purge: the site backups and their user stay"
dpkg --purge "$PACKAGE"
status=$(dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || fail "after the purge $PACKAGE is \"$status\""
[ -f "$KEPT_STATE/Unit 1/Recipes.ZC5" ] || fail "the purge took the site backups"
getent passwd zcv-site >/dev/null || fail "the purge took the user zcv-site"
echo "$KEPT_STATE and the user zcv-site are still there"

step "Package check passed: $(basename "$deb")"
