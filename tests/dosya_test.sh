#!/usr/bin/env bash
# The three programs in a folder whose db.mdb (or db.baglanti) is not a library they may
# use: each refuses with its exit status and a Turkish message that says what the file
# is, and not a byte of the folder changes (no file made beside it either).
set -euo pipefail
program=$1
kur=$2
yedek=$3
work=$(mktemp -d)
cleanup() {
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -s $work/err.txt ]] && sed 's/^/  tool: /' "$work/err.txt"
  exit 1
}
# The folder's every entry with its type, mode and checksum.
state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0r sha256sum)
}
# Runs a program in folder $1 with the rest as its command; $rc, and $work/err.txt.
run_in() {
  local folder=$1
  shift
  set +e
  (cd "$folder" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 timeout 60 "$@") \
    </dev/null >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
  set -e
}
# A library database, made by the set-up tool in folder $1.
library() {
  mkdir -p "$1"
  (cd "$1" && printf 'gizli\n' | "$kur" --kullanici y --parola-stdin >/dev/null 2>&1) ||
    fail "set-up in $1"
}

# case name | how the folder is made | words the program's message holds
cases=(
  "zero bytes|: >db.mdb|boş bir dosya (0 bayt)"
  "a folder|mkdir db.mdb|bir klasör"
  "random bytes|head -c 8192 /dev/urandom >db.mdb|bir veritabanı dosyası değil"
  "truncated|library .; truncate -s 8192 db.mdb|bozuk"
  "Access file|printf '\\0\\1\\0\\0Standard Jet DB\\0' >db.mdb; head -c 4000 /dev/zero >>db.mdb|Microsoft Access (Jet)"
  "another program's|sqlite3 db.mdb 'CREATE TABLE tarif (ad); PRAGMA journal_mode=WAL' >/dev/null|başka bir programın veritabanı"
  "read-only|library .; chmod a-w db.mdb|yazma izniniz yok"
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r name make words <<<"$case"
  dir=$work/case$((n++))
  mkdir "$dir"
  (cd "$dir" && eval "$make") || fail "$name: fixture"
  before=$(state "$dir")

  run_in "$dir" "$program"
  [[ $rc == 1 ]] || fail "$name: the program's exit status $rc, wanted 1"
  grep -qF "$words" "$work/err.txt" || fail "$name: the program did not say '$words'"
  [[ $(state "$dir") == "$before" ]] || fail "$name: the program changed the folder"

  # The set-up tool leaves what is there and says what it is (a sound library, made
  # read-only, is still the library).
  run_in "$dir" "$kur" --kullanici z --parola-stdin
  [[ $rc == 2 ]] || fail "$name: the set-up tool's exit status $rc, wanted 2"
  if [[ $name == read-only ]]; then
    grep -q 'zaten bir db.mdb var' "$work/err.txt" || fail "$name: set-up tool's message"
  else
    grep -qF "$words" "$work/err.txt" || fail "$name: the set-up tool did not say '$words'"
    grep -q 'dokunulmadı' "$work/err.txt" || fail "$name: the set-up tool did not say it left it"
  fi
  [[ $(state "$dir") == "$before" ]] || fail "$name: the set-up tool changed the folder"

  # Adding an administrator writes: refused like the program.
  printf 'p\n' >"$work/parola"
  set +e
  (cd "$dir" && "$kur" --yonetici-ekle --kullanici z --parola-stdin <"$work/parola") \
    >/dev/null 2>"$work/err.txt"
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "$name: --yonetici-ekle exit status $rc, wanted 1"
  grep -qF "$words" "$work/err.txt" || fail "$name: --yonetici-ekle did not say '$words'"
  [[ $(state "$dir") == "$before" ]] || fail "$name: --yonetici-ekle changed the folder"

  # The backup tool only reads: a read-only library is copied, anything else refused
  # with no copy made.
  run_in "$dir" "$yedek" yedek.mdb
  if [[ $name == read-only ]]; then
    [[ $rc == 0 && -f $dir/yedek.mdb ]] || fail "$name: no backup of a read-only library"
    rm "$dir/yedek.mdb"
  else
    [[ $rc == 1 ]] || fail "$name: the backup tool's exit status $rc, wanted 1"
    grep -qF "$words" "$work/err.txt" || fail "$name: the backup tool did not say '$words'"
  fi
  [[ $(state "$dir") == "$before" ]] || fail "$name: the backup tool changed the folder"
done

# A connection file whose line is no connection: said so, not "cannot reach the server".
dir=$work/baglanti
mkdir "$dir"
echo 'kutuphane sunucusu' >"$dir/db.baglanti"
before=$(state "$dir")
run_in "$dir" "$program"
[[ $rc == 1 ]] || fail "db.baglanti: exit status $rc, wanted 1"
grep -q 'bir veritabanı bağlantısı içermiyor' "$work/err.txt" || fail "db.baglanti: no message"
grep -q 'ulaşılamıyor' "$work/err.txt" && fail "db.baglanti: said to be a server out of reach"
[[ $(state "$dir") == "$before" ]] || fail "db.baglanti: the folder changed"
echo "1 passed, 0 failed"
