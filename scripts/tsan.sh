#!/usr/bin/env bash
# Runs the core, GUI and host tests once more under ThreadSanitizer, from the build folder the
# README's ThreadSanitizer suite uses (build-tsan); any report fails its test. Only what those
# tests need is built (the VST3 bundle the host tests load among it), and the unit and host tests
# run in shards of one program each (README, "Time limits"). Unlike scripts/sanitize.sh it
# instruments JUCE's modules too: ThreadSanitizer must see JUCE's threads, locks and message
# queue hand over their data, and without them it reports races in nearly every test. So its
# build cannot reuse the normal build's objects, and the pass is not part of scripts/test.sh and
# CI: on 2 cores with an empty compiler cache it adds about 20 minutes (see the README).
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
# Objects with debug information are cached by content, not by the folder they were built in.
export CCACHE_NOHASHDIR=1
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELAMOR_SANITIZE=thread -DVELAMOR_SANITIZE_JUCE=ON
cmake --build build-tsan --target velamor_core_tests velamor_gui_tests velamor_vst3_host_tests
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -L "^(core|gui|host)$"
