#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test through CTest.
# With --sanitize the suite is built and run once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_args=(-DRENDO_SANITIZE=ON)
  # No leak check: LeakSanitizer's exit-time scan crashes now and then while
  # the in-process Firebird engine's threads are still winding down.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi

bash scripts/build.sh "$build_dir" "${cmake_args[@]}"

# The client/server tests talk to a private server instance on 127.0.0.1
# (port RENDO_FB_PORT), which goes with this script however it ends.
server_script=$PWD/scripts/firebird-server.sh
trap 'bash "$server_script" stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
server_env=$(bash "$server_script" start)
eval "$server_env"

cd "$build_dir"
ctest --output-on-failure -j"$(nproc)"
