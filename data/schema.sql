-- The library's six tables. Integer columns refuse text that is not a whole number.
CREATE TABLE kategori (
    no INT NOT NULL PRIMARY KEY,
    ad TEXT
) STRICT;

CREATE TABLE kitap (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    ad TEXT,
    kategori INTEGER,
    yazar TEXT,
    yayin_evi TEXT,
    giris_tarih TEXT,
    raf TEXT,
    durum INTEGER
) STRICT;

CREATE TABLE uye (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    ad_soyad TEXT,
    tc_no TEXT,
    telefon_no TEXT,
    adres TEXT,
    kayit_tarih TEXT
) STRICT;

-- Sign-in reads no at position 0 and gorev at position 2.
CREATE TABLE personel (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    ad_soyad TEXT,
    gorev INTEGER,
    tc_no TEXT,
    telefon_no TEXT,
    adres TEXT,
    nick TEXT,
    sifre TEXT,
    giris_tarih TEXT
) STRICT;

CREATE TABLE gorev (
    no INT NOT NULL PRIMARY KEY,
    ad TEXT
) STRICT;

-- Reports and returns read no at position 0.
CREATE TABLE islem (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    islem_tarih TEXT,
    iade_tarih TEXT,
    uye_no INTEGER,
    kitap_no INTEGER,
    personel_no INTEGER,
    gunu_dolan TEXT
) STRICT;

-- A return looks up the open loan of one book.
CREATE INDEX islem_kitap_iade ON islem (kitap_no, iade_tarih);
-- The overdue pass walks the open loans only.
CREATE INDEX islem_acik ON islem (no) WHERE iade_tarih = '0';
-- The overdue report lists the flagged loans only.
CREATE INDEX islem_geciken ON islem (no) WHERE gunu_dolan = '1';
-- Shelf codes count the books of a category.
CREATE INDEX kitap_kategori ON kitap (kategori);
-- Sign-in and the user-name check find staff by user name.
CREATE INDEX personel_nick ON personel (nick);

-- Added later: every statement from here on also runs on files made before it, at the
-- program's start, so each one leaves an existing object as it is. A blank line ends
-- each statement.

-- The book search keeps the titles in memory; every change of a book's number or title
-- notes the book here, so that each running copy reads only what changed, whoever wrote
-- (this program, another copy, or any other tool).
CREATE TABLE IF NOT EXISTS kitap_gunluk (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kitap_no INTEGER NOT NULL
) STRICT;

CREATE TRIGGER IF NOT EXISTS kitap_gunluk_ekle AFTER INSERT ON kitap
BEGIN
    INSERT INTO kitap_gunluk (kitap_no) VALUES (new.no);
END;

CREATE TRIGGER IF NOT EXISTS kitap_gunluk_degistir AFTER UPDATE OF no, ad ON kitap
BEGIN
    INSERT INTO kitap_gunluk (kitap_no) SELECT old.no UNION SELECT new.no;
END;

CREATE TRIGGER IF NOT EXISTS kitap_gunluk_sil AFTER DELETE ON kitap
BEGIN
    INSERT INTO kitap_gunluk (kitap_no) VALUES (old.no);
END;

-- The library's settings (its name, user-defined label sheets, ...), one text per key,
-- shared by every desk and the command-line tools.
CREATE TABLE IF NOT EXISTS ayarlar (
    anahtar TEXT NOT NULL PRIMARY KEY,
    deger TEXT
) STRICT;

-- The month's top readers find one month's loans here rather than reading every date
-- text: the key is a date text's last seven characters, blanks around it left out
-- ("03.2010" for "05.03.2010", ".3.2010" for "5.3.2010"). Built-in functions only, so
-- any tool can still write the table. The report writes the same expression; with the
-- member and the text beside it, a month is counted from the index alone.
CREATE INDEX IF NOT EXISTS islem_ay ON islem (substr(trim(islem_tarih), length(trim(islem_tarih)) - 6), uye_no, islem_tarih);

-- A member's open loans (the lending desk's card, the lending rules) without reading
-- every open loan of the library.
CREATE INDEX IF NOT EXISTS islem_uye_acik ON islem (uye_no) WHERE iade_tarih = '0';

-- Overdue letters as printed or saved: one row per letter (the member, the day as
-- dd.mm.yyyy, the level: 1 reminder, 2 second warning, 3 last warning) and one per loan
-- it named. A member's next letter reads them for its level and its waiting days.
CREATE TABLE IF NOT EXISTS mektup (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    uye_no INTEGER NOT NULL,
    tarih TEXT NOT NULL,
    seviye INTEGER NOT NULL
) STRICT;

CREATE TABLE IF NOT EXISTS mektup_islem (
    no INTEGER PRIMARY KEY AUTOINCREMENT,
    mektup_no INTEGER NOT NULL,
    islem_no INTEGER NOT NULL
) STRICT;

CREATE INDEX IF NOT EXISTS mektup_uye ON mektup (uye_no);

CREATE INDEX IF NOT EXISTS mektup_islem_mektup ON mektup_islem (mektup_no);

-- The member search keeps the names in memory as the book search keeps the titles: every
-- change of a member's number or name notes the member here, whoever wrote.
CREATE TABLE IF NOT EXISTS uye_gunluk (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uye_no INTEGER NOT NULL
) STRICT;

CREATE TRIGGER IF NOT EXISTS uye_gunluk_ekle AFTER INSERT ON uye
BEGIN
    INSERT INTO uye_gunluk (uye_no) VALUES (new.no);
END;

CREATE TRIGGER IF NOT EXISTS uye_gunluk_degistir AFTER UPDATE OF no, ad_soyad ON uye
BEGIN
    INSERT INTO uye_gunluk (uye_no) SELECT old.no UNION SELECT new.no;
END;

CREATE TRIGGER IF NOT EXISTS uye_gunluk_sil AFTER DELETE ON uye
BEGIN
    INSERT INTO uye_gunluk (uye_no) VALUES (old.no);
END;

-- The overdue pass looks at the open loans not flagged yet only: a daily pass finds the
-- few that became late since the last one without reading every open loan, and a loan
-- flagged leaves this index rather than adding an entry to it.
CREATE INDEX IF NOT EXISTS islem_bekleyen ON islem (no) WHERE iade_tarih = '0' AND (gunu_dolan IS NULL OR gunu_dolan <> '1');
