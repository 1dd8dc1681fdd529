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
    local missing optional
    missing=$(missing_packages $KESTRUNE_PACKAGES)
    if [ -n "$missing" ]; then
        echo "Installing:" $missing
        apt-get update -qq
        apt-get install -y -qq $missing
    fi
    optional=$(missing_packages $KESTRUNE_OPTIONAL_PACKAGES)
    if [ -n "$optional" ]; then
        echo "Installing if available:" $optional
        apt-get install -y -qq $optional 2>/dev/null \
            || { apt-get update -qq || true; apt-get install -y -qq $optional; } \
            || echo "Not installed: $optional (the tests that use it are skipped)"
    fi
}

# The updater's tests make and use signing keys with the openssl tool.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES openssl"
# The remote control test talks to the program over TCP as a real client.
KESTRUNE_OPTIONAL_PACKAGES="$KESTRUNE_OPTIONAL_PACKAGES socat"
# The GPIB gateway's tests also hold a conversation through it with
# pyvisa-py's SOCKET resource.
KESTRUNE_OPTIONAL_PACKAGES="$KESTRUNE_OPTIONAL_PACKAGES python3-pyvisa-py"
