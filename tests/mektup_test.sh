#!/usr/bin/env bash
# The letters tool in a library's folder with no display: letters written and recorded,
# the next level once the days have passed and none before, the exit statuses 0/1/2,
# and nothing recorded (no file left) when a run fails.
set -euo pipefail
kur=$2
mektup=${5:?the letters tool}
command -v pdftotext >/dev/null && command -v sqlite3 >/dev/null || { echo "poppler-utils or sqlite3 missing"; exit 77; }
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
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$mektup" "$@" >out.txt 2>err.txt
  rc=$?
  set -e
}
letters() { sqlite3 db.mdb "SELECT count(*) FROM mektup"; }
# The recorded letters moved `1` days back, as if that many days had passed.
days_pass() {
  local n=$1
  sqlite3 db.mdb "SELECT no, tarih FROM mektup" | while IFS='|' read -r no t; do
    d=$(date -d "${t:6:4}-${t:3:2}-${t:0:2} -$n days" +%d.%m.%Y)
    sqlite3 db.mdb "UPDATE mektup SET tarih = '$d' WHERE no = $no"
  done
}

# No library here yet.
run m.pdf
[[ $rc == 1 ]] || fail "no library: status $rc"
grep -q "kutuphane-kur" err.txt || fail "no library: no advice"
[[ ! -e m.pdf ]] || fail "no library: file left"

printf 'gizli\n' | "$kur" --kullanici x --parola-stdin --ornek >/dev/null 2>&1 || fail "set-up"

# Mistakes on the command line: status 1, a Turkish message, nothing written.
run
[[ $rc == 1 ]] || fail "no target: status $rc"
run --bilinmeyen m.pdf
[[ $rc == 1 ]] || fail "unknown option: status $rc"
[[ ! -e m.pdf ]] || fail "command-line mistake: file left"

# The marking pass, then one reminder per late member, recorded.
run --isaretle m1.pdf
[[ $rc == 0 ]] || fail "first run: status $rc"
n=$(sed -n 's/^  HATIRLATMA: //p' err.txt)
[[ $n -gt 0 ]] || fail "first run: no reminders"
grep -q "^  İKİNCİ UYARI: 0$" err.txt || fail "first run: second warnings"
[[ $(letters) == "$n" ]] || fail "first run: $(letters) letters recorded for $n written"
[[ $(pdftotext m1.pdf - | grep -c '^HATIRLATMA$') == "$n" ]] || fail "first run: headings in the PDF"
# The members in the letters are those the overdue report lists.
late=$(sqlite3 db.mdb "SELECT count(DISTINCT uye_no) FROM islem WHERE gunu_dolan = '1' AND iade_tarih = '0'")
[[ $late == "$n" ]] || fail "first run: $n letters for $late late members"

# At once again: every member waits for the days, no letter and no file.
run m2.pdf
[[ $rc == 0 ]] || fail "too early: status $rc"
grep -q "yazılacak üye yok" err.txt || fail "too early: no word of it"
[[ ! -e m2.pdf && $(letters) == "$n" ]] || fail "too early: something written"

# Killed with its PDF in place but the letters not yet recorded (the test hook holds it
# there): the PDF stays and nothing is recorded, so the next run writes the same letters
# again at the same level rather than skip one.
days_pass 7
marker=$work/durak
held() { # step, then the tool's arguments; runs in the background, $! is the tool
  KUTUPHANE_DENEME_DURAK="$1:$marker" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$mektup" "${@:2}" >out1.txt 2>err1.txt &
}
reached() {
  for _ in $(seq 600); do [[ -e $marker ]] && return 0; sleep 0.1; done
  fail "the held run never reached its pause"
}
held kayittan-once m3k.pdf
first=$!
reached
kill -9 "$first"
wait "$first" || true
rm -f "$marker"
[[ $(pdftotext m3k.pdf - | grep -c '^İKİNCİ UYARI$') == "$n" ]] || fail "killed: PDF not whole"
[[ $(letters) == "$n" ]] || fail "killed: $(letters) letters recorded"

# A week later the same members get the second warning.
run m3.pdf
[[ $rc == 0 ]] || fail "a week later: status $rc"
grep -q "^  İKİNCİ UYARI: $n$" err.txt || fail "a week later: not $n second warnings"
[[ $(pdftotext m3.pdf - | grep -c '^İKİNCİ UYARI$') == "$n" ]] || fail "a week later: headings"
[[ $(letters) == $((2 * n)) ]] || fail "a week later: $(letters) letters recorded"

# A file there already is left as it was, nothing recorded: status 2.
days_pass 7
sum=$(md5sum m1.pdf)
run m1.pdf
[[ $rc == 2 ]] || fail "existing target: status $rc"
[[ "$(md5sum m1.pdf)" == "$sum" && $(letters) == $((2 * n)) ]] || fail "existing target changed"

# A folder that cannot be written: status 1, nothing recorded.
run yok/m.pdf
[[ $rc == 1 ]] || fail "unwritable folder: status $rc"
grep -q "hiçbir şey kaydedilmedi" err.txt || fail "unwritable folder: no message"
[[ $(letters) == $((2 * n)) ]] || fail "unwritable folder: letters recorded"

# Another program holds the write lock: the letters are not recorded and the PDF written
# for them is taken back.
coproc kilit { sqlite3 db.mdb; }
echo "BEGIN IMMEDIATE; SELECT 'tutuldu';" >&"${kilit[1]}"
read -r -t 10 cevap <&"${kilit[0]}" || fail "lock not taken"
run m4.pdf
echo "ROLLBACK;" >&"${kilit[1]}"
exec {kilit[1]}>&-
wait
[[ $rc == 1 ]] || fail "locked: status $rc"
grep -q "hiçbiri kaydedilmedi" err.txt || fail "locked: no message"
[[ ! -e m4.pdf ]] || fail "locked: PDF of unrecorded letters left"
[[ $(letters) == $((2 * n)) ]] || fail "locked: letters recorded"

# Locked again, and someone else's file put at the name after this run placed its PDF:
# the letters are not recorded, and that other file is not taken away with ours.
coproc kilit { sqlite3 db.mdb; }
echo "BEGIN IMMEDIATE; SELECT 'tutuldu';" >&"${kilit[1]}"
read -r -t 10 cevap <&"${kilit[0]}" || fail "lock not taken"
held kayittan-once m6.pdf
first=$!
reached
echo "başkasının" >baska.pdf
mv -f baska.pdf m6.pdf
rm -f "$marker"
set +e
wait "$first"
rc=$?
set -e
echo "ROLLBACK;" >&"${kilit[1]}"
exec {kilit[1]}>&-
wait
[[ $rc == 1 ]] || { sed 's/^/  first: /' err1.txt; fail "replaced: status $rc"; }
grep -q "artık bu çalışmanın yazdığı dosya değil" err1.txt || fail "replaced: no word of it"
[[ "$(cat m6.pdf)" == "başkasının" ]] || fail "replaced: the other file was taken away"
[[ $(letters) == $((2 * n)) ]] || fail "replaced: letters recorded"

# Free again: the last warning.
run m4.pdf
[[ $rc == 0 ]] || fail "last warning: status $rc"
grep -q "^  SON UYARI: $n$" err.txt || fail "last warning: not $n"

# Two runs to one file: both pass the early check (the test hook holds the first with
# its PDF whole but not yet named); the second names its PDF and records its letters,
# the first then exits 2 with nothing recorded and the second's PDF left as it was.
days_pass 7
before=$(letters)
held yerlestirmeden-once m5.pdf
first=$!
reached
run m5.pdf
[[ $rc == 0 ]] || fail "race: second run status $rc"
[[ $(letters) == $((before + n)) ]] || fail "race: second run recorded $(letters)"
sum=$(md5sum m5.pdf)
rm -f "$marker"
set +e
wait "$first"
rc=$?
set -e
[[ $rc == 2 ]] || { sed 's/^/  first: /' err1.txt; fail "race: first run status $rc"; }
grep -q "mektuplar kaydedilmedi" err1.txt || fail "race: no word of the other run"
[[ $(letters) == $((before + n)) ]] || fail "race: the losing run recorded letters"
[[ "$(md5sum m5.pdf)" == "$sum" ]] || fail "race: the second run's PDF changed"
[[ -z "$(ls -A | grep '^\.m5\.pdf')" ]] || fail "race: private file left: $(ls -A)"
echo "OK"
