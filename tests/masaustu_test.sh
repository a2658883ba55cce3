#!/usr/bin/env bash
# The built program on a real (virtual) desktop: sign in by typing into the window,
# reach the admin panel, save a category through its register, end the program; and
# the fatal start-up error.
set -uo pipefail
program=$1
kur=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -f $work/out.txt ]] && sed 's/^/  program: /' "$work/out.txt"
  exit 1
}

# A display of our own, with a window manager so maximised windows fill it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Waits up to 20 s for a visible window titled exactly $1; prints its id.
window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Waits up to 20 s for process $1 to end; sets $status to its exit status. Runs in
# this shell, not a subshell, because only the parent can wait for its child.
finish() {
  for _ in $(seq 100); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.2
  done
  return 1
}

mkdir "$work/lib" && cd "$work/lib"
printf 'gizli parola\n' | "$kur" --kullanici yonetici --parola-stdin --ornek >/dev/null 2>&1 ||
  fail "set-up tool failed"

"$program" >"$work/out.txt" 2>&1 &
app=$!
pids+=($app)
form1=$(window Form1) || fail "sign-in window not shown"
for other in Form3 Form4 Form5 Form11; do
  xdotool search --onlyvisible --name "^$other\$" >/dev/null 2>&1 && fail "$other visible at start"
done
# Type into the real boxes and press the real button (positions inside the window),
# once the window manager has placed the window and given it the focus.
sleep 0.5
xdotool windowactivate --sync "$form1" 2>/dev/null
xdotool mousemove --window "$form1" 90 42 click 1
xdotool type --delay 20 'yonetici'
xdotool mousemove --window "$form1" 90 82 click 1
xdotool type --delay 20 'gizli parola'
xdotool mousemove --window "$form1" 90 116 click 1
form3=$(window Form3) || fail "admin panel not shown after sign-in"
eval "$(xdotool getwindowgeometry --shell "$form3")"
(( WIDTH >= 1300 )) || fail "admin panel not maximised (width $WIDTH)"
# "KATEGORİ" shows the category register; a category typed into its panel is saved.
xdotool mousemove --window "$form3" 68 124 click 1
form6=$(window Form6) || fail "category register not shown from the admin panel"
xdotool windowactivate --sync "$form6" 2>/dev/null
xdotool mousemove --window "$form6" 48 28 click 1
sleep 0.3
xdotool mousemove --window "$form6" 96 50 click 1
xdotool type --delay 20 'Masal'
xdotool mousemove --window "$form6" 48 90 click 1
xdotool type --delay 20 '77'
xdotool mousemove --window "$form6" 144 92 click 1
for _ in $(seq 50); do
  [[ $(sqlite3 db.mdb "select ad from kategori where no = 77" 2>/dev/null) == Masal ]] && break
  sleep 0.2
done
[[ $(sqlite3 db.mdb "select ad from kategori where no = 77") == Masal ]] ||
  fail "the category typed into the register was not saved"
# "OTOMASYONU KAPAT" ends the program.
xdotool windowactivate --sync "$form3" 2>/dev/null
xdotool mousemove --window "$form3" 68 172 click 1
finish $app || fail "program did not end after OTOMASYONU KAPAT"
[[ $status == 0 ]] || fail "exit status $status after OTOMASYONU KAPAT"

# Start-up failures: the fatal box, no other window, exit status 1.
fatal() {
  "$program" >"$work/out.txt" 2>&1 &
  local p=$!
  pids+=($p)
  box=$(window Hata) || fail "$1: no fatal error box"
  xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 && fail "$1: sign-in window shown"
  xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key Return
  finish $p || fail "$1: program did not end"
  [[ $status == 1 ]] || fail "$1: exit status $status, wanted 1"
  grep -q "$2" "$work/out.txt" || fail "$1: stderr lacks '$2': $(cat "$work/out.txt")"
}
mkdir "$work/bos" && cd "$work/bos"
fatal "no db.mdb" "db.mdb"
[[ -e db.mdb ]] && fail "the program created db.mdb"
cd "$work/lib" && sqlite3 db.mdb 'DROP TABLE gorev'
fatal "missing table" "gorev"
echo "1 passed, 0 failed"
