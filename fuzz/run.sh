#!/usr/bin/env bash
# Builds the SCPI matcher's fuzzer with clang (in the build folder scripts/fuzz
# uses) and runs it for the given number of seconds (default 60), with the
# native keywords as a dictionary and lines of up to 64 KiB. Needs Debian's
# clang and libclang-rt-14-dev. A finding is kept under artifacts/ and makes
# this script fail.
#
#   fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${KESTRUNE_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target scpi_fuzzer

corpus=$build/corpus/scpi_fuzzer
artifacts=$build/artifacts/scpi_fuzzer/
mkdir -p "$corpus" "$artifacts"
cp fuzz/seeds/scpi_fuzzer/* "$corpus"/
# A seed at the size limit: one command of 65536 characters.
/usr/bin/python3 -c "import sys; sys.stdout.write(chr(1) + 'CAL:SER \'' + 'x' * 65526 + '\'')" > "$corpus/long-command"
/usr/bin/python3 fuzz/make-dictionary.py > "$build/scpi.dict"
# Undefined behaviour stops the run like a crash.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/fuzz/scpi_fuzzer" -max_len=65537 -max_total_time="$seconds" -timeout=20 -dict="$build/scpi.dict" \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
