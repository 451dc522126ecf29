#!/usr/bin/env bash
# Runs the core, GUI and host tests once more under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, from a build folder of their own (build-asan); any report fails
# its test. Only what those tests need is built (the VST3 bundle the host tests load among it),
# at -O1 and with JUCE's modules left uninstrumented, so the pass stays short: the sanitizers
# check our code, and JUCE's only where our code calls into it inline.
#   scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
flags="-O1 -DNDEBUG"  # the sanitizer build adds -g to what it instruments
cmake -S . -B build-asan -G Ninja -DVELAMOR_SANITIZE=address+undefined -DVELAMOR_SANITIZE_JUCE=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags"
cmake --build build-asan --target velamor_core_tests velamor_gui_tests velamor_vst3_host_tests
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -L "^(core|gui|host)$"
