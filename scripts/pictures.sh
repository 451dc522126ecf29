#!/usr/bin/env bash
# Renders pictures of the editor's components into the folder given (created when missing),
# one PNG per picture and look. Builds the picture tool first and runs it under Xvfb. With name
# parts, only the pictures whose name contains one of them.
#   ./scripts/pictures.sh <folder> [name-part...]
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <folder> [name-part...]" >&2
    exit 2
fi

folder="$(realpath -m "$1")"
cd "$(dirname "$0")/.."
cmake --build build --target velamor_pictures
shift
scripts/with-xvfb.sh build/tools/pictures/velamor_pictures "$folder" "$@"
