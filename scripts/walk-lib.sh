# The walks' shared steps, sourced by scripts/walk and the other walks: a virtual screen of its
# own, the program started in the walk's home folder, and the mouse, keyboard and screenshot steps.
# The sourcing script sets out (screenshot folder), work (temporary folder), home, program and log.
# Below the steps, the parts of the newcomer's road that every walk takes the same way.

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
# A window just shown may not have given its field the focus yet: keys typed before are lost.
type_text() { focus "$1"; sleep 0.2; xdotool type --delay 20 "$2"; }
quit() {
  keys "$(main_window)" ctrl+q
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || { app=""; return 0; }; sleep 0.1; done
  echo "the program did not end" >&2
  return 1
}
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }
# Opens a menu by its Alt key and walks it with the keys given.
menu() { keys "$(main_window)" "$1"; shift; for key in "$@"; do sleep 0.3; xdotool key "$key"; done; }

# ---- the newcomer's road, shared by the walks ----
# Sixteen camera files with EXIF into the folder, and three that no decoder reads.
camera_pictures() {
  local folder=$1 i file
  mkdir -p "$folder"
  for i in $(seq -w 1 16); do
    file="$folder/IMG_00$i.jpg"
    convert -size 640x480 "plasma:fractal" -seed "$i" -quality 85 "$file" 2>/dev/null \
      || convert -size 640x480 "gradient:#$((i * 5))40a0-#f0c0$((i * 3))" -quality 85 "$file"
    exiv2 -M"set Exif.Image.Make Ascii Orvena Optik" -M"set Exif.Image.Model Ascii OX-1" \
      -M"set Exif.Photo.DateTimeOriginal Ascii 2024:05:$((10 + 10#$i % 18)) 10:11:$i" \
      -M"set Exif.Photo.FNumber Rational 28/10" -M"set Exif.Photo.ExposureTime Rational 1/250" \
      -M"set Exif.Photo.ISOSpeedRatings Short 200" -M"set Exif.Photo.FocalLength Rational 50/1" \
      -M"set Exif.Photo.Flash Short 16" -M"set Exif.Image.Orientation Short 1" \
      -M"set Exif.Photo.PixelXDimension Long 640" -M"set Exif.Photo.PixelYDimension Long 480" "$file"
  done
  for i in 1 2 3; do printf 'kein Bild %s\n' "$i" > "$folder/kaputt$i.jpg"; done
}

# "Administration › Importieren...": a film for each import, so no film has to be made by hand.
import_settings() {
  keys "$(main_window)" alt+m
  shot admin-menu 0.5
  keys "$(main_window)" i
  local settings
  settings=$(window "Importieren")
  shot import-settings
  click "$settings" 313 23
  shot import-settings-exif-tags 0.5
  click "$settings" 51 23
  click "$settings" 29 107
  shot import-settings-film-per-import 0.5
  click "$settings" -153 -21
  gone "^Importieren"
}

# Imports the folder (the damaged files summed up at the end), then shows the film the import
# made in the explorer, with its pictures and the EXIF panel.
import_pictures() {
  local folder=$1 importer chooser confirm
  keys "$(main_window)" ctrl+i
  importer=$(window "Bilder importieren" 2>/dev/null) || { keys "$(main_window)" ctrl+i; importer=$(window "Bilder importieren"); }
  shot import-dialog
  click "$importer" 108 25
  chooser=$(other_window "Bilder importieren" "$importer")
  shot import-folder-chooser
  click "$chooser" 150 40
  keys "$chooser" ctrl+a
  type_text "$chooser" "$folder"
  shot import-folder-typed 0.5
  keys "$chooser" Return
  shot import-listed 2
  click "$importer" -152 -47
  shot import-confirm
  confirm=$(window "Sind Sie sicher")
  keys "$confirm" alt+j
  shot import-unreadable-summary 3
  xdotool key Return
  shot import-done 1
  click "$importer" -56 -47
  gone "Bilder importieren"
  shot pictures-listed 2
  xdotool mousemove 349 244 click 1
  keys "$(main_window)" Right Down
  shot film-node 2
  xdotool mousemove 673 813 click 1
  shot exif-panel 1
  xdotool mousemove 590 813 click 1
}

# The film's pictures in the browser again (after a search listed others).
film_again() {
  xdotool mousemove 349 244 click 1
  keys "$(main_window)" Down
  shot film-again 2
}

# Gives the picture in the browser's row at y the caption ("Bezeichnung") and saves it.
describe() {
  local y=$1 text=$2 name=$3 properties
  xdotool mousemove 700 "$y" click 1
  keys "$(main_window)" ctrl+e
  properties=$(window "^Eigenschaften \\(1 Bild\\)")
  shot "$name-dialog" 1
  # Into "Bezeichnung": a blank typed elsewhere would press the focused button.
  click "$properties" 294 91
  type_text "$properties" "$text"
  shot "$name-typed" 0.5
  click "$properties" 28 26
  keys "$(window "Sind Sie sicher")" alt+j
  gone "^Eigenschaften \\(1 Bild\\)"
  shot "$name-saved" 2
}

# "Einfügen › Ausgabe und Sammlungen › Benutzerabfrage...": a statement whose placeholder the
# search asks for; the picture search with that user query, the word typed in the parameter
# dialog, lists what it finds in the browser.
search_with_parameter() {
  local word=$1 query search parameters
  menu alt+e a b
  query=$(window "^Benutzerabfrage")
  click "$query" 390 92
  type_text "$query" "Wort in der Bezeichnung"
  click "$query" 390 200
  # "%%" is the statement's own percent sign: a lone "%" would be taken for the key's place.
  xdotool type --delay 20 "select * from bilder where caption like '%%@text;Wort@%%'"
  shot user-query 0.5
  click "$query" 32 25
  gone "^Benutzerabfrage"
  keys "$(main_window)" ctrl+f
  search=$(window "^Recherche")
  click "$search" 116 89
  xdotool type --delay 80 "Benutz"
  xdotool key Return
  click "$search" 327 89
  keys "$search" ctrl+Tab
  click "$search" 108 89
  xdotool type --delay 80 "Wort"
  xdotool key Return
  click "$search" 327 89
  shot search-user-query 0.5
  click "$search" 467 25
  parameters=$(window "^Parameter angeben")
  shot search-parameter 0.5
  type_text "$parameters" "$word"
  keys "$parameters" Return
  gone "^Parameter angeben"
  shot search-parameter-result 1
  click "$search" 550 25
  click "$search" 630 25
  gone "^Recherche"
  shot search-parameter-in-browser 1
}

# "Bilder › Exportieren": the two pictures the search listed into the folder, with HTML pages
# from the shipped templates: a picture page each, previews on an index page with a header and
# a table. Fails when the pages do not parse, links lead nowhere or other pictures were written.
# Leaves the export dialog open in $exporter.
export_found() {
  local exported=$1 chooser header table done_box shown file
  mkdir -p "$exported"
  menu alt+b x x Return
  exporter=$(window "^Exportieren")
  shot export-dialog 1
  click "$exporter" 92 24
  click "$exporter" 745 91
  chooser=$(window "Ausgabeordner")
  click "$chooser" 150 40
  keys "$chooser" ctrl+a
  type_text "$chooser" "$exported"
  keys "$chooser" Return
  shot export-folder 1
  # "Vorschaubilder erzeugen", then the picture page: the template chooser starts among the
  # shipped templates.
  click "$exporter" 419 174
  click "$exporter" 127 59
  click "$exporter" 40 90
  click "$exporter" 773 118
  chooser=$(window "^Öffnen")
  shot export-template-chooser 1
  click "$chooser" 227 70
  xdotool click --repeat 2 1
  gone "^Öffnen"
  click "$exporter" 470 254
  type_text "$exporter" "zurück"
  click "$exporter" 470 282
  type_text "$exporter" "Index"
  click "$exporter" 470 310
  type_text "$exporter" "weiter"
  shot export-picture-page 0.5
  # The previews: a prefix, their folder, and the index page.
  click "$exporter" 167 24
  click "$exporter" 280 119
  type_text "$exporter" "vs_"
  click "$exporter" 746 91
  chooser=$(window "^Ausgabeordner der Vorschau")
  click "$chooser" 150 40
  keys "$chooser" ctrl+a
  type_text "$chooser" "$exported"
  keys "$chooser" Return
  gone "^Ausgabeordner der Vorschau"
  shot export-preview 0.5
  click "$exporter" 127 59
  click "$exporter" 40 90
  click "$exporter" 40 200
  click "$exporter" 773 118
  chooser=$(window "^Öffnen")
  click "$chooser" 227 88
  xdotool click --repeat 2 1
  gone "^Öffnen"
  click "$exporter" 460 146
  type_text "$exporter" "index.html"
  shot export-index 0.5
  # A header above the pictures and a table of five columns for them.
  click "$exporter" 40 24
  click "$exporter" 268 60
  header=$(window "^Überschrift")
  click "$header" 180 42
  type_text "$header" "Am See"
  click "$header" 350 90
  chooser=$(window "^Öffnen")
  click "$chooser" 250 106
  xdotool click --repeat 2 1
  gone "^Öffnen"
  shot export-header 0.5
  click "$header" 223 117
  gone "^Überschrift"
  click "$exporter" 300 121
  click "$exporter" 340 60
  table=$(window "^Tabelle")
  click "$table" 56 50
  gone "^Tabelle"
  shot export-entries 0.5
  click "$exporter" 248 578
  for _ in $(seq 100); do [ -s "$exported/1-001.jpg" ] && break; sleep 0.1; done
  # The run ends with a message that says where the files are.
  for _ in $(seq 100); do done_box=$(newest); [ "$done_box" != "$exporter" ] && break; sleep 0.1; done
  shot exported 1
  keys "$done_box" Return
  [ -s "$exported/1-001.jpg" ] || fail "the export wrote no 1-001.jpg"
  # The pages parse, every link and picture resolves, and the pages show the two pictures the
  # parameter search found, with their previews, and nothing else.
  shown=$(scripts/check-pages "$exported" --list) || fail "the exported pages are faulty"
  [ "$shown" = "$(printf '1-001.jpg\n1-002.jpg\nvs_1-001.jpg\nvs_1-002.jpg')" ] \
    || fail "the pages show other pictures than 1-001, 1-002 and their previews: $shown"
  for file in 1-001.html 1-002.html index.html; do
    [ -s "$exported/$file" ] || fail "the export wrote no $file"
  done
  [ "$(cd "$exported" && ls ./*.jpg | sort | tr '\n' ' ')" = "./1-001.jpg ./1-002.jpg ./vs_1-001.jpg ./vs_1-002.jpg " ] \
    || fail "the export wrote other pictures: $(ls "$exported")"
  grep -q "<h2>Am See</h2>" "$exported/index.html" || fail "the index page has no header"
  grep -q 'href="1-002.html">weiter<' "$exported/1-001.html" && grep -q 'href="1-001.html">zurück<' "$exported/1-002.html" \
    || fail "the picture pages do not lead to each other"
}

# In the open export dialog: removes the first picture's row with its files. The question names
# the file, yes deletes the picture, its page and its preview; the other picture's files stay.
remove_export_row() {
  local exported=$1 question file
  click "$exporter" 40 24
  click "$exporter" 300 135
  click "$exporter" 490 60
  for _ in $(seq 100); do question=$(newest); [ "$question" != "$exporter" ] && break; sleep 0.1; done
  shot export-remove-question 0.5
  keys "$question" alt+j
  for _ in $(seq 50); do [ -e "$exported/1-001.jpg" ] || break; sleep 0.1; done
  shot export-removed 0.5
  for file in 1-001.jpg 1-001.html vs_1-001.jpg; do
    [ ! -e "$exported/$file" ] || fail "removing the row left $file"
  done
  for file in index.html 1-002.jpg 1-002.html vs_1-002.jpg; do
    [ -s "$exported/$file" ] || fail "removing the row of 1-001 took $file"
  done
  keys "$exporter" Escape
  gone "^Exportieren"
}
