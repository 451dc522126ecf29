#!/usr/bin/env bash
# Runs the core, GUI and host tests once more under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, from a build folder of their own (build-asan); any report fails
# its test. Only what those tests need is built (the VST3 bundle the host tests load among it).
# JUCE's modules are left uninstrumented and compile exactly as in the normal build, so the
# compiler cache serves them; our code compiles unoptimised with line tables (see
# CMakeLists.txt). The sanitizers check our code, and JUCE's only where our code calls into it
# inline, but for the tests of JUCE's strings against bytes that are not UTF-8: they run once
# more in a program of their own on a core module built with the sanitizers
# (velamor_juce_core_tests, see tests/CMakeLists.txt).
#   scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
# Objects with debug information are cached by content, not by the folder they were built in.
export CCACHE_NOHASHDIR=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELAMOR_SANITIZE=address+undefined -DVELAMOR_SANITIZE_JUCE=OFF -DVELAMOR_UNITY_BUILD=ON
cmake --build build-asan --target velamor_core_tests velamor_gui_tests velamor_vst3_host_tests velamor_juce_core_tests
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -L "^(core|gui|host)$"
