#!/usr/bin/env bash
# Fuzzes with libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer, for the given
# number of seconds, one of two targets (tests/fuzz):
#   reader (the default): the reader of XML documents from outside (engine/tables/KrXmlReader,
#     behind tables::parseXmlStateBlock too);
#   strings: JUCE's strings over bytes that are not UTF-8 (the constructors, steps and
#     conversions the project's patch of juce_core mends), JUCE's core module built with the
#     sanitizers.
# It builds the target with clang in a build folder of its own, build-fuzz, of nothing but the
# reader, JUCE's core module and libexpat. The working corpus, build-fuzz/corpus (the reader's)
# or build-fuzz/corpus-strings, starts from the seeds (the reader's: the factory presets, the
# look and state files of the tests in tests/core/data, and documents the program writes and
# hostile ones in tests/fuzz/seeds; the strings': those and the broken names in
# tests/fuzz/seeds-strings) and keeps what each run finds; an input that shows a fault is kept in
# build-fuzz/crashes and named at the end. Not part of CI.
#   scripts/fuzz.sh <seconds> [parallel runs] [reader|strings]
# Needs clang and libFuzzer's runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:?usage: scripts/fuzz.sh <seconds> [parallel runs] [reader|strings]}"
runs="${2:-1}"
target="${3:-reader}"

case "$target" in
    reader)
        program=velamor_xml_reader_fuzz corpus=build-fuzz/corpus
        # Inputs of up to 64 KB (longer seeds are cut there: mutating a whole factory preset takes
        # half a second a run).
        options=(-dict=tests/fuzz/xml.dict -max_len=65536) ;;
    strings)
        program=velamor_utf8_string_fuzz corpus=build-fuzz/corpus-strings
        options=(-dict=tests/fuzz/utf8.dict -max_len=4096) ;;
    *)
        echo "fuzz.sh: the target is reader or strings, not $target" >&2
        exit 2 ;;
esac

for tool in clang clang++; do
    if ! command -v "$tool" > /dev/null; then
        echo "fuzz.sh: $tool is not installed (Debian: apt-get install clang libclang-rt-14-dev)" >&2
        exit 2
    fi
done

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
configure_log="$(mktemp)"
trap 'rm -f "$configure_log"' EXIT
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELAMOR_FUZZ=ON -DVELAMOR_BUILD_TESTS=OFF > "$configure_log" 2>&1 \
    || { cat "$configure_log" >&2; exit 1; }
cmake --build build-fuzz --target "$program"

crashes=build-fuzz/crashes
mkdir -p "$corpus" "$crashes"
cp resources/presets/*.krvl tests/core/data/* tests/fuzz/seeds/* "$corpus"/
if [ "$target" = strings ]; then
    cp tests/fuzz/seeds-strings/* "$corpus"/
fi

parallel=()
if [ "$runs" -gt 1 ]; then
    parallel=(-fork="$runs")
fi

# A run stops at its first fault.
status=0
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:malloc_context_size=8 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/tests/fuzz/$program" "$corpus" \
    "${options[@]}" -timeout=20 -rss_limit_mb=4096 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" "${parallel[@]}" \
    || status=$?

found=$(find "$crashes" -type f | sort)
if [ -n "$found" ]; then
    echo "fuzz.sh: inputs that show a fault (replay one: build-fuzz/tests/fuzz/$program <file>):"
    echo "$found"
    exit 1
fi

exit "$status"
