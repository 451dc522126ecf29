#!/usr/bin/env bash
# Runs every test (unit tests, GUI tests under Xvfb, tests of the built VST3 in a test host).
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir build --output-on-failure -j "$(nproc)"
