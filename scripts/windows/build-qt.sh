#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (x86_64-w64-mingw32) with Debian's MinGW-w64 compilers:
# qtbase (Core, Gui, Widgets, Network) and qtserialport, as shared libraries, installed into
# QT_MINGW_PREFIX (default ~/.cache/zeltocontrolvutility/qt-6.4.2-mingw64). A prefix that
# already holds both is reused as it is. About an hour on 2 cores.
#
# The sources are Debian's source packages, fetched with apt-get source. Where the machine's
# package mirror lacks qt6-serialport's source, QT_SERIALPORT_SOURCE names its upstream 6.4.2
# sources instead: a qtserialport-everywhere-src-6.4.2.tar.xz or the folder it unpacks to.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

QT_VERSION=6.4.2
PREFIX=${QT_MINGW_PREFIX:-$HOME/.cache/zeltocontrolvutility/qt-$QT_VERSION-mingw64}
WORK=${QT_MINGW_WORK:-$PREFIX-work}
TOOLCHAIN=$ROOT/scripts/windows/mingw-w64-x86_64.cmake
# What the build needs: the cross compilers, the host Qt's tools (moc, rcc, uic... run on the
# host for the Windows build), dpkg-source for apt-get source.
QT_MINGW_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build
                   qt6-base-dev-tools qt6-base-dev qt6-serialport-dev dpkg-dev xz-utils)

START=$SECONDS
stage() { echo "== [$(date +%H:%M:%S), $((SECONDS - START)) s] $*"; }

if [ -f "$PREFIX/.complete" ]; then
    stage "Qt $QT_VERSION for MinGW is already in $PREFIX"
    exit 0
fi

stage "Packages"
ensure_packages "${QT_MINGW_PACKAGES[@]}"
mkdir -p "$WORK"
cd "$WORK"

# apt-get source needs deb-src entries. When the machine has none, a private sources list
# (deb-src for each deb entry's URIs, suites and components) and a private lists folder serve,
# and the system's own sources stay as they are.
APT_OPTIONS=(-o APT::Sandbox::User=root)
has_deb_src() {
    grep -rhsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources >/dev/null
}
private_sources() {
    local list=$WORK/apt/sources.list
    mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/parts" "$WORK/apt/cache/archives/partial"
    : >"$list"
    # One-line entries.
    grep -hsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
        sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$list" || true
    # deb822 entries: a stanza of Types, URIs, Suites, Components and Signed-By.
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        print "deb-src" (signed != "" ? " [signed-by=" signed "]" : "") " " u[i] " " s[j] " " comps
                }
                types = uris = suites = comps = signed = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
            /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
            END { flush() }
        ' "$file" >>"$list"
    done
    if [ ! -s "$list" ]; then
        echo "No Debian package sources found in /etc/apt to fetch Qt's sources from" >&2
        exit 1
    fi
    APT_OPTIONS+=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$WORK/apt/parts"
                  -o "Dir::State::Lists=$WORK/apt/lists" -o "Dir::Cache=$WORK/apt/cache")
    apt-get "${APT_OPTIONS[@]}" update -q
}

# Unpacks Debian's source package $1, at the version of the installed binary package $2 (the
# host Qt's, whose tools the build runs), into the work folder; prints the folder, or fails.
fetch_debian_source() {
    local package=$1 version dir
    version=$(dpkg-query -W -f='${Version}' "$2")
    dir=$(find "$WORK" -maxdepth 1 -type d -name "$package-$QT_VERSION*" | head -n 1)
    if [ -z "$dir" ]; then
        (cd "$WORK" && apt-get "${APT_OPTIONS[@]}" source -q "$package=$version" >&2) ||
            return 1
        dir=$(find "$WORK" -maxdepth 1 -type d -name "$package-$QT_VERSION*" | head -n 1)
    fi
    [ -n "$dir" ] && echo "$dir"
}

stage "Sources"
has_deb_src || private_sources
QTBASE_SRC=$(fetch_debian_source qt6-base qt6-base-dev) || {
    echo "Could not fetch the source package qt6-base $QT_VERSION" >&2
    exit 1
}
if ! QTSERIALPORT_SRC=$(fetch_debian_source qt6-serialport qt6-serialport-dev); then
    if [ -z "${QT_SERIALPORT_SOURCE:-}" ]; then
        echo "Could not fetch the source package qt6-serialport $QT_VERSION. Set" \
            "QT_SERIALPORT_SOURCE to its upstream sources (a .tar.xz or a folder)." >&2
        exit 1
    fi
    if [ -d "$QT_SERIALPORT_SOURCE" ]; then
        QTSERIALPORT_SRC=$QT_SERIALPORT_SOURCE
    else
        QTSERIALPORT_SRC=$WORK/qtserialport-everywhere-src-$QT_VERSION
        [ -d "$QTSERIALPORT_SRC" ] || tar -xf "$QT_SERIALPORT_SOURCE" -C "$WORK"
    fi
fi
echo "qtbase:       $QTBASE_SRC"
echo "qtserialport: $QTSERIALPORT_SRC"

# OpenGL off, and dynamicgl with it (the Windows platform plugin does not compile with one but
# not the other). Debian's sources lack wintab, so no tablet events. Nothing the programs do not
# use: no SQL, D-Bus, printing, concurrency module, XML or test library.
stage "qtbase: configure"
cmake -S "$QTBASE_SRC" -B "$WORK/build-qtbase" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_testlib=OFF
stage "qtbase: build"
cmake --build "$WORK/build-qtbase" -j "$JOBS"
stage "qtbase: install"
cmake --install "$WORK/build-qtbase"

stage "qtserialport: configure"
rm -rf "$WORK/build-qtserialport"
mkdir -p "$WORK/build-qtserialport"
(cd "$WORK/build-qtserialport" && "$PREFIX/bin/qt-configure-module" "$QTSERIALPORT_SRC")
stage "qtserialport: build"
cmake --build "$WORK/build-qtserialport" -j "$JOBS"
stage "qtserialport: install"
cmake --install "$WORK/build-qtserialport"

touch "$PREFIX/.complete"
stage "Qt $QT_VERSION for MinGW is in $PREFIX"
