#!/usr/bin/env bash
# The built program on a real (virtual) desktop: sign in by typing into the window,
# reach the admin panel, save a category through its register, lend a book and take it
# back through the circulation window, make both reports and save one as a PDF from the
# preview, end the program; and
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
# shellcheck source=tests/masaustu.sh
source "$(dirname "$0")/masaustu.sh"

masaustu_baslat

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
# Waits up to 10 s for the query $1 on the library to answer $2.
answers() {
  for _ in $(seq 50); do
    [[ $(sqlite3 db.mdb "$1" 2>/dev/null) == "$2" ]] && return 0
    sleep 0.2
  done
  return 1
}
# "İŞLEM" shows the circulation window: a book that is not lent goes to member 1
# through the lending console, and comes back through the return console.
kitap=$(sqlite3 db.mdb "select no from kitap where durum is null or durum = 0 limit 1")
[[ -n $kitap ]] || fail "the sample has no book that is not lent"
acik="select count(*) from islem where kitap_no = $kitap and iade_tarih = '0'"
durum="select coalesce(durum, 0) from kitap where no = $kitap"
[[ $(sqlite3 db.mdb "$acik") == 0 ]] || fail "book $kitap has an open loan before lending"
xdotool windowactivate --sync "$form3" 2>/dev/null
xdotool mousemove --window "$form3" 68 28 click 1
form10=$(window Form10) || fail "circulation window not shown from the admin panel"
xdotool windowactivate --sync "$form10" 2>/dev/null
sleep 0.3
# "KİTAP ÇIKIŞI", the book and member numbers, "KİTABI VER".
xdotool mousemove --window "$form10" 64 48 click 1
sleep 0.3
xdotool mousemove --window "$form10" 180 58 click 1
xdotool type --delay 20 "$kitap"
xdotool mousemove --window "$form10" 180 82 click 1
xdotool type --delay 20 '1'
xdotool mousemove --window "$form10" 117 108 click 1
answers "$acik" 1 || fail "lending book $kitap to member 1 stored no open loan"
odunc=$(sqlite3 db.mdb "select no from islem where kitap_no = $kitap and iade_tarih = '0'")
[[ $(sqlite3 db.mdb "select uye_no from islem where no = $odunc") == 1 ]] ||
  fail "the open loan of book $kitap is not member 1's"
answers "$durum" 1 || fail "book $kitap lent but its durum is not 1"
xdotool search --onlyvisible --name '^DİKKAT$' >/dev/null 2>&1 && fail "a warning box after lending"
# "KİTAP GİRİŞİ", the book number, "KİTABI AL".
xdotool mousemove --window "$form10" 184 48 click 1
sleep 0.3
xdotool mousemove --window "$form10" 180 58 click 1
xdotool type --delay 20 "$kitap"
xdotool mousemove --window "$form10" 117 84 click 1
answers "$acik" 0 || fail "taking book $kitap back left its loan open"
[[ $(sqlite3 db.mdb "select iade_tarih from islem where no = $odunc") != 0 ]] ||
  fail "loan $odunc of book $kitap has no return date"
answers "$durum" 0 || fail "book $kitap taken back but its durum is not 0"
# "FORMU KAPAT" closes the circulation window.
xdotool mousemove --window "$form10" 461 12 click 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Form10$' >/dev/null 2>&1 || break
  sleep 0.2
done
xdotool search --onlyvisible --name '^Form10$' >/dev/null 2>&1 && fail "FORMU KAPAT left the circulation window open"
# Waits up to 10 s for no visible window titled exactly $1.
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# "RAPOR AL" uncovers the report panels; "Raporu Hazırla" flags the overdue loans of the
# sample and "Raporu Al" opens the preview, from which the report is saved as a PDF.
xdotool windowactivate --sync "$form3" 2>/dev/null
xdotool mousemove --window "$form3" 68 148 click 1
sleep 0.3
xdotool mousemove --window "$form3" 190 28 click 1
answers "select count(*) > 0 from islem where gunu_dolan = '1'" 1 ||
  fail "Raporu Hazırla flagged no overdue loan of the sample"
xdotool mousemove --window "$form3" 190 52 click 1
onizleme=$(window 'Rapor Önizleme') || fail "Raporu Al opened no print preview"
xdotool windowactivate --sync "$onizleme" 2>/dev/null
sleep 0.5
xdotool key ctrl+s
window 'PDF olarak kaydet' >/dev/null || fail "Ctrl+S in the preview asked for no file name"
sleep 0.5
xdotool type --delay 20 "$work/gecikme"
xdotool key Return
for _ in $(seq 50); do [[ -s $work/gecikme.pdf ]] && break; sleep 0.2; done
[[ -s $work/gecikme.pdf ]] || fail "no PDF written from the preview"
pdftotext -enc UTF-8 "$work/gecikme.pdf" - | grep -q 'Aldığı Kitabı Gününde Teslim Etmeyenler' ||
  fail "the PDF lacks the report's header"
uye=$(sqlite3 db.mdb "select uye.ad_soyad from islem, uye where gunu_dolan = '1' and uye.no = uye_no and exists (select 1 from kitap where kitap.no = kitap_no) limit 1")
pdftotext -enc UTF-8 "$work/gecikme.pdf" - | grep -qF "$uye" || fail "the PDF lacks the overdue member $uye"
xdotool windowactivate --sync "$onizleme" 2>/dev/null
xdotool key Escape
gone 'Rapor Önizleme' || fail "the preview did not close"
# The month's top readers: month and year typed into the second panel, "Raporu Al".
ay=$(sqlite3 db.mdb "select substr(islem_tarih, 4, 2) from islem group by substr(islem_tarih, 4, 7) order by count(*) desc limit 1")
yil=$(sqlite3 db.mdb "select substr(islem_tarih, 7, 4) from islem group by substr(islem_tarih, 4, 7) order by count(*) desc limit 1")
xdotool windowactivate --sync "$form3" 2>/dev/null
xdotool mousemove --window "$form3" 215 170 click 1
xdotool type --delay 20 "$ay"
xdotool mousemove --window "$form3" 215 194 click 1
xdotool type --delay 20 "$yil"
xdotool mousemove --window "$form3" 190 220 click 1
onizleme=$(window 'Rapor Önizleme') || fail "Raporu Al of the top readers opened no preview"
xdotool windowactivate --sync "$onizleme" 2>/dev/null
xdotool key Escape
gone 'Rapor Önizleme' || fail "the top readers' preview did not close"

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
