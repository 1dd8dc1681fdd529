# Debian packages the build, the tests and the simulated instrument need.
KESTRUNE_PACKAGES="cmake ninja-build g++ pkg-config python3 qtbase5-dev libjsoncpp-dev libkissfft-dev \
libusb-1.0-0-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core"

# Installs whichever of the packages are missing.
install_missing_packages() {
    local missing=()
    for package in $KESTRUNE_PACKAGES; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq "${missing[@]}"
    fi
}

# The updater's tests make and use signing keys with the openssl tool.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES openssl"
# The remote control test talks to the program over TCP as a real client.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES socat"

# The GPIB gateway's tests also hold a conversation through it with
# pyvisa-py's SOCKET resource.
KESTRUNE_PACKAGES="$KESTRUNE_PACKAGES python3-pyvisa-py"
