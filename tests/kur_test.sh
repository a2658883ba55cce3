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
echo "1 passed, 0 failed"
