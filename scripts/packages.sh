# Debian packages the build, the tests and the simulated instrument need.
KESTRUNE_PACKAGES="cmake ninja-build g++ pkg-config python3 qtbase5-dev libjsoncpp-dev libkissfft-dev \
libusb-1.0-0-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core"

# Packages the tests use when they can be had: a test whose tool is missing
# is skipped, so a machine without the package archive still runs the rest.
KESTRUNE_OPTIONAL_PACKAGES=""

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
        timeout 60 apt-get install -y -qq -o Acquire::Retries=0 -o Acquire::http::Timeout=10 "$package" \
            || echo "Not installed: $package (the tests that use it are skipped)"
    done
}

# The updater's tests make and use signing keys with the openssl tool.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES openssl"
# The remote control test talks to the program over TCP as a real client.
KESTRUNE_OPTIONAL_PACKAGES="$KESTRUNE_OPTIONAL_PACKAGES socat"
# The GPIB gateway's tests also hold a conversation through it with
# pyvisa-py's SOCKET resource.
KESTRUNE_OPTIONAL_PACKAGES="$KESTRUNE_OPTIONAL_PACKAGES python3-pyvisa-py"
# The fuzz targets build with clang and its sanitizer runtimes: scripts/test
# builds them (to keep them building), scripts/fuzz runs them.
KESTRUNE_FUZZ_PACKAGES="clang libclang-rt-14-dev"
