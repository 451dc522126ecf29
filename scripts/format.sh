#!/usr/bin/env bash
# Formats the C++ sources git tracks (or the files given) in place with .clang-format.
#   scripts/format.sh [--check] [files...]
# With --check nothing is written: the files that would change are listed and the exit status
# is 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi

# The layout depends on the formatter's version: the style is tuned for the one Debian 12 ships.
if ! version="$(clang-format --version 2>/dev/null)"; then
    echo "format: clang-format is missing (scripts/setup.sh installs it)" >&2
    exit 2
fi
if [[ "$version" != *"version 14."* ]]; then
    echo "format: clang-format 14 is needed, found: $version" >&2
    exit 2
fi

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
fi

if ! $check; then
    clang-format -i -- "${files[@]}"
    exit 0
fi

changed="$(clang-format --dry-run -- "${files[@]}" 2>&1 | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*/\1/p' | uniq)"

if [ -n "$changed" ]; then
    echo "These files are not formatted (scripts/format.sh formats them):" >&2
    echo "$changed" | sed 's/^/  /' >&2
    exit 1
fi
