#!/usr/bin/env bash
# The label tool in a library's folder with no display: labels and cards that scan back
# to their codes, the exit statuses 0/1/2, and no file left by a refused print.
set -euo pipefail
kur=$2
etiket=$4
command -v zbarimg >/dev/null && command -v pdftoppm >/dev/null || { echo "zbar-tools or poppler-utils missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*"
  [[ -s err.txt ]] && sed 's/^/  tool: /' err.txt
  exit 1
}
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$etiket" "$@" >out.txt 2>err.txt
  rc=$?
  set -e
}
# The codes a barcode reader finds on the PDF's pages, sorted.
codes() {
  rm -f sayfa-*.png
  pdftoppm -r 300 -gray -png "$1" sayfa
  zbarimg -q --raw sayfa-*.png 2>/dev/null | sort
}

# No library here yet.
run --kitaplar 1-5 e.pdf
[[ $rc == 1 ]] || fail "no library: status $rc"
grep -q "kutuphane-kur" err.txt || fail "no library: no advice"
[[ ! -e e.pdf ]] || fail "no library: file left"

printf 'gizli\n' | "$kur" --kullanici x --parola-stdin --ornek >/dev/null 2>&1 || fail "set-up"

run --sayfalar
[[ $rc == 0 ]] || fail "--sayfalar: status $rc"
for s in 3x8 3x7 2x7 4x10 kart-2x5; do grep -q "^$s	" out.txt || fail "--sayfalar: $s missing"; done

# Books 1-10 on a 3 x 8 sheet from the fifth label, members 1-3 as cards.
run --kitaplar 1-10 --sayfa 3x8 --baslangic 5 etiket.pdf
[[ $rc == 0 ]] || fail "books: status $rc"
grep -q "^10 kitap etiketi yazıldı: etiket.pdf" err.txt || fail "books: no report"
[[ "$(codes etiket.pdf | tr '\n' ' ')" == "000001 000002 000003 000004 000005 000006 000007 000008 000009 000010 " ]] ||
  fail "books: codes $(codes etiket.pdf | tr '\n' ' ')"
run --uyeler 1-3 kart.pdf
[[ $rc == 0 ]] || fail "cards: status $rc"
[[ "$(codes kart.pdf | tr '\n' ' ')" == "U000001 U000002 U000003 " ]] || fail "cards: codes"
# One category.
run --kategori 3 kategori.pdf
[[ $rc == 0 ]] || fail "category: status $rc"

# A file there already is left as it was: status 2.
sum=$(md5sum etiket.pdf)
run --kitaplar 1-2 etiket.pdf
[[ $rc == 2 ]] || fail "existing target: status $rc"
[[ "$(md5sum etiket.pdf)" == "$sum" ]] || fail "existing target changed"

# Two runs to one file (the test hook holds the first with its PDF whole but not yet
# named): the second writes it; the first then exits 2, its PDF dropped, the file left as
# the second wrote it and no private file beside it.
marker=$work/durak
KUTUPHANE_DENEME_DURAK="yerlestirmeden-once:$marker" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$etiket" --kitaplar 1-4 iki.pdf >out1.txt 2>err1.txt &
first=$!
for _ in $(seq 600); do [[ -e $marker ]] && break; sleep 0.1; done
[[ -e $marker ]] || fail "race: the first run never reached its pause"
run --uyeler 1-2 iki.pdf
[[ $rc == 0 ]] || fail "race: second run status $rc"
sum=$(md5sum iki.pdf)
rm -f "$marker"
set +e
wait "$first"
rc=$?
set -e
[[ $rc == 2 ]] || { sed 's/^/  first: /' err1.txt; fail "race: first run status $rc"; }
grep -q "bu arada başka bir çalışmayla yazıldı" err1.txt || fail "race: no word of the other run"
[[ "$(md5sum iki.pdf)" == "$sum" ]] || fail "race: the second run's file changed"
[[ "$(codes iki.pdf | tr '\n' ' ')" == "U000001 U000002 " ]] || fail "race: not the second run's cards"
[[ -z "$(ls -A | grep '^\.iki\.pdf')" ]] || fail "race: private file left: $(ls -A)"

# Mistakes: status 1, a Turkish message, no file.
check_refused() {
  local what=$1 text=$2
  shift 2
  rm -f yok.pdf
  run "$@" yok.pdf
  [[ $rc == 1 ]] || fail "$what: status $rc"
  grep -q "$text" err.txt || fail "$what: message"
  [[ ! -e yok.pdf ]] || fail "$what: file left"
}
check_refused "no books in range" "Seçime uyan kitap yok" --kitaplar 90000-90010
check_refused "start past the sheet" "Başlangıç yeri 25 olamaz" --kitaplar 1-3 --baslangic 25
check_refused "unknown sheet" "adında bir etiket sayfası yok" --kitaplar 1-3 --sayfa 9x9
check_refused "books and members" "yalnız birini" --kitaplar 1-3 --uyeler 1-3
check_refused "nothing chosen" "Ne yazılacağı verilmedi"
check_refused "bad range" "bir numara aralığı değil" --kitaplar 1-x
check_refused "range backwards" "geriye doğru" --kitaplar 5-1
check_refused "bad date" "GG.AA.YYYY" --kitaplar hepsi --tarihten 2026-01-01
check_refused "unknown option" "Bilinmeyen seçenek" --renkli
run --kitaplar 1-3
[[ $rc == 1 ]] || fail "no target: status $rc"
echo "ok"
