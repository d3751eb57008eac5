# shellcheck shell=bash disable=SC2034
# Shared by the scripts: the packages, the build folder, the build itself, and zcv-sim for the
# benchmarks.
# Sourced, not run. BUILD_DIR and JOBS may be set from outside.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
# The second build of the test suite, under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-$ROOT/build-asan}
JOBS=${JOBS:-$(nproc)}

# What the build and the tests need on Debian 12. libgl-dev: Qt's Gui package asks for the
# OpenGL headers at configure time. fonts-liberation2: metric twins of the window's Arial.
# ninja-build and lld: a quicker build and link than make and the default linker.
# ser2net: the device server in front of zcv-sim in the tests of network ports. git: a site's
# store, and the server of its tests (git daemon).
BUILD_PACKAGES=(g++ make cmake ninja-build lld qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
                libgl-dev fonts-liberation2 ser2net git)
# What the window needs on a desktop: the X11/Wayland platform plugins.
DEMO_PACKAGES=(qt6-qpa-plugins)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Need root or sudo for: $*" >&2
        exit 1
    fi
}

# Installs the packages that are not installed yet; apt-get runs only when one is missing.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
            --no-install-recommends "${missing[@]}"
    fi
}

# configure [FOLDER [CMAKE OPTIONS...]]: configures a build folder. Ninja, and debug
# information as line tables only (-g1): enough for a backtrace, and a third less compile time
# than full debug information. A unity build: each target compiles its files a batch at a time,
# so that the shared work of a file (Qt's headers, loading the precompiled header) is done once
# a batch; it builds in 60% of the time. So names local to a file must not clash with those of
# another file of its target. A plain cmake build keeps one file at a time, where a missing
# include still shows.
configure() {
    local dir=${1:-$BUILD_DIR}
    shift || true
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON "$@"
}

# Configures once, then builds what changed (cmake reconfigures by itself when needed).
# build [FOLDER [CMAKE OPTIONS...]]: another build folder, with options of its own.
build() {
    local dir=${1:-$BUILD_DIR}
    shift || true
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        configure "$dir" "$@"
    fi
    cmake --build "$dir" -j "$JOBS"
}

# set_ini FILE SECTION KEY VALUE: sets one key of a settings file and keeps everything else,
# line ends included (a new file gets CR LF, as the utility writes it). Sections and keys match
# without regard to case, as the utility reads them.
set_ini() {
    local file=$1 tmp
    tmp=$(mktemp)
    if [ -f "$file" ]; then cat "$file" >"$tmp"; fi
    awk -v sec="$2" -v key="$3" -v val="$4" '
        function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
        {
            line = $0; cr = ""
            if (sub(/\r$/, "", line)) cr = "\r"
            if (NR == 1) eol = cr
            if (line ~ /^[ \t]*\[/) {
                if (insec && !done) { print key "=" val cr; done = 1 }
                name = trim(line); sub(/^\[/, "", name); sub(/\].*$/, "", name)
                insec = tolower(trim(name)) == tolower(sec)
            } else if (insec && !done && index(line, "=") > 0) {
                k = line; sub(/=.*/, "", k)
                if (tolower(trim(k)) == tolower(key)) { print key "=" val cr; done = 1; next }
            }
            print line cr
        }
        END {
            if (NR == 0) eol = "\r"
            if (!done) {
                if (!insec) print "[" sec "]" eol
                print key "=" val eol
            }
        }' "$tmp" >"$tmp.new"
    cat "$tmp.new" >"$file"
    rm -f "$tmp" "$tmp.new"
}

# start_sim BIN OUT [OPTIONS...]: starts BIN/zcv-sim with the options in the background, its
# output in OUT, and waits until it is ready; sets SIM_PID and DEVICE (the pseudo-terminal it
# answers on, the first line it prints).
start_sim() {
    local bin=$1 out=$2
    shift 2
    "$bin/zcv-sim" "$@" >"$out" &
    SIM_PID=$!
    for _ in $(seq 50); do
        [ -s "$out" ] && break
        sleep 0.1
    done
    DEVICE=$(head -n1 "$out")
}

# start_ser2net DEVICE FOLDER: ser2net in the background as an RFC 2217 device server in front
# of DEVICE, on a free port of 127.0.0.1, its configuration and errors in FOLDER; waits until it
# listens. Sets SERVER_PID and PORT.
start_ser2net() {
    local device=$1 folder=$2
    # A port on 127.0.0.1 that nothing listens at.
    PORT=$((20000 + RANDOM % 20000))
    while (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; do
        PORT=$((20000 + RANDOM % 20000))
    done
    cat >"$folder/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &unit
    accepter: telnet(rfc2217),tcp,127.0.0.1,$PORT
    connector: serialdev,$device,9600n81,local
YAML
    ser2net -n -c "$folder/ser2net.yaml" -P "$folder/ser2net.pid" 2>"$folder/ser2net.err" &
    SERVER_PID=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
        sleep 0.1
    done
}
