#!/usr/bin/env bash
# Installs everything Velamor needs on a fresh Debian 12 machine, then configures and builds.
# libglib2.0-bin brings the desktop's gsettings, which the tests check that the plug-in never
# starts in its host and that the standalone program ends when it does not answer.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config ccache clang-format patch \
    juce-modules-source libexpat1-dev \
    libflac-dev libogg-dev libvorbis-dev libcurl4-gnutls-dev libx11-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    xvfb xauth xdotool openbox libglib2.0-bin

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
# A build from scratch: our files compile in batches (see VELAMOR_UNITY_BUILD in CMakeLists.txt).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_UNITY_BUILD=ON
cmake --build build
