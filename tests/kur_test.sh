#!/usr/bin/env bash
# The set-up tool: makes db.mdb with the administrator, hashes the password, and
# never touches an existing file unless told to add an administrator to it.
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
grep -q -- '--yonetici-ekle' err.txt || fail "existing file: the way to add an administrator not named"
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
  "--postgresql"
  "--postgresql --kullanici a --parola-stdin"
  "--postgresql= --kullanici a --parola-stdin"
  "--postgresql service=yok --yonetici-ekle --ornek --kullanici a --parola-stdin"
  "--aktar"
  "--aktar --kullanici a --parola-stdin"
  "--postgresql service=yok --aktar --kullanici a"
  "--postgresql service=yok --aktar --ornek"
  "--postgresql service=yok --aktar --parola-stdin"
  "--postgresql service=yok --aktar --yonetici-ekle"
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
# --aktar with nothing to copy: said before the server is even tried.
set +e
"$kur" --postgresql service=yok --aktar </dev/null >out.txt 2>err.txt
rc=$?
set -e
[[ $rc == 1 ]] || fail "--aktar without db.mdb: exit status $rc, wanted 1"
grep -q 'db.mdb yok' err.txt || fail "--aktar without db.mdb: not said ($(cat err.txt))"
grep -q '^Kullanım:' err.txt && fail "--aktar without db.mdb: usage shown for a missing file"

for line in --help -h --yardim; do
  "$kur" $line </dev/null >out.txt 2>err.txt || fail "$line: exit status $?"
  grep -q '^Kullanım: kutuphane-kur' out.txt || fail "$line: no usage on stdout"
  grep -q -- '--parola-stdin' out.txt || fail "$line: options not listed"
  [[ ! -s err.txt && ! -e db.mdb ]] || fail "$line: not help alone"
done

# A value after '=' may start with a dash; the name is taken as given.
printf 'p\n' | "$kur" --kullanici=-ad --parola-stdin 2>/dev/null || fail "--kullanici=-ad"
[[ $(sqlite3 db.mdb "select nick from personel") == "-ad" ]] || fail "name given with '='"

# --yonetici-ekle: a register whose administrators were all deleted gets one back, and
# nothing else in the file moves.
rm -f db.mdb*
printf 'ilk\n' | "$kur" --kullanici ilk --parola-stdin --ornek 2>/dev/null || fail "set-up for --yonetici-ekle"
first_hash=$(sqlite3 db.mdb "select sifre from personel where nick = 'ilk'")
sqlite3 db.mdb "delete from personel where gorev = 1"
[[ $(sqlite3 db.mdb "select count(*) from personel where gorev = 1") == 0 ]] || fail "administrators left"
# Every table but personel as sqlite3 dumps it, personel's own counter left out.
other_tables() {
  sqlite3 db.mdb ".dump $(sqlite3 db.mdb "select name from sqlite_master where type = 'table'
      and name not in ('personel', 'sqlite_sequence') order by name" | tr '\n' ' ')"
  sqlite3 db.mdb "select * from sqlite_sequence where name != 'personel' order by name"
}
tables_before=$(other_tables)
[[ $tables_before == *'INSERT INTO kitap'* && $tables_before == *'INSERT INTO islem'* ]] ||
  fail "the dump of the other tables is empty"
staff_before=$(sqlite3 db.mdb "select * from personel order by no")
# The user name and the password (twice, not shown) are asked for as at set-up.
printf 'kurtarici\nyeni gizli\nyeni gizli\n' | "$kur" --yonetici-ekle 2>err.txt ||
  fail "--yonetici-ekle: exit status $? ($(cat err.txt))"
row=$(sqlite3 db.mdb "select gorev, ad_soyad, giris_tarih from personel where nick = 'kurtarici'")
[[ $row == "1|Yönetici|$(date +%d.%m.%Y)" ]] || fail "added administrator row: $row"
hash=$(sqlite3 db.mdb "select sifre from personel where nick = 'kurtarici'")
[[ $hash == '$argon2id$'* ]] || fail "added administrator's password not hashed: $hash"
# Hashed as the first administrator's: the same parameters, a salt of its own.
[[ ${hash%\$*\$*} == "${first_hash%\$*\$*}" && $hash != "$first_hash" ]] ||
  fail "hash unlike set-up's: $hash vs $first_hash"
[[ $(sqlite3 db.mdb "select count(*) from personel") == $(($(wc -l <<<"$staff_before") + 1)) ]] ||
  fail "not exactly one staff row added"
[[ $(sqlite3 db.mdb "select * from personel where nick != 'kurtarici' order by no") == "$staff_before" ]] ||
  fail "other staff rows changed"
[[ $(other_tables) == "$tables_before" ]] || fail "other tables changed"
# The same name in other letter case is another user at sign-in, so it is not refused.
printf 'p\n' | "$kur" --yonetici-ekle --kullanici Kurtarici --parola-stdin 2>/dev/null ||
  fail "a name differing in case refused"

# Refusals: exit status 1 with a message of their own, the file untouched. Each line is
# the arguments | standard input (backslash escapes) | a word of the message.
refusals=(
  "--yonetici-ekle --kullanici yetkili1 --parola-stdin|x\n|zaten bir personelde"
  "--yonetici-ekle --kullanici kurtarici --parola-stdin|x\n|zaten bir personelde"
  "--yonetici-ekle|yetkili1\n|zaten bir personelde"
  "--yonetici-ekle|\nx\nx\n|Kullanıcı adı boş"
  "--yonetici-ekle --kullanici= --parola-stdin|x\n|Kullanıcı adı boş"
  "--yonetici-ekle --kullanici yeni --parola-stdin|\n|Parola boş"
  "--yonetici-ekle|yeni\n\n\n|Parola boş"
  "--yonetici-ekle|yeni\nbir\niki\n|aynı değil; yönetici eklenmedi"
  "--yonetici-ekle --ornek --kullanici yeni --parola-stdin|x\n|birlikte kullanılamaz"
  "--ornek --yonetici-ekle|yeni\nx\nx\n|birlikte kullanılamaz"
)
file_before=$(sha256sum db.mdb)
dump_before=$(sqlite3 db.mdb .dump)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r line input word <<<"$refusal"
  set +e
  # shellcheck disable=SC2086  # the table's lines are split into words on purpose
  printf '%b' "$input" | "$kur" $line >out.txt 2>err.txt
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "'$line': exit status $rc, wanted 1"
  grep -q "$word" err.txt || fail "'$line': no '$word' in: $(cat err.txt)"
  [[ $(sha256sum db.mdb) == "$file_before" && ! -e db.mdb-wal ]] || fail "'$line': db.mdb changed"
  [[ $(sqlite3 db.mdb .dump) == "$dump_before" ]] || fail "'$line': contents changed"
done
# The name is refused before the password is asked for.
printf 'yetkili1\n' | "$kur" --yonetici-ekle 2>err.txt && fail "taken name accepted"
grep -q 'Parola' err.txt && fail "password asked for a taken name"

mkdir bos
(
  cd bos
  set +e
  printf 'x\n' | "$kur" --yonetici-ekle --kullanici a --parola-stdin 2>../err.txt
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "no db.mdb: exit status $rc, wanted 1"
  grep -q 'db.mdb yok' ../err.txt || fail "no db.mdb: no message"
  [[ -z $(ls -A) ]] || fail "no db.mdb: something was made: $(ls -A)"
)

# A file another program holds for writing longer than the busy wait: the write fails
# loudly and nothing is added.
mkfifo hold
sqlite3 db.mdb <hold >/dev/null 2>&1 &
holder=$!
exec 3>hold
echo 'BEGIN IMMEDIATE;' >&3
for _ in $(seq 200); do
  sqlite3 db.mdb 'BEGIN IMMEDIATE; ROLLBACK;' 2>/dev/null || break
  sleep 0.05
done
set +e
printf 'x\n' | "$kur" --yonetici-ekle --kullanici kilitli --parola-stdin 2>err.txt
rc=$?
set -e
echo 'ROLLBACK;' >&3
exec 3>&-
wait "$holder"
[[ $rc == 1 ]] || fail "locked file: exit status $rc, wanted 1"
grep -q 'Yönetici eklenemedi' err.txt || fail "locked file: no message: $(cat err.txt)"
grep -q 'kullanılıyor' err.txt || fail "locked file: the lock not named: $(cat err.txt)"
[[ $(sqlite3 db.mdb .dump) == "$dump_before" ]] || fail "locked file: contents changed"

echo "1 passed, 0 failed"
