#!/usr/bin/env bash
# Builds the core, tavir-cli and the core tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $TAVIR_ASAN_DIR) and runs
# the tests; arguments are passed to ctest (for example -R Mutat).
# The desktop windows are left out: Qt's own libraries are not instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir=${TAVIR_ASAN_DIR:-build-asan}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIR_GUI=OFF -DTAVIR_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags -O1" -DCMAKE_EXE_LINKER_FLAGS="$flags"
fi
cmake --build "$build_dir"
cd "$build_dir"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j2 "$@"
