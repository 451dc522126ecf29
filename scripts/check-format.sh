#!/usr/bin/env bash
# Checks that the C++ sources (or the files given) are formatted as .clang-format says; lists
# the files that are not and exits with 1 when there are any. Writes nothing.
exec "$(dirname "$0")/format.sh" --check "$@"
