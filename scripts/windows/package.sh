#!/usr/bin/env bash
# Cross-builds ZeltoControlVUtility.exe and zcv.exe for 64-bit Windows against the Qt of
# build-qt.sh (built first when its prefix is not there yet), then makes in build-windows
# (WINDOWS_BUILD_DIR):
#   - ZeltoControlVUtility-<version>-setup.exe, the installer (CPack's NSIS generator): the
#     programs with the DLLs they load, help.txt and the marker, a Start-menu entry, the icon
#     and an uninstaller;
#   - ZeltoControlVUtility-<version>-portable.zip: the programs, the DLLs, help.txt and a
#     config.ini beside them, so that the settings stay in that folder.
# Prints the two files' paths on its last two lines.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$HERE/../common.sh"

PREFIX=${QT_MINGW_PREFIX:-$HOME/.cache/zeltocontrolvutility/qt-6.4.2-mingw64}
DIR=${WINDOWS_BUILD_DIR:-$ROOT/build-windows}
TRIPLET=x86_64-w64-mingw32
# The cross compilers and the host Qt's tools; NSIS; rsvg-convert and icotool for the icon.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build
                  qt6-base-dev-tools nsis librsvg2-bin icoutils)
ensure_packages "${WINDOWS_PACKAGES[@]}"

if [ ! -f "$PREFIX/.complete" ]; then
    echo "No Qt for MinGW in $PREFIX yet: building it first (about an hour)"
    QT_MINGW_PREFIX=$PREFIX "$HERE/build-qt.sh"
fi

# The runtime folder: what the programs load, gathered below and installed beside them.
RUNTIME=$DIR/runtime
"$PREFIX/bin/qt-cmake" -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$HERE/mingw-w64-x86_64.cmake" -DZCV_WINDOWS_RUNTIME="$RUNTIME"
cmake --build "$DIR" -j "$JOBS"

# The Qt plugins the programs load at run time: the Windows platform and the native style.
PLUGINS=(platforms/qwindows.dll styles/qwindowsvistastyle.dll)
# Where the DLLs they import come from: Qt, then the compiler's runtime.
SEARCH=("$PREFIX/bin"
        "$(dirname "$("$TRIPLET-g++-posix" -print-file-name=libstdc++-6.dll)")"
        "/usr/$TRIPLET/lib")

# Copies the DLLs that the PE files given import, and theirs in turn, into the runtime folder.
# A DLL found in none of the folders is Windows' own.
gather_dlls() {
    local queue=("$@") file dll folder
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            [ -f "$RUNTIME/$dll" ] && continue
            for folder in "${SEARCH[@]}"; do
                if [ -f "$folder/$dll" ]; then
                    cp "$folder/$dll" "$RUNTIME/"
                    queue+=("$RUNTIME/$dll")
                    break
                fi
            done
        done < <("$TRIPLET-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
    done
}

rm -rf "$RUNTIME"
mkdir -p "$RUNTIME"
plugin_files=()
for plugin in "${PLUGINS[@]}"; do
    mkdir -p "$RUNTIME/$(dirname "$plugin")"
    cp "$PREFIX/plugins/$plugin" "$RUNTIME/$plugin"
    plugin_files+=("$RUNTIME/$plugin")
done
gather_dlls "$DIR/bin/ZeltoControlVUtility.exe" "$DIR/bin/zcv.exe" "${plugin_files[@]}"
find "$RUNTIME" -name '*.dll' -exec "$TRIPLET-strip" --strip-unneeded {} +
echo "Beside the programs: $(cd "$RUNTIME" && find . -name '*.dll' | sed 's|^\./||' | sort | tr '\n' ' ')"

# The installer.
rm -f "$DIR"/*-setup.exe
(cd "$DIR" && cpack -G NSIS)
SETUP=$(ls "$DIR"/*-setup.exe)

# The portable zip. No marker: a config.ini beside the programs keeps the settings there.
VERSION=$(sed -n 's/^project(ZeltoControlVUtility VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NAME=ZeltoControlVUtility-$VERSION-portable
STAGE=$DIR/zip/$NAME
rm -rf "$DIR/zip"
mkdir -p "$STAGE"
cp -r "$RUNTIME"/. "$STAGE/"
cp "$DIR/bin/ZeltoControlVUtility.exe" "$DIR/bin/zcv.exe" "$ROOT/src/gui/help.txt" "$STAGE/"
"$TRIPLET-strip" --strip-unneeded "$STAGE/ZeltoControlVUtility.exe" "$STAGE/zcv.exe"
: >"$STAGE/config.ini"
ZIP=$DIR/$NAME.zip
rm -f "$ZIP"
(cd "$DIR/zip" && cmake -E tar cf "$ZIP" --format=zip "$NAME")

echo "$SETUP"
echo "$ZIP"
