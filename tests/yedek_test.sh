#!/usr/bin/env bash
# The backup tool: a consistent, checked, single-file copy while another process keeps
# writing loans; and its refusals, none of which may leave a file behind.
set -euo pipefail
kur=$2
yedek=$3
work=$(mktemp -d)
writer=
cleanup() {
  [[ -n $writer ]] && kill "$writer" 2>/dev/null && wait "$writer" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() {
  echo "FAIL: $*"
  [[ -s err.txt ]] && sed 's/^/  tool: /' err.txt
  exit 1
}
# Runs the backup tool, leaving its exit status in $rc and its output in out/err.txt.
run_yedek() {
  set +e
  "$yedek" "$@" >out.txt 2>err.txt
  rc=$?
  set -e
}
# Readers wait for the writer's moment of exclusive hold like the program does.
sql() { sqlite3 -cmd '.timeout 5000' "$@"; }
# No trace of a copy at $1: neither the file nor an engine file beside it.
assert_nothing() {
  for f in "$1" "$1-wal" "$1-shm" "$1-journal"; do
    [[ ! -e $f ]] || fail "$2: $f left behind"
  done
}

mkdir canli
cd canli
printf 'gizli\n' | "$kur" --kullanici x --parola-stdin --ornek >/dev/null 2>&1 || fail "set-up"
# Enough rows that the copy takes a while, so the writer's commits fall during it.
sql db.mdb "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
  INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no, gunu_dolan)
  SELECT '01.12.2026', '0', i % 50 + 1, i % 300 + 1, 1, '0' FROM n"

# A second process lends books one commit at a time; more than it can write before the
# backup is over, so it is still going when the copy is checked.
awk -v q="'" 'BEGIN {
  print ".timeout 5000"
  for (i = 1; i <= 100000; i++)
    printf "INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no, " \
      "gunu_dolan) VALUES (%s17.12.2026%s, %s0%s, %d, %d, 1, %s0%s);\n",
      q, q, q, q, i % 50 + 1, i % 300 + 1, q, q
}' >../yaz.sql
sqlite3 -bail db.mdb <../yaz.sql >../yazan.txt 2>&1 &
writer=$!
start=$(sql db.mdb "SELECT max(no) FROM islem")
for _ in $(seq 100); do
  (($(sql db.mdb "SELECT max(no) FROM islem") > start + 20)) && break
  sleep 0.1
done
# Everything committed before the backup begins, read through a connection of its own.
before=$(sql db.mdb "SELECT max(no) FROM islem")
((before > start + 20)) || fail "the writer did not get going"
run_yedek ../kopya.mdb
[[ $rc == 0 ]] || fail "backup during writes: exit status $rc"
grep -q 'Yedek alındı' err.txt || fail "no confirmation"
kill -0 "$writer" 2>/dev/null || fail "the writer stopped before the backup was over: $(cat ../yazan.txt)"
kill "$writer"
wait "$writer" 2>/dev/null || true
writer=
[[ $(sql db.mdb "PRAGMA journal_mode") == wal ]] || fail "the backup changed db.mdb's journal mode"
cd ..

# The copy is one file that stands alone: moved into a folder of its own, it opens,
# checks out, and holds every loan committed before the backup began, as committed.
for f in kopya.mdb-wal kopya.mdb-shm kopya.mdb-journal; do
  [[ ! -e $f ]] || fail "$f left beside the copy"
done
mkdir ayri
mv kopya.mdb ayri/db.mdb
[[ $(sql ayri/db.mdb "PRAGMA journal_mode") == delete ]] || fail "the copy still asks for a log"
[[ $(sql ayri/db.mdb "PRAGMA integrity_check") == ok ]] || fail "the copy fails its check"
loans="SELECT no, islem_tarih, uye_no, kitap_no FROM islem WHERE no <= $before ORDER BY no"
[[ $(sql ayri/db.mdb "$loans" | sha256sum) == $(sql canli/db.mdb "$loans" | sha256sum) ]] ||
  fail "loans up to $before differ in the copy"
# One moment of the source: no loan after the copy's last one, none missing before it.
last=$(sql ayri/db.mdb "SELECT max(no) FROM islem")
upto="SELECT count(*) FROM islem WHERE no <= $last"
[[ $(sql ayri/db.mdb "SELECT count(*) FROM islem") == $(sql canli/db.mdb "$upto") ]] ||
  fail "the copy is not one moment of db.mdb"
(($(sql canli/db.mdb "SELECT max(no) FROM islem") > last)) ||
  fail "no write fell after the copy's moment; the test did not overlap"
[[ $(sql ayri/db.mdb "SELECT count(*) FROM personel WHERE nick = 'x'") == 1 ]] ||
  fail "staff missing from the copy"

# Refusals of a target that is there: status 2, the file as it was.
cd canli
echo "eski yedek" >../var.mdb
run_yedek ../var.mdb
[[ $rc == 2 ]] || fail "existing target: exit status $rc, wanted 2"
grep -q 'zaten var' err.txt || fail "existing target: no Turkish message"
[[ $(cat ../var.mdb) == "eski yedek" ]] || fail "existing target changed"
ln -s yok/hedef.mdb ../bag.mdb
run_yedek ../bag.mdb
[[ $rc == 2 && ! -e ../yok ]] || fail "dangling link as target: exit status $rc, wanted 2"
for ek in -wal -journal; do
  echo "artik" >"../eski.mdb$ek"
  run_yedek ../eski.mdb
  [[ $rc == 2 ]] || fail "leftover $ek: exit status $rc, wanted 2"
  [[ ! -e ../eski.mdb && $(cat "../eski.mdb$ek") == artik ]] || fail "leftover $ek touched"
  rm "../eski.mdb$ek"
done

# Targets that cannot be made: status 1, nothing left.
touch ../dosya
for hedef in ../yok/yedek.mdb ../dosya/yedek.mdb; do
  run_yedek "$hedef"
  [[ $rc == 1 ]] || fail "$hedef: exit status $rc, wanted 1"
  assert_nothing "$hedef" "$hedef"
done
if [[ $(id -u) != 0 ]]; then
  mkdir ../kapali
  chmod a-w ../kapali
  run_yedek ../kapali/yedek.mdb
  [[ $rc == 1 ]] || fail "folder not writable: exit status $rc, wanted 1"
  assert_nothing ../kapali/yedek.mdb "folder not writable"
else
  echo "skipped: a folder that is not writable (root writes anywhere)"
fi
cd ..

# Sources that cannot be copied: status 1, and the partial copy removed.
mkdir bos
cd bos
run_yedek yedek.mdb
[[ $rc == 1 ]] || fail "no db.mdb: exit status $rc, wanted 1"
grep -q 'db.mdb' err.txt || fail "no db.mdb: no message"
assert_nothing yedek.mdb "no db.mdb"
head -c 8192 /dev/urandom >db.mdb
run_yedek yedek.mdb
[[ $rc == 1 ]] || fail "not a database: exit status $rc, wanted 1"
assert_nothing yedek.mdb "not a database"
# A database of another program: a copy of it would be no backup of the library.
rm db.mdb
sql db.mdb "CREATE TABLE t (a, b)"
run_yedek yedek.mdb
[[ $rc == 1 ]] || fail "another program's database: exit status $rc, wanted 1"
grep -q 'başka bir programın' err.txt || fail "another program's database: no message"
assert_nothing yedek.mdb "another program's database"
# The library with readable pages but a broken index: only the check of the copy can tell.
rm db.mdb
printf 'gizli\n' | "$kur" --kullanici x --parola-stdin >/dev/null 2>&1 || fail "set-up"
sql db.mdb "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
  INSERT INTO kitap (ad, kategori) SELECT 'Kitap ' || i, 1000 - i FROM n;
  PRAGMA writable_schema = ON;
  UPDATE sqlite_schema SET sql = 'CREATE INDEX kitap_kategori ON kitap (ad)'
    WHERE name = 'kitap_kategori';" >/dev/null
run_yedek yedek.mdb
[[ $rc == 1 ]] || fail "broken source: exit status $rc, wanted 1"
grep -q 'denetim' err.txt || fail "broken source: no message about the check"
assert_nothing yedek.mdb "broken source"

cd ..

# Stopped halfway by Ctrl+C (SIGINT) or by SIGTERM: neither the target nor the passing
# copy is left, and the tool says it was stopped. The copy of the test's library is
# slowed down between its steps by the test-only wait, so that the signal falls amid
# it; the wait ends at the signal.
cd canli
for sig in INT TERM; do
  set +e
  KUTUPHANE_YEDEK_TEST_ADIM_MS=400 "$yedek" ../durdurulan.mdb >out.txt 2>err.txt &
  pid=$!
  set -e
  # Once the passing copy exists the copy is under way.
  for _ in $(seq 100); do
    compgen -G '../.durdurulan.mdb.yarim-*' >/dev/null && break
    sleep 0.05
  done
  compgen -G '../.durdurulan.mdb.yarim-*' >/dev/null || fail "SIG$sig: no copy under way"
  kill -s "$sig" "$pid"
  set +e
  wait "$pid"
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "SIG$sig: exit status $rc, wanted 1"
  grep -q 'durduruldu' err.txt || fail "SIG$sig: no message that the copy was stopped"
  grep -q "SIG$sig" err.txt || fail "SIG$sig: the signal not named"
  assert_nothing ../durdurulan.mdb "SIG$sig"
  compgen -G '../.durdurulan.mdb.yarim-*' >/dev/null && fail "SIG$sig: the passing copy left"
done
# The same wait, not stopped: the copy is whole and checked, under its own name only.
KUTUPHANE_YEDEK_TEST_ADIM_MS=10 "$yedek" ../yavas.mdb 2>err.txt || fail "slowed copy failed"
[[ $(sql ../yavas.mdb "PRAGMA integrity_check") == ok ]] || fail "slowed copy fails its check"
compgen -G '../.yavas.mdb.yarim-*' >/dev/null && fail "slowed copy: the passing copy left"
cd ../bos

# The command line, as in the set-up tool.
run_yedek --help
[[ $rc == 0 ]] || fail "--help: exit status $rc"
grep -q '^Kullanım: kutuphane-yedek HEDEF' out.txt || fail "--help: no usage on stdout"
for line in "" "a.mdb b.mdb" "--bilinmeyen a.mdb" "-x a.mdb"; do
  # shellcheck disable=SC2086  # the table's lines are split into words on purpose
  run_yedek $line
  [[ $rc == 1 ]] || fail "'$line': exit status $rc, wanted 1"
  grep -q '^Kullanım: kutuphane-yedek' err.txt || fail "'$line': no usage"
  assert_nothing a.mdb "'$line'"
done
echo "1 passed, 0 failed"
