#!/usr/bin/env python3
# Makes the spreadsheet fixtures of this folder again (see README.md here). Needs
# LibreOffice Calc (soffice) and iconv. Run from anywhere: python3 tests/veri/yap.py
import os
import subprocess
import tempfile
from xml.sax.saxutils import escape

burasi = os.path.dirname(os.path.abspath(__file__))

# (value, kind): kind "s" text, "n" number, "d" date (ISO), "" empty cell.
KITAPLAR = [
    [("Okul Kütüphanesi Kitap Listesi", "s")],
    [("Numara", "s"), ("Kitap Adı", "s"), ("Yazar", "s"), ("Yayın Evi", "s"), ("Kategori", "s"),
     ("Giriş Tarihi", "s")],
    [("101", "s"), ("Çalıkuşu", "s"), ("Reşat Nuri Güntekin", "s"), ("İnkılâp", "s"), ("Roman", "s"),
     ("2010-05-05", "d")],
    [("102", "s"), ('Şiirler "Seçme"', "s"), ("Nâzım Hikmet", "s"), ("YKY", "s"), ("ŞİİR", "s"),
     ("2011-01-31", "d")],
    [],
    [("", ""), ("İnce Memed\n1. cilt", "s"), ("Yaşar Kemal", "s"), ("YKY", "s"), ("roman", "s"),
     ("", "")],
    [("", ""), ("ÇALIKUŞU", "s"), ("reşat nuri güntekin", "s"), ("", ""), ("Roman", "s"), ("", "")],
    [("", ""), ("", ""), ("Adı Olmayan", "s"), ("", ""), ("Roman", "s"), ("", "")],
    [("99999999999", "n"), ("Büyük Numara", "s"), ("Yazar", "s"), ("", ""), ("Roman", "s"), ("", "")],
    [("", ""), ("Tarihi Bozuk", "s"), ("Yazar", "s"), ("", ""), ("Roman", "s"), ("32.13.2020", "s")],
    [("", ""), ("Vakıf", "s"), ("Isaac Asimov", "s"), ("", ""), ("Bilim Kurgu", "s"), ("", "")],
    [("205", "n"), ("Ağrı Dağı Efsanesi", "s"), ("Yaşar Kemal", "s"), ("", ""), ("Roman", "s"),
     ("1999-12-31", "d")],
]

UYELER = [
    [("Ad Soyad", "s"), ("TC Kimlik No", "s"), ("Telefon", "s"), ("Adres", "s"), ("Kayıt Tarihi", "s")],
    [("Ayşe Yıldız", "s"), ("12345678901", "s"), ("5321234567", "n"), ("Atatürk Cad. No: 5\nKadıköy", "s"),
     ("2020-09-01", "d")],
    [("Ömer Çelik", "s"), ("10987654321", "n"), ("0 212 555 44 33", "s"), ("", ""), ("", "")],
    [("ayşe yıldız", "s"), ("", ""), ("(532) 123 45 67", "s"), ("", ""), ("", "")],
]


def hucre(deger, tur):
    if tur == "":
        return "<table:table-cell/>"
    paragraflar = "".join("<text:p>%s</text:p>" % escape(p) for p in deger.split("\n"))
    if tur == "s":
        return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paragraflar
    if tur == "n":
        return ('<table:table-cell office:value-type="float" office:value="%s">%s'
                "</table:table-cell>" % (deger, paragraflar))
    y, a, g = deger.split("-")
    return ('<table:table-cell table:style-name="ce1" office:value-type="date" '
            'office:date-value="%s"><text:p>%s.%s.%s</text:p></table:table-cell>' % (deger, g, a, y))


def sayfa(ad, satirlar):
    govde = "".join("<table:table-row>%s</table:table-row>" %
                    ("".join(hucre(d, t) for d, t in s) or "<table:table-cell/>") for s in satirlar)
    return '<table:table table:name="%s">%s</table:table>' % (escape(ad), govde)


FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N37"><number:day number:style="long"/><number:text>.</number:text>
<number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/>
</number:date-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N37"/>
</office:automatic-styles>
<office:body><office:spreadsheet>%s</office:spreadsheet></office:body></office:document>
"""


def csv_satiri(s, ayirici):
    alanlar = []
    for d, t in s:
        if t == "d":
            y, a, g = d.split("-")
            d = "%s.%s.%s" % (g, a, y)
        if any(c in d for c in (ayirici, '"', "\n")):
            d = '"' + d.replace('"', '""') + '"'
        alanlar.append(d)
    return ayirici.join(alanlar)


def main():
    with tempfile.TemporaryDirectory() as gecici:
        fods = os.path.join(gecici, "liste_calc.fods")
        with open(fods, "w", encoding="utf-8") as f:
            f.write(FODS % (sayfa("Kitaplar", KITAPLAR) + sayfa("Üyeler", UYELER)))
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + gecici + "/profil",
                        "--convert-to", "xlsx", "--outdir", burasi, fods], check=True,
                       stdout=subprocess.DEVNULL)
    # As Excel saves "CSV UTF-8": a byte-order mark, semicolons, CRLF.
    with open(os.path.join(burasi, "kitaplar_bom.csv"), "w", encoding="utf-8-sig", newline="") as f:
        f.write("".join(csv_satiri(s, ";") + "\r\n" for s in KITAPLAR))
    # As older Turkish Excel saves "CSV": Windows-1254, semicolons, CRLF.
    with open(os.path.join(burasi, "kitaplar_1254.csv"), "w", encoding="cp1254", newline="") as f:
        f.write("".join(csv_satiri(s, ";") + "\r\n" for s in KITAPLAR))
    # As LibreOffice saves by default: UTF-8 without a mark, commas, LF; and tabs.
    with open(os.path.join(burasi, "kitaplar.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("".join(csv_satiri(s, ",") + "\n" for s in KITAPLAR))
    with open(os.path.join(burasi, "uyeler_sekme.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("".join(csv_satiri(s, "\t") + "\n" for s in UYELER))


main()
