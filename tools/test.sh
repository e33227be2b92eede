#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The build
# type is the one tools/run.sh uses in build/, so the two share its objects.
#   bash tools/test.sh               build/, RelWithDebInfo
#   BUILD_DIR=build-asan CMAKE_ARGS=-DKORVASTO_SANITIZE=ON bash tools/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/tools/install-deps.sh"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
