#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), so test programs started side by side never
# share or fight over one, which xvfb-run -a cannot promise. The display number comes from a
# high random range and is taken through the server's own lock; display :0 is never used,
# because JUCE falls back to ":0.0" when DISPLAY is unset and the display-less tests would
# connect to it.
#   scripts/with-xvfb.sh <command> [arguments...]
# The screen defaults to 1920x1080x24; set VELAMOR_XVFB_SCREEN to change it.
# The command runs as a process group of its own, which ends with it: a process it leaves behind
# (a child stuck after fork, as ThreadSanitizer's runtime can leave one) would otherwise hold the
# test's output open, and CTest would wait for it until the test's timeout.
set -u

workdir="$(mktemp -d)"
server=""
program=""

cleanup() {
    if [ -n "$program" ]; then
        kill -KILL -- "-$program" 2>/dev/null
    fi
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

start_server() {
    : >"$workdir/display"
    Xvfb ":$1" -displayfd 3 -screen 0 "${VELAMOR_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp \
        3>"$workdir/display" 2>"$workdir/server.log" &
    server=$!
    for _ in $(seq 1 200); do
        if grep -q '^[0-9]' "$workdir/display" 2>/dev/null; then return 0; fi
        if ! kill -0 "$server" 2>/dev/null; then break; fi
        sleep 0.05
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
    return 1
}

display=""
for _ in $(seq 1 20); do
    candidate=$((100 + RANDOM % 3900))
    if start_server "$candidate"; then
        display="$candidate"
        break
    fi
done

if [ -z "$display" ]; then
    echo "with-xvfb: no X server could be started" >&2
    cat "$workdir/server.log" >&2
    exit 1
fi

export DISPLAY=":$display"
setsid "$@" &
program=$!
wait "$program"
