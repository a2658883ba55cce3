#!/usr/bin/env bash
# The import tool: its command line, a preview that writes nothing, an import with the
# counts and the file of refused rows, a second run that adds nothing, and failures
# (a bad file, no library, a library another program is writing) that write nothing
# and end with status 1 and a Turkish message. No display is needed.
set -euo pipefail
kur=$2
arac=$(dirname "$2")/kutuphane-ice-aktar
veri=$(cd "$(dirname "$0")/veri" && pwd)
[[ -x $arac ]] || { echo "SKIP: $arac is not built"; exit 77; }
work=$(mktemp -d)
holder=
cleanup() {
  [[ -n $holder ]] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=
fail() {
  echo "FAIL: $*"
  [[ -s err.txt ]] && sed 's/^/  tool: /' err.txt
  exit 1
}
run() {
  set +e
  "$arac" "$@" >out.txt 2>err.txt
  rc=$?
  set -e
}
expect() { # status, text in the messages, what
  [[ $rc == "$1" ]] || fail "$3: exit status $rc, not $1"
  grep -qF -- "$2" err.txt || fail "$3: no '$2'"
}
books() { sqlite3 db.mdb 'SELECT count(*) FROM kitap'; }

printf 'gizli\n' | "$kur" --kullanici yonetici --parola-stdin >/dev/null 2>&1 || fail "set-up"
sqlite3 db.mdb "INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir')"
cp "$veri/liste_calc.xlsx" liste.xlsx

run
expect 1 "--kitaplar DOSYA ya da --uyeler DOSYA" "no list"
run --kitaplar liste.xlsx --uyeler liste.xlsx
expect 1 "yalnızca biri" "both lists"
run --uyeler liste.xlsx --yeni-kategoriler
expect 1 "yalnızca --kitaplar ile" "new categories for members"
run --kitaplar liste.xlsx fazla
expect 1 "Beklenmeyen argüman" "a stray argument"
run --help
[[ $rc == 0 ]] || fail "--help: exit status $rc"
grep -qF -- "--kodlama" out.txt || fail "--help: no --kodlama"
run --kitaplar liste.xlsx --kodlama latin5
expect 1 '--kodlama için "latin5" bilinmiyor' "an unknown encoding"

run --kitaplar liste.xlsx --onizle
expect 0 "Yeni: 4" "preview"
grep -qF "Reddedildi: 4" err.txt || fail "preview: refused count"
grep -qF "Satır 9: Numara 99999999999 çok büyük" err.txt || fail "preview: a reason"
grep -qF 'Sütun "Yayın Evi": Yayınevi' err.txt || fail "preview: the mapping"
[[ $(books) == 0 ]] || fail "the preview wrote"
[[ ! -e liste-reddedilenler.csv ]] || fail "the preview wrote the refused rows"

run --kitaplar liste.xlsx
expect 0 "4 kitap eklendi (0 tanesi kopya olarak), 1 tekrar atlandı, 4 satır reddedildi." "import"
grep -qF "liste-reddedilenler.csv" err.txt || fail "import: where the refused rows went"
[[ -s liste-reddedilenler.csv ]] || fail "no refused rows file"
[[ $(books) == 4 ]] || fail "import: $(books) books"
[[ $(sqlite3 db.mdb "SELECT raf FROM kitap WHERE no = 101") == 1-1 ]] || fail "shelf code"

cp liste-reddedilenler.csv ilk-reddedilenler.csv
run --kitaplar liste.xlsx
expect 0 "0 kitap eklendi" "second import"
grep -qF "Kütüphanede var: 5" err.txt || fail "second import: in the library"
[[ $(books) == 4 ]] || fail "second import wrote"
# The first run's list of refused rows stays; this run's goes beside it.
grep -qF "liste-reddedilenler-2.csv" err.txt ||
  fail "second import: the refused rows' new name"
cmp -s liste-reddedilenler.csv ilk-reddedilenler.csv || fail "the first refused rows' file changed"
[[ -s liste-reddedilenler-2.csv ]] || fail "no second refused rows file"

run --uyeler liste.xlsx --sayfa Üyeler
expect 0 "2 üye eklendi" "members by sheet name"
run --uyeler liste.xlsx --sayfa 7
expect 1 "diye bir sayfa yok" "a missing sheet"

: >bos.csv
run --kitaplar bos.csv
expect 1 "Hiçbir şey yazılmadı: bos.csv boş bir dosya" "an empty file"
head -c 4096 /dev/urandom >liste2.xlsx
printf 'PK' | cat - liste2.xlsx >kotu.xlsx
run --kitaplar kotu.xlsx
expect 1 "bir Excel çalışma kitabı (.xlsx) değil" "not a workbook"
run --kitaplar yok.xlsx
expect 1 "bulunamadı" "a missing file"

# Another program holds the write lock the whole time: the import gives up, writes nothing.
mkfifo kilit
sqlite3 db.mdb <kilit >/dev/null 2>&1 &
holder=$!
exec 3>kilit
echo "BEGIN IMMEDIATE; INSERT INTO kategori (no, ad) VALUES (9, 'Kilit');" >&3
sleep 0.5
run --kitaplar liste.xlsx --kopya-ekle
exec 3>&-
wait "$holder" 2>/dev/null || true
holder=
expect 1 "Hiçbir şey yazılmadı" "a locked library"
[[ $(books) == 4 ]] || fail "the locked import wrote"

# A .csv saved by an older Excel, its encoding given; headers without Turkish letters;
# the fields the file lacks said.
printf 'KITAP ADI;KATEGORI\r\n\xc7al\xfdku\xfeu;Roman\r\n' >eski.csv
run --kitaplar eski.csv --kodlama windows-1254
expect 0 'eski.csv, sayfa "eski", kodlama Windows-1254: başlık 1. satırda' "encoding given"
grep -qF "Dosyada olmayan alan: Giriş Tarihi: bugünün tarihi yazılır" err.txt ||
  fail "encoding given: the missing date not said"
grep -qF "Dosyada olmayan alan: Numara: numaraları kütüphane verir" err.txt ||
  fail "encoding given: the missing number not said"
grep -qF "1 kitap eklendi" err.txt || fail "encoding given: not imported"
[[ $(sqlite3 db.mdb "SELECT ad FROM kitap ORDER BY no DESC LIMIT 1") == "Çalıkuşu" ]] ||
  fail "encoding given: the title's letters"

# UTF-8 with one stray byte: refused by its line, nothing written, until an encoding is
# chosen; read with the automatic choice, the encoding is said.
before=$(books)
printf 'Kitap Adı;Kategori\nÇalıkuşu;Roman\nKuyucaklı Yusuf\x92;Roman\n' >karisik.csv
run --kitaplar karisik.csv
expect 1 "3" "a stray byte"
grep -qF -- "--kodlama" err.txt || fail "a stray byte: no advice to choose the encoding"
[[ $(books) == "$before" ]] || fail "a stray byte: something was written"
printf 'Kitap Adı;Kategori\nAşk-ı Memnu;Roman\n' >duz.csv
run --kitaplar duz.csv --yeni-kategoriler
expect 0 'kodlama UTF-8' "UTF-8 found"
[[ $(sqlite3 db.mdb "SELECT ad FROM kitap ORDER BY no DESC LIMIT 1") == "Aşk-ı Memnu" ]] ||
  fail "UTF-8 found: the title's letters"

mkdir bos-klasor
cd bos-klasor
run --kitaplar ../liste.xlsx
expect 1 "Bu klasörde db.mdb yok" "no library"
echo "ice_aktar_test: 1 passed, 0 failed"
