#!/usr/bin/env bash
# Runs every test (unit tests, GUI tests under Xvfb, tests of the built VST3 in a test host),
# then the core, GUI and host tests once more under the sanitizers (scripts/sanitize.sh;
# VELAMOR_SANITIZER_PASS=0 leaves that pass out of a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."

# The format check (scripts/format.sh formats).
./scripts/check-format.sh

ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ "${VELAMOR_SANITIZER_PASS:-1}" != 0 ]; then
    ./scripts/sanitize.sh
fi
