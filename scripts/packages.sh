# Debian packages the build, the tests and the simulated instrument need.
KESTRUNE_PACKAGES="cmake ninja-build g++ pkg-config python3 qtbase5-dev libjsoncpp-dev libkissfft-dev \
libusb-1.0-0-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core"

# Packages the tests use when they can be had: a test whose tool is missing
# is skipped, so a machine without the package archive still runs the rest.
KESTRUNE_OPTIONAL_PACKAGES=""

# optional_package PACKAGE TESTS: TESTS (GoogleTest filter patterns) skip
# without it.
optional_package() {
    KESTRUNE_OPTIONAL_PACKAGES="$KESTRUNE_OPTIONAL_PACKAGES $1"
    printf -v "KESTRUNE_SKIPPED_WITHOUT_${1//[^a-zA-Z0-9]/_}" '%s' "$2"
}

missing_packages() {
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || echo "$package"
    done
}

# Installs whichever of the packages are missing.
install_missing_packages() {
    export DEBIAN_FRONTEND=noninteractive
    local missing
    missing=$(missing_packages $KESTRUNE_PACKAGES)
    if [ -n "$missing" ]; then
        echo "Installing:" $missing
        apt-get update -qq
        apt-get install -y -qq $missing
    fi
    # One at a time, each with a time limit: a package the archive lacks, or
    # an archive out of reach, must not keep the others out or hold the run.
    local updated=false
    for package in $(missing_packages $KESTRUNE_OPTIONAL_PACKAGES); do
        timeout 60 apt-get install -y -qq -o Acquire::Retries=0 -o Acquire::http::Timeout=10 "$package" 2>/dev/null && continue
        if ! $updated; then
            timeout 60 apt-get update -qq -o Acquire::Retries=0 -o Acquire::http::Timeout=10 || true
            updated=true
        fi
        if ! timeout 60 apt-get install -y -qq -o Acquire::Retries=0 -o Acquire::http::Timeout=10 "$package"; then
            local skipped="KESTRUNE_SKIPPED_WITHOUT_${package//[^a-zA-Z0-9]/_}"
            echo "Not installed: $package; these tests are skipped: ${!skipped}"
        fi
    done
}

# The updater's tests make and use signing keys with the openssl tool.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES openssl"
# The remote control tests talk to the program and the GPIB gateway as the
# real clients a user types: socat, pyvisa-py's SOCKET resource, lxi.
optional_package socat "RemoteControl.IdentityQueryOverTcpFromARealClient RemoteControl.AfterL3* \
RemoteControl.L2Switches* GpibClientsTest.Socat*"
optional_package python3-pyvisa-py "*Pyvisa*"
optional_package lxi-tools "*Lxi*"
# The display's texts in every language it offers: DejaVu Sans has no Chinese,
# Japanese or Korean glyphs, which the display takes from Noto Sans CJK.
optional_package fonts-noto-cjk "DisplayGlyphs.*"
# Without a desktop scripts/run serves the screen from an X display of its own
# (Xvfb) through a VNC server (x11vnc); the test of what a viewer sees there
# needs both.
optional_package xvfb "ScreenOverVnc.*"
optional_package x11vnc "ScreenOverVnc.*"
# The fuzz targets build with clang and its sanitizer runtimes: scripts/test
# builds them (to keep them building), scripts/fuzz runs them.
KESTRUNE_FUZZ_PACKAGES="clang libclang-rt-14-dev"
