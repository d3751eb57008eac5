#!/usr/bin/env bash
# Builds the Debian package: a release build with Debian's hardening flags in build-package
# (PACKAGE_BUILD_DIR), the man pages and icons, then cpack -G DEB. Prints the package's path
# on the last line of its output.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# What the package's build needs besides the normal build: help2man for the man pages,
# rsvg-convert for the icon sizes, dpkg-shlibdeps (dpkg-dev) and file for the dependencies.
PACKAGE_BUILD_PACKAGES=(help2man librsvg2-bin dpkg-dev file)
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_BUILD_PACKAGES[@]}"

DIR=${PACKAGE_BUILD_DIR:-$ROOT/build-package}

# The compiler and linker flags of Debian packages (hardening included).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$ROOT" -B "$DIR" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZCV_PACKAGE=ON \
    "-DCMAKE_CXX_FLAGS=$CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS"
cmake --build "$DIR" -j "$JOBS"
rm -f "$DIR"/*.deb
(cd "$DIR" && cpack -G DEB)

deb=$(ls "$DIR"/*.deb)
echo "$deb"
