#!/usr/bin/env bash
# Builds the SCPI fuzzer with clang and runs it for the given number of
# seconds (default 60). Needs the Debian packages clang and libclang-rt-14-dev.
# A finding is left in the build folder as crash-* and makes this script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${KESTRUNE_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRUNE_FUZZ=ON > /dev/null
cmake --build "$build" --target scpi_fuzzer
corpus="$build/fuzz/corpus"
mkdir -p "$corpus"
cp fuzz/seeds/* "$corpus"/
# Two seeds at the size limit: one command of 65536 characters, and thousands of short ones.
/usr/bin/python3 -c "import sys; sys.stdout.write(chr(1) + 'CAL:SER \'' + 'x' * 65526 + '\'')" > "$corpus/long-command"
/usr/bin/python3 -c "import sys; sys.stdout.write(chr(3) + 'VOLT:RANG 1;NPLC 2;' * 3449)" > "$corpus/many-commands"
# The keywords and choice words of the native table help the fuzzer past the headers.
/usr/bin/python3 fuzz/make-dictionary.py > "$build/fuzz/scpi.dict"
cd "$build/fuzz"
./scpi_fuzzer -max_len=65537 -max_total_time="$seconds" -timeout=20 -dict=scpi.dict \
    -print_final_stats=1 corpus
