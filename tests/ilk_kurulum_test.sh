#!/usr/bin/env bash
# The desktop launcher and the first start: which folder and which program the launcher
# takes, what it says when it cannot; then on a real (virtual) desktop a new user's first
# start through the set-up window to the admin panel, the next start straight to the
# sign-in, and giving up in the set-up window.
set -uo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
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
# shellcheck source=tests/masaustu.sh
source "$(dirname "$0")/masaustu.sh"

# The launcher where a package puts it, PREFIX/libexec/kutuphane, under a prefix whose
# bin/ is empty for now: the program is then looked up on PATH.
mkdir -p "$work/kok/libexec/kutuphane" "$work/kok/bin" "$work/sahte"
baslat=$work/kok/libexec/kutuphane/kutuphane-baslat
cp "$source_dir/tools/kutuphane-baslat" "$baslat"
chmod +x "$baslat"
# A stand-in program that tells where and how it was started.
sahte() {
  printf '#!/bin/sh\n{ echo "%s"; pwd; echo "$*"; } >"%s"\n' "$1" "$work/sahte.txt" >"$2"
  chmod +x "$2"
}
sahte PATH "$work/sahte/kutuphane"
sahte kurulu "$work/kurulu"
# Runs the launcher without a display, with HOME $1, the stand-in on PATH and the
# variables given after $1; sets $rc to its exit status.
baslat_sahte() {
  rm -f "$work/sahte.txt"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$1" PATH="$work/sahte:/usr/bin:/bin" \
    "${@:2}" "$baslat" 2>"$work/hata.txt"
  rc=$?
}

# No configuration: ~/Kütüphane, made; the program on PATH, asked for the set-up window.
mkdir "$work/ev1"
baslat_sahte "$work/ev1"; ((rc == 0)) || fail "launcher failed: $(cat "$work/hata.txt")"
[[ -d "$work/ev1/Kütüphane" ]] || fail "launcher did not make ~/Kütüphane"
[[ $(sed -n 1p "$work/sahte.txt") == PATH ]] || fail "not the program on PATH"
[[ $(sed -n 2p "$work/sahte.txt") == "$work/ev1/Kütüphane" ]] ||
  fail "started in $(sed -n 2p "$work/sahte.txt"), not ~/Kütüphane"
[[ $(sed -n 3p "$work/sahte.txt") == --ilk-kurulum ]] || fail "arguments: $(sed -n 3p "$work/sahte.txt")"

# A configured folder with spaces and Turkish letters, made when missing, under
# XDG_CONFIG_HOME when that is set.
klasor="$work/Şube Kitaplığı/ödünç masası"
mkdir -p "$work/ev2/.config/kutuphane" "$work/xdg/kutuphane"
printf '%s\n' "$klasor" >"$work/xdg/kutuphane/klasor"
printf '%s\n' "$work/yanlis" >"$work/ev2/.config/kutuphane/klasor"
baslat_sahte "$work/ev2" XDG_CONFIG_HOME="$work/xdg"; ((rc == 0)) || fail "launcher failed: $(cat "$work/hata.txt")"
[[ $(sed -n 2p "$work/sahte.txt") == "$klasor" ]] ||
  fail "started in $(sed -n 2p "$work/sahte.txt"), not the configured folder"
[[ -e $work/yanlis ]] && fail "the file under ~/.config was read although XDG_CONFIG_HOME is set"
# The same folder from ~/.config, already there, written without a final newline.
printf '%s' "$klasor" >"$work/ev2/.config/kutuphane/klasor"
baslat_sahte "$work/ev2"; ((rc == 0)) || fail "launcher failed: $(cat "$work/hata.txt")"
[[ $(sed -n 2p "$work/sahte.txt") == "$klasor" ]] ||
  fail "started in $(sed -n 2p "$work/sahte.txt"), not the folder of ~/.config"
# An empty configuration file means the default folder.
: >"$work/ev2/.config/kutuphane/klasor"
baslat_sahte "$work/ev2"; ((rc == 0)) || fail "launcher failed: $(cat "$work/hata.txt")"
[[ $(sed -n 2p "$work/sahte.txt") == "$work/ev2/Kütüphane" ]] ||
  fail "an empty configuration did not mean ~/Kütüphane"

# Installed beside the program: PREFIX/bin/kutuphane wins over PATH.
cp "$work/kurulu" "$work/kok/bin/kutuphane"
baslat_sahte "$work/ev1"; ((rc == 0)) || fail "launcher failed: $(cat "$work/hata.txt")"
[[ $(sed -n 1p "$work/sahte.txt") == kurulu ]] || fail "not the program beside the launcher"
rm "$work/kok/bin/kutuphane"

# A folder that cannot be made: a Turkish message naming it, exit status 1, no program.
printf 'engel' >"$work/engel"
printf '%s\n' "$work/engel/kitaplık" >"$work/ev2/.config/kutuphane/klasor"
baslat_sahte "$work/ev2"
((rc == 1)) || fail "exit status $rc for a folder that cannot be made, wanted 1"
grep -qF "Kütüphane klasörü oluşturulamadı: $work/engel/kitaplık" "$work/hata.txt" ||
  fail "no message for the folder: $(cat "$work/hata.txt")"
[[ -e $work/sahte.txt ]] && fail "the program was started although the folder is missing"
# No program anywhere.
rm "$work/ev2/.config/kutuphane/klasor"
rm "$work/sahte/kutuphane"
baslat_sahte "$work/ev2"
((rc == 1)) || fail "exit status $rc without the program, wanted 1"
grep -q "kutuphane programı bulunamadı" "$work/hata.txt" || fail "no message: $(cat "$work/hata.txt")"

# The real program on a display of our own.
masaustu_baslat
unset XDG_CONFIG_HOME
# The programs as the package installs them (its install rules, into a folder of our
# own): the installed launcher finds the installed program beside it.
(cd "$work" && cmake --install "$(dirname "$program")" --prefix "$work/paket" >/dev/null) ||
  fail "cannot install the build into a folder"
baslat=$work/paket/libexec/kutuphane/kutuphane-baslat
[[ -x $baslat && -x $work/paket/bin/kutuphane ]] || fail "launcher or program not installed"

# Starts the launcher with HOME $1; $app is the program it became.
start() {
  HOME=$1 "$baslat" >"$work/out.txt" 2>&1 &
  app=$!
  pids+=("$app")
}

# A new user: the set-up window, filled from the keyboard; Return presses "Kur".
mkdir "$work/ev3"
start "$work/ev3"
kurulum=$(window 'Kütüphane Kurulumu') || fail "set-up window not shown"
xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 && fail "sign-in window shown before the set-up"
[[ -e "$work/ev3/Kütüphane/db.mdb" ]] && fail "db.mdb made before Kur"
sleep 0.5
xdotool windowactivate --sync "$kurulum" 2>/dev/null
xdotool type --delay 20 'yonetici'
xdotool key Tab
xdotool type --delay 20 'gizli parola'
xdotool key Tab
xdotool type --delay 20 'gizli parola'
xdotool key Return
form1=$(window Form1) || fail "sign-in window not shown after the set-up"
[[ -f "$work/ev3/Kütüphane/db.mdb" ]] || fail "no db.mdb in ~/Kütüphane after the set-up"
xdotool search --onlyvisible --name '^Kütüphane Kurulumu$' >/dev/null 2>&1 && fail "set-up window still shown"
[[ $(sqlite3 "$work/ev3/Kütüphane/db.mdb" "select gorev from personel where nick = 'yonetici'") == 1 ]] ||
  fail "no administrator yonetici in the new db.mdb"
# Sign in as masaustu_test.sh does.
sleep 0.5
xdotool windowactivate --sync "$form1" 2>/dev/null
xdotool mousemove --window "$form1" 90 42 click 1
xdotool type --delay 20 'yonetici'
xdotool mousemove --window "$form1" 90 82 click 1
xdotool type --delay 20 'gizli parola'
xdotool mousemove --window "$form1" 90 116 click 1
form3=$(window Form3) || fail "admin panel not shown after signing in as the new administrator"
# "OTOMASYONU KAPAT" ends the program.
xdotool windowactivate --sync "$form3" 2>/dev/null
xdotool mousemove --window "$form3" 68 172 click 1
finish $app || fail "program did not end after OTOMASYONU KAPAT"
[[ $status == 0 ]] || fail "exit status $status after OTOMASYONU KAPAT"
[[ -e $work/ev3/.config ]] && fail "the set-up wrote a configuration although no folder was chosen"

# The next start finds the library: the sign-in window at once.
start "$work/ev3"
form1=$(window Form1) || fail "sign-in window not shown on the next start"
xdotool search --onlyvisible --name '^Kütüphane Kurulumu$' >/dev/null 2>&1 &&
  fail "set-up window shown although the library exists"
sleep 0.5
xdotool windowactivate --sync "$form1" 2>/dev/null
xdotool mousemove --window "$form1" 90 212 click 1
finish $app || fail "program did not end from the sign-in window"
[[ $status == 0 ]] || fail "exit status $status from the sign-in window"

# Giving up: Esc in the set-up window ends the program with nothing made.
mkdir "$work/ev4"
start "$work/ev4"
kurulum=$(window 'Kütüphane Kurulumu') || fail "set-up window not shown to the second user"
sleep 0.5
xdotool windowactivate --sync "$kurulum" 2>/dev/null
xdotool type --delay 20 'yonetici'
xdotool key Escape
finish $app || fail "program did not end after giving up the set-up"
[[ $status == 0 ]] || fail "exit status $status after giving up the set-up, wanted 0"
# The folder the launcher made for this start goes again with nothing in it.
[[ -e "$work/ev4/Kütüphane" ]] && fail "giving up left the launcher's Kütüphane folder: $(ls -A "$work/ev4/Kütüphane")"
[[ -e $work/ev4/.config ]] && fail "giving up wrote a configuration"
echo "1 passed, 0 failed"
