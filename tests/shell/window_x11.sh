#!/usr/bin/env bash
# The game in a real X11 window on a virtual screen, played with the system's mouse and keyboard:
# a click on the start button of the home screen (after the window was widened under it) opens the
# order counter, which stands still while the window is minimised and goes on when it is restored,
# Escape there goes back home, and Escape on the home screen ends the game with its settings
# written.
# Skips (exit 77) where there is no Xvfb or xdotool.
# Usage: window_x11.sh <tinker-kitchen binary> <work folder>
set -u
binary=$1
work=$2
for tool in xvfb-run xdotool xauth; do
  command -v "$tool" > /dev/null || { echo "skipped: no $tool"; exit 77; }
done

if [ -z "${TK_IN_XVFB:-}" ]; then
  rm -rf "$work" && mkdir -p "$work"
  TK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" "$@"
fi

fail() {
  echo "FAIL: $*"
  echo "--- trace"; cat "$work/trace.txt" 2> /dev/null
  echo "--- log"; cat "$work/log.txt" 2> /dev/null
  kill "$game" 2> /dev/null
  exit 1
}
# True once the trace has a line matching $1.
seen() { grep -q -E "$1" "$work/trace.txt" 2> /dev/null; }
# Waits (up to 30 s of wall time: the machine may be busy) for a trace line matching $1.
await() {
  for _ in $(seq 300); do
    seen "$1" && return 0
    kill -0 "$game" 2> /dev/null || fail "the game ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no \"$1\" in the trace"
}
# Does the input "${@:2}" until a trace line matching $1 shows (input sent while a transition
# runs is dropped, as on a phone, and a busy machine may still be in one): up to 20 tries, 1.5 s each.
until_seen() {
  local pattern=$1
  shift
  for _ in $(seq 20); do
    "$@"
    for _ in $(seq 15); do
      seen "$pattern" && return 0
      sleep 0.1
    done
  done
  fail "no \"$pattern\" in the trace after: $*"
}

# Under the sanitizers: the system's X11, GL and D-Bus libraries keep allocations at exit that the
# leak checker reports; leaks of our own code are the other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SDL_AUDIODRIVER=dummy "$binary" --data-dir "$work/data" --trace "$work/trace.txt" > "$work/log.txt" 2>&1 &
game=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --name '^Gullwing$' 2> /dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
await '^[0-9.]+ scene HomeLayer'

# The window's top-left corner on the screen; then a wider window under the running home screen,
# which shows it whole and centred (150 pixels each side) until the next screen.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowsize "$window" 1260 540
# The start button: the centre of the 960-point-wide design, 75 points up from the bottom.
until_seen 'scene LevelLayer transition=wipe' xdotool mousemove $((X + 150 + 480)) $((Y + 540 - 75)) click 1

# Minimised on the order counter, between the tinker's greeting and the door opening (1.8 s on):
# the app is in the background, its clock stands and nothing plays or changes for 3 s of wall
# time; restored, it goes on from where it stood. (A window manager minimises a window by
# unmapping it; there is none on this screen, so the test unmaps and maps it itself.)
await '^[0-9.]+ effect snd/order/o[0-9]\.wav'
xdotool windowunmap "$window"
await '^[0-9.]+ app background'
sleep 3
after=$(sed -n '/ app background$/,$p' "$work/trace.txt" | tail -n +2)
[ -z "$after" ] || fail "while minimised: $after"
xdotool windowmap "$window"
await '^[0-9.]+ app foreground'
xdotool windowfocus "$window"  # the keyboard's focus went with the unmapped window
stood=$(grep -E ' app background$' "$work/trace.txt" | cut -d' ' -f1)
went=$(grep -E ' app foreground$' "$work/trace.txt" | cut -d' ' -f1)
[ "$stood" = "$went" ] || fail "the clock ran from $stood to $went while minimised"
between=$(sed -n '/ app background$/,/ app foreground$/p' "$work/trace.txt" | sed '1d;$d')
[ -z "$between" ] || fail "while minimised: $between"
await '^[0-9.]+ effect snd/eft/opendoor\.mp3'
door=$(grep -E ' effect snd/eft/opendoor\.mp3$' "$work/trace.txt" | head -1 | cut -d' ' -f1)
awk -v d="$door" -v s="$stood" 'BEGIN { exit !(d > s) }' || fail "the door opened at $door, before the minimise at $stood"

# The keyboard's back key (the pointer stays over the window, which has the keyboard without a
# window manager).
until_seen 'scene HomeLayer transition=page-turn-backward' xdotool key Escape
until_seen 'host backButtonClicked\(\)' xdotool key Escape

for _ in $(seq 100); do
  kill -0 "$game" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$game" 2> /dev/null && fail "the game did not end after the host's exit"
wait "$game"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$work/data/settings.json" ] || fail "no settings written"
grep -q '"isFirstTime": false' "$work/data/settings.json" || fail "the first start was not recorded"
echo "ok"
