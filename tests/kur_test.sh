#!/usr/bin/env bash
# The set-up tool: makes db.mdb with the administrator, hashes the password, and
# never touches an existing file.
set -euo pipefail
kur=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

printf 'çok gizli\n' | "$kur" --kullanici yönetici --parola-stdin 2>/dev/null || fail "set-up failed"
[[ -f db.mdb ]] || fail "no db.mdb"
[[ $(sqlite3 db.mdb "select count(*) from gorev where no in (1,2,3)") == 3 ]] || fail "roles"
row=$(sqlite3 db.mdb "select gorev, nick, giris_tarih from personel")
[[ $row == "1|yönetici|$(date +%d.%m.%Y)" ]] || fail "administrator row: $row"
hash=$(sqlite3 db.mdb "select sifre from personel")
[[ $hash == '$argon2id$'* ]] || fail "password not hashed: $hash"
sqlite3 db.mdb "select sifre from personel" | grep -q 'gizli' && fail "password stored in the clear"
ls -a | grep -q 'kurulum' && fail "temporary file left behind"

before=$(sha256sum db.mdb)
set +e
printf 'x\n' | "$kur" --kullanici baska --parola-stdin 2>err.txt
rc=$?
set -e
[[ $rc == 2 ]] || fail "existing file: exit status $rc, wanted 2"
grep -q 'zaten' err.txt || fail "no Turkish message for an existing file"
[[ $(sha256sum db.mdb) == "$before" ]] || fail "existing db.mdb changed"

rm -f db.mdb*
set +e
printf '\n' | "$kur" --kullanici bos --parola-stdin 2>/dev/null
rc=$?
set -e
[[ $rc == 1 && ! -e db.mdb ]] || fail "empty password accepted"

printf 'örnek\n' | "$kur" --kullanici admin --parola-stdin --ornek 2>/dev/null || fail "--ornek failed"
[[ $(sqlite3 db.mdb "select count(*) from kitap") -gt 100 ]] || fail "no sample books"
[[ $(sqlite3 db.mdb "select count(distinct gorev) from personel") == 3 ]] || fail "sample staff roles"
# Option mistakes: each is refused with the usage before anything is made, even with a
# password waiting on standard input.
rm -f db.mdb*
bad_lines=(
  "--kullanici"
  "--kullanici --parola-stdin"
  "--parola-stdin --kullanici --ornek"
  "--kullanici -h"
  "--bilinmeyen --kullanici a --parola-stdin"
  "-x"
  "--ornek=evet --kullanici a --parola-stdin"
  "fazla"
  "--kullanici a --parola-stdin fazla"
)
for line in "${bad_lines[@]}"; do
  set +e
  # shellcheck disable=SC2086  # the table's lines are split into words on purpose
  printf 'gizli\n' | "$kur" $line >out.txt 2>err.txt
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "'$line': exit status $rc, wanted 1"
  [[ ! -e db.mdb ]] || fail "'$line': db.mdb made"
  compgen -G '.db.mdb.kurulum*' >/dev/null && fail "'$line': temporary file left behind"
  grep -q '^Kullanım: kutuphane-kur' err.txt || fail "'$line': no usage on stderr"
  [[ $(head -1 err.txt) != Kullanım:* ]] || fail "'$line': no message before the usage"
done
for line in --help -h --yardim; do
  "$kur" $line </dev/null >out.txt 2>err.txt || fail "$line: exit status $?"
  grep -q '^Kullanım: kutuphane-kur' out.txt || fail "$line: no usage on stdout"
  grep -q -- '--parola-stdin' out.txt || fail "$line: options not listed"
  [[ ! -s err.txt && ! -e db.mdb ]] || fail "$line: not help alone"
done

# A value after '=' may start with a dash; the name is taken as given.
printf 'p\n' | "$kur" --kullanici=-ad --parola-stdin 2>/dev/null || fail "--kullanici=-ad"
[[ $(sqlite3 db.mdb "select nick from personel") == "-ad" ]] || fail "name given with '='"

echo "1 passed, 0 failed"
