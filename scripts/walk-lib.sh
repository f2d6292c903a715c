# The walks' shared steps, sourced by scripts/walk and the other walks: a virtual screen of its
# own, the program started in the walk's home folder, and the mouse, keyboard and screenshot steps.
# The sourcing script sets out (screenshot folder), work (temporary folder), home, program and log.

# ---- the screen ----
exec 9> "$work/display"
Xvfb -displayfd 9 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
app=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step=0
shot() {
  step=$((step + 1))
  sleep "${2:-1}"
  import -window root "$out/$(printf '%02d' "$step")-$1.png"
  echo "  $(printf '%02d' "$step")-$1.png"
  # Without a window manager no title bar is drawn: the titles go to a list beside the shots.
  if [ -n "${app:-}" ]; then
    echo "$(printf '%02d' "$step")-$1:"
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
      echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
  fi >> "$out/titles.txt"
}
start() {
  (cd "$work" && HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= exec "$program" >> "$log" 2>&1) &
  app=$!
  for _ in $(seq 100); do main_window > /dev/null && return 0; sleep 0.1; done
  echo "the program did not show its window" >&2
  return 1
}
main_window() { xdotool search --onlyvisible --pid "$app" --class orvena 2>/dev/null | head -n1 | grep .; }
# The newest visible window whose title matches (an extended regular expression), waiting for
# it: a loaded machine takes seconds for a dialog that reads the catalogue.
window() {
  for _ in $(seq 300); do
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  return 1
}
# A visible window with the title other than the one given.
other_window() {
  for _ in $(seq 300); do
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$2" | tail -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  echo "no second window \"$1\"" >&2
  return 1
}
# Waits until no visible window has the title (a long step has ended).
gone() {
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "the window \"$1\" stays" >&2
  return 1
}
# The window the program opened last.
newest() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort -n | tail -n1; }
focus() { xdotool windowfocus --sync "$1"; }
# Clicks at x, y inside the window; negative values count from its right or bottom edge.
click() {
  local w=$1 x=$2 y=$3 geometry wx wy ww wh
  geometry=$(xdotool getwindowgeometry --shell "$w")
  wx=$(sed -n 's/^X=//p' <<< "$geometry"); wy=$(sed -n 's/^Y=//p' <<< "$geometry")
  ww=$(sed -n 's/^WIDTH=//p' <<< "$geometry"); wh=$(sed -n 's/^HEIGHT=//p' <<< "$geometry")
  [ "$x" -lt 0 ] && x=$((ww + x))
  [ "$y" -lt 0 ] && y=$((wh + y))
  xdotool mousemove $((wx + x)) $((wy + y)) click "${4:-1}"
}
keys() { focus "$1"; shift; xdotool key --delay 60 "$@"; }
type_text() { focus "$1"; xdotool type --delay 20 "$2"; }
quit() {
  keys "$(main_window)" ctrl+q
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || { app=""; return 0; }; sleep 0.1; done
  echo "the program did not end" >&2
  return 1
}
