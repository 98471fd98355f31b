#!/usr/bin/env bash
# Makes the pictures of the help pages with the program itself: kestrivale runs
# on the bundled sample under a virtual X display, the script opens each window
# and dialog as a user would and saves its picture as PNG. Run it again when a
# window changes; the pages name the pictures, tests/app checks they exist.
#   scripts/help-pictures.sh [FOLDER]     (default: app/Help/Images)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-app/Help/Images}")
scripts/setup.sh xvfb xdotool imagemagick openbox python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIVALE_TESTS=OFF >/dev/null
cmake --build build --target kestrivale kestrivale-engine >/dev/null
program=$root/build/app/kestrivale
sample=$root/data/golub-leukemia.csv
mkdir -p "$out"

# A display, a home and a runtime folder of our own: nothing of the user's is read or changed.
display=90
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
scratch=$(mktemp -d)
mkdir -p "$scratch/home/.config" "$scratch/run"
chmod 700 "$scratch/run"
export DISPLAY=:$display HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/run
export LC_ALL=C.UTF-8
screenw=1600 screenh=1200
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb ":$display" -screen 0 ${screenw}x${screenh}x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# ---- Helpers ----------------------------------------------------------------------------

fail() {
  echo "help-pictures: $*" >&2
  import -window root "${TMPDIR:-/tmp}/help-pictures-failed.png" 2>/dev/null && echo "  the screen: ${TMPDIR:-/tmp}/help-pictures-failed.png" >&2 || true
  exit 1
}

# The id of the visible window whose title matches, waiting up to SECONDS (default 60).
waitfor() {
  local id
  for _ in $(seq $((${2:-60} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window '$1'"
}

# The ids of the visible windows whose title matches.
ids() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# A visible window whose title matches and that is not among BEFORE (ids).
waitnew() {
  local id
  for _ in $(seq 600); do
    for id in $(ids "$1"); do
      grep -qx "$id" <<<"$2" || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no new window '$1'"
}

# Waits until the window with this id is no longer shown.
waitclosed() {
  for _ in $(seq 300); do
    ids "." | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "window $1 stays"
}

waitgone() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' stays"
}

# The mouse rests in the screen's corner, away from every window and its hints.
rest() { xdotool mousemove $((screenw - 1)) $((screenh - 1)); sleep 0.3; }

# Window-relative positions; negative ones count from the right or bottom edge.
geometry() {
  eval "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/{print "gx="$2} /Absolute upper-left Y/{print "gy="$2}
    /Width/{print "gw="$2} /Height/{print "gh="$2}' | tr -d ' ')"
}
at() {
  geometry "$1"
  local x=$2 y=$3
  [ "$x" -lt 0 ] && x=$((gw + x))
  [ "$y" -lt 0 ] && y=$((gh + y))
  xdotool mousemove $((gx + x)) $((gy + y))
}
click() { at "$1" "$2" "$3"; xdotool click "${4:-1}"; sleep 0.4; rest; }
doubleclick() { at "$1" "$2" "$3"; xdotool click --repeat 2 --delay 60 1; sleep 0.4; rest; }
rightclick() { at "$1" "$2" "$3"; xdotool click 3; sleep 0.6; }

# Keys go to the window once it has the focus.
keys() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 0.2
  xdotool key --delay 80 "$@"
  sleep 0.4
}
typein() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; sleep 0.2; xdotool type --delay 30 "$2"; }

place() {
  local id=$1 x=$2 y=$3
  xdotool windowmove "$id" "$x" "$y"
  [ $# -ge 5 ] && xdotool windowsize "$id" "$4" "$5"
  xdotool windowraise "$id"
  sleep 1.2
}

# The window's picture, without its frame, as out/NAME.png.
shoot() {
  local id=$1 name=$2
  [ -n "$id" ] || fail "no window for $name"
  xdotool windowraise "$id"
  sleep 0.8
  import -window "$id" -strip "png:$out/$name.png"
  echo "  $name.png"
}

# Opens the dialog of a main-window menu entry (menu TITLE Y) and takes its picture NAME; its id in $dialog.
menudialog() {
  local before
  before=$(ids ".")
  menu "$1" "$2"
  dialog=$(waitnew "." "$before")
  shoot "$dialog" "$3"
}

# The picture of the menu open at the mouse: the unframed window that starts there.
shootmenu() {
  local X Y id
  eval "$(xdotool getmouselocation --shell)"
  id=$(xwininfo -root -children | awk -v x="$X" -v y="$Y" '
    match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+/) {
      split(substr($0, RSTART, RLENGTH), g, /[x+]/)
      if (g[3] >= x - 2 && g[3] <= x + 2 && g[4] >= y - 2 && g[4] <= y + 2 && g[1] > 50) { print $1; exit }
    }')
  [ -n "$id" ] || fail "no menu at $X,$Y"
  import -window "$id" -strip "png:$out/$1.png"
  echo "  $1.png"
}

# Chooses an entry of the main window's menu TITLE by its height Y in the open menu.
menu() {
  local x
  case $1 in File) x=20 ;; Run) x=56 ;; Tools) x=96 ;; Windows) x=152 ;; Help) x=207 ;; esac
  xdotool windowraise "$main"
  sleep 0.3
  at "$main" "$x" 8
  xdotool click 1
  sleep 0.6
  at "$main" $((x + 40)) "$2"
  xdotool click 1
  sleep 0.8
  rest
}

# A first start shows only some graph windows; the others open from the Windows menu's list
# (the entry's height Y in that menu), as a user opens them. The window's id in $shown.
showwindow() {
  menu Windows "$2"
  shown=$(waitfor "$1")
}

# The program starts in the scratch home, where its file choosers open.
start() {
  (cd "$HOME" && exec "$program" "$@") >>"$scratch/kestrivale.log" 2>&1 &
  kestrivale=$!
  pids+=($kestrivale)
}

# Ends the program as the desktop does at logout: it keeps its settings and log.
quit() {
  kill "$kestrivale"
  for _ in $(seq 100); do kill -0 "$kestrivale" 2>/dev/null || return 0; sleep 0.1; done
  fail "kestrivale does not quit"
}

echo "Pictures in $out:"

# ---- The clustering of the sample -------------------------------------------------------

# An add-on that takes its time, for the window that waits for it.
mkdir -p "$XDG_CONFIG_HOME/kestrivale/AddOns"
printf '#!/bin/sh\nsleep 30\nwc -l\n' >"$XDG_CONFIG_HOME/kestrivale/AddOns/count.sh"
chmod 700 "$XDG_CONFIG_HOME/kestrivale/AddOns/count.sh"
printf '<KestrivaleAddOn>\nDescription=Count the genes\nExecutable=$KSEXTHOME/count.sh\nhasinput=1\nCLInputStr=CLORF+\nhasoutput=1\noutputtype=3\n</KestrivaleAddOn>\n' \
  >"$XDG_CONFIG_HOME/kestrivale/AddOns/count.ksext"
printf '<KestrivaleAddOn>\nDescription=Marker report\nVendor=Lab\nColor=32768\nExecutable=$KSEXTHOME/report.sh\nhasinput=1\ninputtype=1\nCMInputStr=CMSELTABMARKERS\nhasoutput=1\noutputtype=4\n</KestrivaleAddOn>\n' \
  >"$XDG_CONFIG_HOME/kestrivale/AddOns/report.ksext"
printf '<KestrivaleAddOn>\nDescription=Unfinished\n</KestrivaleAddOn>\n' >"$XDG_CONFIG_HOME/kestrivale/AddOns/zz-draft.ksext"
start "$sample"
welcome=$(waitfor "^Welcome to Kestrivale$")
place "$welcome" 300 200
shoot "$welcome" Welcome
click "$welcome" -40 -20
main=$(waitfor "^Kestrivale$")
choice=$(waitfor "Choose the analysis")
place "$choice" 300 200
shoot "$choice" AnalysisChoice
click "$choice" -50 -20
editor=$(waitfor "Kestrivale Run parameters")
place "$editor" 300 200
shoot "$editor" RunParameters
click "$editor" -50 -20
w0=$(waitfor "^Main graphic window$")
# No key reaches a graph window while the data are prepared.
sleep 3
place "$main" 900 0 700 300
keys "$main" ctrl+g
dialog=$(waitfor "^Clustering parameters$")
shoot "$dialog" ChooseNumberClust
click "$dialog" -36 -14
stopped=$(waitfor "^Optimization stopped$" 300)
shoot "$stopped" AlgoStop
click "$stopped" -40 -24
waitgone "^Optimization stopped$"

# ---- The cluster window ------------------------------------------------------------------

place "$w0" 0 0 1000 720
rest
shoot "$w0" ClusterWindowHeat
# A gene of the table: its values in the raw-data window.
click "$w0" 600 462
raw=$(waitfor "^Raw Data$")
place "$raw" 1000 320 600 400
shoot "$raw" RawData
# The second cluster in the closest-clusters viewer (a double click on it in the cluster list).
doubleclick "$w0" 365 40
closest=$(waitfor "^Closest Clusters$")
place "$closest" 1000 320 600 400
shoot "$closest" ClosestClusters
# The heat map's contrast.
click "$w0" 140 32
contrast=$(waitfor "^Change contrast value$")
shoot "$contrast" ContrastDialog
keys "$contrast" Escape
waitgone "^Change contrast value$"
# The cluster list's menu: the profile inspector and the gene-list inspector of the second cluster.
rightclick "$w0" 365 40
shootmenu ClusterMenu
xdotool key Down Down Down Return
sleep 1
rest
profiles=$(waitfor "^Profiles Inspector$")
place "$profiles" 300 200
shoot "$profiles" ProfileInspector
click "$profiles" -35 -14
waitgone "^Profiles Inspector$"
sleep 1
rightclick "$w0" 365 40
xdotool key Down Down Return
sleep 1
rest
genelist=$(waitfor "^Inspect Gene List$")
place "$genelist" 300 200
shoot "$genelist" GeneListInspector
click "$genelist" -35 -14
waitgone "^Inspect Gene List$"
sleep 1
# Naming a cluster: the name, then the question whether to show the cluster centres.
rightclick "$w0" 365 40
before=$(ids "^Kestrivale$")
xdotool key Down Down Down Down Down Down Down Down Down Down Return
sleep 1
prompt=$(waitnew "^Kestrivale$" "$before")
typein "$prompt" "High in AML"
shoot "$prompt" ClusterNamePrompt
before=$(ids "^Kestrivale$")
keys "$prompt" Return
question=$(waitnew "^Kestrivale$" "$before")
shoot "$question" ClusterNameQuestion
keys "$question" Return
waitgone "^In order"
sleep 1
# Paste on the strip of the colouring schemes first asks what kind of gene list the clipboard holds.
place "$w0" 0 0 1000 720
click "$w0" -11 120
sleep 1
click "$w0" -95 142
format=$(waitfor "^Choose clipboard format$")
shoot "$format" ClipboardFormat
click "$format" -38 -17
waitgone "^Choose clipboard format$"
click "$w0" -100 120
sleep 1
# The 2-D view and its axis chooser.
click "$w0" 115 13
sleep 2
shoot "$w0" ClusterWindow2D
click "$w0" 137 55
axes=$(waitfor "^Choose graph axes$")
shoot "$axes" AxisChooser
keys "$axes" Escape
waitgone "^Choose graph axes$"
# The 3-D view, its point and hull choosers.
click "$w0" 190 13
sleep 3
shoot "$w0" ClusterWindow3D
click "$w0" 422 121
points=$(waitfor "^Display mode$")
shoot "$points" PointMode
keys "$points" Escape
waitgone "^Display mode$"
click "$w0" 564 121
hulls=$(waitfor "^Hull opacity$")
shoot "$hulls" HullOpacity
keys "$hulls" Escape
waitgone "^Hull opacity$"
# A picture of the 3-D view: Publish offers a picture or a web page, then asks the
# picture's size, its format and its file.
click "$w0" 219 -10
generate=$(waitfor "^Generate 3D$")
shoot "$generate" Save3D
click "$generate" 365 54
size=$(waitfor "^Image size$")
# The width comes filled in: the typed one replaces it.
keys "$size" ctrl+a
typein "$size" "600"
shoot "$size" ImageSize
keys "$size" Return
format=$(waitfor "^Save picture as$")
shoot "$format" SavePictureAs
geometry "$format"
doubleclick "$format" 20 $((gh - 44))
chooser=$(waitfor "^Save picture \(PNG format\)$")
place "$chooser" 200 100
shoot "$chooser" SavePictureFile
keys "$chooser" ctrl+a
typein "$chooser" "$scratch/view3d.png"
keys "$chooser" Return
waitgone "^Save picture \(PNG format\)$"
[ -s "$scratch/view3d.png" ] || fail "the 3-D view was not saved"
cp "$scratch/view3d.png" "$out/SavedView3D.png"
echo "  SavedView3D.png"
# The information panel, its two tabs and the principal axes.
showwindow "^Information$" 339
info=$shown
place "$info" 1000 320
shoot "$info" InfoGeneral
click "$info" 250 12
sleep 1
shoot "$info" InfoAdvanced
click "$info" 165 12
sleep 1
click "$info" 296 260
pca=$(waitfor "^PCA Axis$")
place "$pca" 300 200
shoot "$pca" PCAWindow
click "$pca" -30 -14
waitgone "^PCA Axis$"
# The gene search: the genes whose name or description holds "kinase", then the genes like the selected one.
click "$w0" 24 -10
search=$(waitfor "^Search$")
place "$search" 1000 320 600 400
click "$search" 335 40
typein "$search" "kinase"
click "$search" 280 84
sleep 2
shoot "$search" SearchFind
click "$search" 299 12
sleep 1
shoot "$search" SearchInternet
click "$search" 399 12
sleep 1
click "$search" 433 36
sleep 2
shoot "$search" SearchSimilarity
# The progress of the run and the log.
click "$w0" 78 -10
progress=$(waitfor "^Progress$")
place "$progress" 1000 320 600 400
shoot "$progress" Progress
log=$(waitfor "^Log Window$")
place "$log" 1000 320 600 400
shoot "$log" LogWindow
# The project notes, with a line of the user's.
showwindow "^Project Notes$" 273
notes=$shown
place "$notes" 1000 320 600 300
click "$notes" 60 43
typein "$notes" "Notes on the leukaemia sample"
keys "$notes" Return
typein "$notes" "ALL against AML: five clusters."
shoot "$notes" ProjectNotes

# ---- The main window and its dialogs -----------------------------------------------------

place "$main" 900 0 700 300
shoot "$main" MainWindow
menudialog Run 76 RunPreferences
keys "$dialog" Escape
waitclosed "$dialog"
menudialog Tools 96 InternetPreferences
click "$dialog" 50 -22
waitclosed "$dialog"
menudialog Tools 74 GeneSpringWrappers
keys "$dialog" Escape
waitclosed "$dialog"
# File > Save Solution As...: the save dialog of the cluster window, cancelled.
menu File 185
save=$(waitfor "^Choose Save Option$")
place "$save" 300 150
shoot "$save" ChooseSave
# Save HTML: the web-site options, cancelled.
click "$save" 315 113
site=$(waitfor "^Save as website$")
shoot "$site" SaveClustersInHTML
click "$site" 225 216
waitgone "^Save as website$"
click "$save" 180 -16
waitgone "^Choose Save Option$"
# Tools > Add-ons...: the launcher, the editor's three tabs on its first add-on (closed
# without a change), then the add-on launched and the window that waits for it, stopped.
menu Tools 30
launcher=$(waitfor "^External Program Launcher$")
shoot "$launcher" AddOnLauncher
click "$launcher" -185 -16
editor=$(waitfor "^Edit Program Properties$")
shoot "$editor" AddOnEditor
click "$editor" 250 10
shoot "$editor" AddOnEditorInput
click "$editor" 350 10
shoot "$editor" AddOnEditorOutput
keys "$editor" Escape
waitclosed "$editor"
click "$launcher" -45 -16
wait=$(waitfor "^External Program$")
shoot "$wait" AddOnWait
keys "$wait" Escape
waitclosed "$wait"
# Stopped, it gave nothing: the launcher stays open.
keys "$launcher" Escape
waitclosed "$launcher"
quit

# ---- The class-marking window ------------------------------------------------------------
# The sample's values are centred near zero: without a logarithm or thresholds, a minimum
# change of 2 lets about half of the genes pass, so that the gene table shows both.
sed -i 's/^PARcmlogfirst .*/PARcmlogfirst No/; s/^PARvalceiling .*/PARvalceiling 1000000/;
  s/^PARvalfloor .*/PARvalfloor -1000000/; s/^PARvalmindiff .*/PARvalmindiff 2/; s/^PARvalminratio .*/PARvalminratio 0/' \
  "$XDG_CONFIG_HOME/kestrivale/bchipprm.txt"
start "$sample"
welcome=$(waitfor "^Welcome to Kestrivale$")
click "$welcome" -40 -20
main=$(waitfor "^Kestrivale$")
choice=$(waitfor "Choose the analysis")
click "$choice" 334 24
sleep 0.5
shoot "$choice" AnalysisChoiceClassMarkers
click "$choice" -50 -20
w0=$(waitfor "^Main graphic window$")
sleep 3
place "$w0" 0 0 1000 720
rest
# A gene the filter rejected, selected in the heat map: the gene table shows it with its reason.
click "$w0" 200 467
shoot "$w0" ClassMarkingMaster
# The experiments table, the sixth sample selected.
click "$w0" 112 530
click "$w0" 300 635
shoot "$w0" ClassMarkingExperiments
# The filter view of the selected gene; the threshold dialog opened on the minimum absolute change.
click "$w0" 28 52
shoot "$w0" ClassMarkingFilter
before=$(ids ".")
click "$w0" 490 488
dialog=$(waitnew "." "$before")
keys "$dialog" 3
shoot "$dialog" CMFilterDialog
keys "$dialog" Escape
waitclosed "$dialog"
# The reorder mode: the first class dragged behind the last, the first sample of that class moved down.
click "$w0" 28 52
click "$w0" 95 52
at "$w0" 50 458
xdotool mousedown 1
sleep 0.3
for x in 100 300 600 950; do at "$w0" "$x" 435; sleep 0.3; done
xdotool mouseup 1
sleep 0.8
click "$w0" 140 531
rest
shoot "$w0" ClassMarkingReorder
# Back to the Master's heat map (leaving the mode tells that the new order is not applied),
# then a cross-validation from the window (key C): its result tab.
before=$(ids "^Kestrivale$")
click "$w0" 95 52
note=$(waitnew "^Kestrivale$" "$before")
keys "$note" Return
waitclosed "$note"
keys "$w0" c
dialog=$(waitfor "^ClassMarker parameters$")
click "$dialog" -50 -20
waitgone "^ClassMarker parameters$"
sleep 10
rest
shoot "$w0" ClassMarkingResult
quit

# ---- Colouring schemes and the classification comparator ---------------------------------
# A project of the sample with two classifications (runs to four and six clusters) and two
# colouring schemes (the control probes marked, and the kind of each probe).
engine=$root/build/app/kestrivale-engine
(cd "$scratch" && "$engine" -p16 -a20 -r4242 --clusters 4 --data "$sample" --save-solution k4.txt \
  --save-ksg panes.ksg && "$engine" -p16 -a20 -r4242 --clusters 6 --data "$sample" --save-solution k6.txt) \
  >"$scratch/panes.log" 2>&1 || fail "the runs for the panes' project"
python3 - "$scratch/panes.ksg" "$sample" "$scratch/k4.txt" "$scratch/k6.txt" <<'PYTHON'
import csv, sys
ksg, data, solutions = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(data, newline="") as f:
    names = [row[0] for row in list(csv.reader(f))[1:]]
index = {n: i for i, n in enumerate(names)}
n = len(names)
out = ["<ClassCompare>\ncurnbrofclass=%d\n</ClassCompare>\n" % len(solutions)]
for c, path in enumerate(solutions):
    group = [n] * n
    for line in open(path):
        gene, label = line.rstrip("\n").split("\t")
        group[index[gene]] = int(label.split()[1])
    cells = sorted(set(group))
    rank = {g: k for k, g in enumerate(cells)}
    items = sorted(range(n), key=lambda o: (rank[group[o]], o))
    sec = "ClassComp%d" % c
    out.append("<%s>\nthename=%d clusters\ndiskbased=1\nquality=0.00000\n  <array %stable size=%d>\n"
               % (sec, len(cells) - (n in cells), sec, n))
    out += ["%d=%d %d 0\n" % (k, o, n if group[o] == n else rank[group[o]]) for k, o in enumerate(items)]
    out.append("  </array %stable>\n  <array %stabgrpy size=%d>\n" % (sec, sec, len(cells)))
    out += ["%d=%d\n" % (k, 105 + k * (1000 // len(cells))) for k in range(len(cells))]
    out.append("  </array %stabgrpy>\n</%s>\n" % (sec, sec))
def kind(name):
    for k, suffix in enumerate(("_s_at", "_x_at", "_f_at", "_at")):
        if name.endswith(suffix):
            return k
    return 4
schemes = [("Control probes", ["Other genes", "Marked genes"], [int(m.startswith("AFFX")) for m in names]),
           ("Probe kind", ["shared (_s_at)", "cross (_x_at)", "family (_f_at)", "unique (_at)", "other"],
            [kind(m) for m in names])]
out.append("<ColorScheme>\nisenabled=1\nstripenabled=1\ncurnbrofschemes=2\ncurselscheme=1\n</ColorScheme>\n")
for i, (title, groups, of) in enumerate(schemes):
    sec = "ColorScheme%d" % i
    out.append("<%s>\ncolschemename=%s\nnofcluster=%d\n  <array %stablename size=%d>\n"
               % (sec, title, len(groups), sec, len(groups)))
    out += ["%d=%s\n" % (k, g) for k, g in enumerate(groups)]
    out.append("  </array %stablename>\n  <array %sclusterobj size=%d>\n" % (sec, sec, n))
    out += ["%d=%d\n" % (o, g) for o, g in enumerate(of)]
    out.append("  </array %sclusterobj>\n</%s>\n" % (sec, sec))
text = open(ksg, encoding="latin-1").read()
text = text[:text.index("<ClassCompare>")] + "".join(out) + text[text.index("<BHGGAParam>"):]
# Axes of the scatter views that the profile panel marks while the strip is open.
import re
for key, value in (("selectx", 2), ("selecty", 25), ("selectz", 5)):
    text = re.sub(r"\n%s=-?\d+" % key, "\n%s=%d" % (key, value), text, count=1)
open(ksg, "w", encoding="latin-1").write(text)
PYTHON
start "$scratch/panes.ksg"
sleep 2
for id in $(ids "^Welcome to Kestrivale$"); do click "$id" -40 -20; done
main=$(waitfor "^Kestrivale$")
w0=$(waitfor "^Main graphic window$")
sleep 4
place "$w0" 0 0 1000 720
rest
# The project opens with the strip of its colouring schemes shown (a click on the caption would fold it);
# the profile panel marks the X, Y and Z axes of the scatter views.
shoot "$w0" ColorSchemes
showwindow "^Classifications compare$" 229
w4=$shown
place "$w4" 0 0 900 600
# The current clustering added as a third column, the colours matched to it and a cell selected.
click "$w4" 45 12
sleep 1
click "$w4" 476 52
click "$w4" 60 -60
sleep 1
rest
shoot "$w4" ClassCompare
# The experiment tree of the 38 samples: the measure, the tree, its circular view and its bitmap.
showwindow "^Experiment tree$" 251
w5=$shown
place "$w5" 0 0 900 700
click "$w5" 45 12
measure=$(waitfor "^Choose distance measure$")
shoot "$measure" ExpTreeMeasure
keys "$measure" Return
waitgone "^Computing tree$"
sleep 1
rest
shoot "$w5" ExpTree
click "$w5" 45 84
fisheye=$(waitfor "^Circular Experiment Tree$")
place "$fisheye" 100 100
shoot "$fisheye" ExpTreeFishEye
keys "$fisheye" Escape
waitgone "^Circular Experiment Tree$"
click "$w5" 45 -10
bitmap=$(waitfor "^Save Experiment Tree As Bitmap$")
shoot "$bitmap" ExpTreeBitmap
keys "$bitmap" Escape
waitgone "^Save Experiment Tree As Bitmap$"
quit

# ---- The project explorer and the database's save dialog -------------------------------
# A database of its own: one organism with the sample, its project and a sub-folder,
# chosen in the explorer preferences so that the explorer opens on it.
database=$scratch/Database/
mkdir -p "$database/Human/run1"
cp "$sample" "$root/data/golub-leukemia.ksg" "$database/Human/"
printf '<OrganismComments>\nComments=Leukaemia samples\nColor=255\n</OrganismComments>\n' >"$database/Human/KSComments.txt"
mkdir -p "$XDG_CONFIG_HOME/kestrivale"
printf '<ProjectExplorer>\nproexppathname=%s\nproexpselectedorganism=Human\n</ProjectExplorer>\n' "$database" \
  >"$XDG_CONFIG_HOME/kestrivale/KestrivaleExpPrefs.ini"
start
sleep 2
for id in $(ids "^Welcome to Kestrivale$"); do click "$id" -40 -20; done
main=$(waitfor "^Kestrivale$")
menu File 117
explorer=$(waitfor "^Project Explorer$")
shoot "$explorer" ProjectExplorer
# The Projects page with the clustering project (the second line) summarised.
keys "$explorer" Tab
click "$explorer" 200 102
shoot "$explorer" ProjectExplorerProjects
keys "$explorer" ctrl+percent
save=$(waitfor "^Save Input File$")
shoot "$save" POSaveDialog
keys "$save" Escape
waitclosed "$save"
keys "$explorer" Escape
waitclosed "$explorer"
quit

# The dataset filter's pictures (FilterDataset, FilterListInspector, FilterSaveChoice) come from its
# offscreen window test on the bladder set with the saved scenario:
#   KV_FILTER_DATA=../shared/data/bladder-batch.csv KV_SCREENSHOT=/tmp/f.png \
#     build-asan/tests/platform/platform_filter_tests --gtest_filter=*Green*
# writes /tmp/f.png (the window), /tmp/f.png.list.png and /tmp/f.png.save.png.

echo "Done: $(du -sh "$out" | cut -f1) in $out"
