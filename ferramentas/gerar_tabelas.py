#!/usr/bin/env python3
"""Writes the module's three character tables into fontes/comum/.

Run by hand when the names change; the build reads only the written tables.
Inputs:
  the Portuguese CLDR annotations of the distribution's unicode-cldr-core
  package (CLDR 41): common/annotations/pt.xml, common/annotationsDerived/pt.xml
  and the territory names of common/main/pt.xml;
  ferramentas/nomes_isolados.txt and ferramentas/nomes_descricoes.txt, the
  names written by hand, which replace CLDR's.

Usage: ferramentas/gerar_tabelas.py [CLDR common directory]
"""
import html
import re
import sys
from pathlib import Path

CLDR = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/cldr/common")
HERE = Path(__file__).resolve().parent
OUT = HERE.parent / "fontes" / "comum"

# The isolated-character keys, in the order the table lists them.
ISOLATED_KEYS = (
    list(range(0x21, 0x30)) + list(range(0x3A, 0x41)) + list(range(0x5B, 0x61))
    + list(range(0x7B, 0x7F)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0xC0))
    + [0xD7, 0xF7, 0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
       0x2030, 0x2039, 0x2022, 0x02DC, 0x2122, 0x203A]
    + [0xE0, 0xC0, ord("l"), ord("L"), ord("y"), ord("Y"), 0xE1, 0xC1, 0xE9, 0xC9,
       0xED, 0xCD, 0xF3, 0xD3, 0xFA, 0xDA, 0xE2, 0xC2, 0xEA, 0xCA, 0xF4, 0xD4,
       0xE3, 0xC3, 0xF5, 0xD5, 0xFC, 0xDC])

REGIONS = """AC AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI
BJ BL BM BN BO BQ BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CP CR CU CV
CW CX CY CZ DE DG DJ DK DM DO DZ EA EC EE EG EH ER ES ET EU FI FJ FK FM FO FR GA GB GD
GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU IC ID IE IL IM IN IO
IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV
LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG
NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW SA
SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TA TC TD TF TG TH TJ TK TL
TM TN TO TR TT TV TW TZ UA UG UM UN US UY UZ VA VC VE VG VI VN VU WF WS XK YE YT ZA ZM
ZW""".split()
SUBDIVISIONS = ["gbeng", "gbsct", "gbwls"]

# Typography that the sanitiser maps to ASCII before it looks names up, and
# the code page 1252 letters it spells in ASCII: no description row, so that
# they keep their plain reading.
NO_DESCRIPTION = {0x2010, 0x2011, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                  0x2212, 0x2039, 0x203A, 0x201E, 0x0160, 0x0161, 0x0178, 0x017D,
                  0x017E, 0x0192, 0x02C6, 0x02DC, 0x2103, 0x2109}


def annotations():
    names = {}
    for name in ("annotations/pt.xml", "annotationsDerived/pt.xml"):
        text = (CLDR / name).read_text(encoding="utf-8")
        for m in re.finditer(r'<annotation cp="([^"]*)" type="tts"[^>]*>([^<]*)<', text):
            names[html.unescape(m.group(1))] = html.unescape(m.group(2)).strip()
    return names


def territories():
    text = (CLDR / "main/pt.xml").read_text(encoding="utf-8")
    return {m.group(1): html.unescape(m.group(2))
            for m in re.finditer(r'<territory type="([A-Z0-9]+)">([^<]*)<', text)}


def hand_names(path):
    rows = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        key, name = line.split("\t", 1)
        rows[int(key[2:], 16)] = name.strip()
    return rows


def engine_name(name, where):
    """A name the engine can read: Latin-1, no control, no backquote."""
    name = (name.replace("\u2019", "'").replace("\u2018", "'")
            .replace("\u201C", '"').replace("\u201D", '"')
            .replace("\u2013", "-").replace("\u2014", "-"))
    for ch in name:
        o = ord(ch)
        if o > 0xFF or o < 0x20 or 0x7F <= o <= 0x9F or ch == "`":
            raise SystemExit(f"{where}: name {name!r} holds U+{o:04X}")
    return name


def flag_key(region):
    return "".join(chr(0x1F1E6 + ord(c) - ord("A")) for c in region)


def tag_key(code):
    return "\U0001F3F4" + "".join(chr(0xE0000 + ord(c)) for c in code) + "\U000E007F"


def banner(title, inputs):
    return (f"# {title}\n"
            f"# Written by ferramentas/gerar_tabelas.py from {inputs}; do not edit.\n"
            "# Each line: key, tab, name.\n")


def write(path, text):
    path.write_text(text, encoding="utf-8", newline="\n")


def main():
    cldr = annotations()
    places = territories()

    hand = hand_names(HERE / "nomes_isolados.txt")
    lines = []
    for cp in ISOLATED_KEYS:
        name = hand.get(cp) or cldr.get(chr(cp))
        if not name:
            raise SystemExit(f"isolados: no name for U+{cp:04X}")
        key = f"U+{cp:04X}" if chr(cp) == "#" else chr(cp)
        lines.append(f"{key}\t{engine_name(name, 'isolados')}\n")
    write(OUT / "isolados.txt",
          banner("Names spoken when a whole message is one character.",
                 "CLDR 41 annotations (pt) and ferramentas/nomes_isolados.txt")
          + "# The number sign is written U+0023: a line that begins with it is a comment.\n"
          + "".join(lines))

    lines = []
    for key in [flag_key(r) for r in REGIONS] + [tag_key(s) for s in SUBDIVISIONS]:
        name = cldr.get(key)
        if not name:
            region = "".join(chr(ord(c) - 0x1F1E6 + ord("A")) for c in key)
            name = "bandeira: " + places[region]
        lines.append(f"{key}\t{engine_name(name, 'bandeiras')}\n")
    write(OUT / "bandeiras.txt",
          banner("Names of the flags: two regional indicators, or a black flag with tags.",
                 "CLDR 41 annotationsDerived (pt) and main/pt.xml")
          + "".join(lines))

    rows = {}
    for key, name in cldr.items():
        if len(key) != 1:
            continue
        cp = ord(key)
        if cp <= 0xFF or cp in NO_DESCRIPTION or 0x1F1E6 <= cp <= 0x1F1FF:
            continue
        rows[cp] = name
    rows.update(hand_names(HERE / "nomes_descricoes.txt"))
    lines = [f"{chr(cp)}\t{engine_name(rows[cp], 'descricoes')}\n" for cp in sorted(rows)
             if cp > 0xFF]
    write(OUT / "descricoes.dic",
          banner("Words for the characters that the engine does not read, one character a key.",
                 "CLDR 41 annotations and annotationsDerived (pt) and "
                 "ferramentas/nomes_descricoes.txt")
          + "".join(lines))
    print(f"isolados {len(ISOLATED_KEYS)}, bandeiras {len(REGIONS) + len(SUBDIVISIONS)}, "
          f"descricoes {len(lines)}")


if __name__ == "__main__":
    main()
