#!/usr/bin/env python3
"""Makes the seed corpus of every fuzz target from the project's own files.

make_seeds.py ROOT OUT: writes OUT/<target>/ for each target (the target's file name without "_fuzz.cpp"),
from the committed seeds under fuzz/seeds/<target>/ and from what the tests and fixtures hold:
- every answer under tests/fixtures for the answer, older-answer and payment-form parsers and the request log;
- the formulas of the formula tests, each behind a switch byte;
- key files made here with throw-away bytes in place of a certificate and a key (no key is committed).
Seeds are named by their content's hash, so a file that stands in two places is one seed.
"""
import hashlib
import os
import random
import re
import shutil
import struct
import sys
from pathlib import Path

MAX_SEED = 256 * 1024  # larger inputs only slow every run down


def put(out: Path, data: bytes) -> None:
    if not data or len(data) > MAX_SEED:
        return
    out.mkdir(parents=True, exist_ok=True)
    (out / hashlib.sha1(data).hexdigest()).write_bytes(data)


def fixture_answers(root: Path):
    for p in sorted((root / "tests" / "fixtures").rglob("*.xml")):
        yield p.read_bytes()


def test_formulas(root: Path):
    # Formula texts stand as the first string of a table row: {u"1 + 2 * 3", u"7"}.
    row = re.compile(r'\{\s*u"((?:[^"\\]|\\.)*)"')
    for name in ("ArtFormula_test.cpp", "FormulaFunctions_test.cpp"):
        p = root / "tests" / "users" / name
        if not p.exists():
            continue
        for m in row.finditer(p.read_text(encoding="utf-8")):
            text = m.group(1).encode("utf-8").decode("unicode_escape").encode("latin-1", "replace")
            yield text


def palette_templates(root: Path):
    # Object name, template and a script calling it, as the antifraud target reads its input.
    p = root / "tests" / "fixtures" / "standin" / "operations" / "getlist_anti_fraud_script_validation_keywords.xml"
    if not p.exists():
        return
    text = p.read_text(encoding="utf-8")
    for m in re.finditer(r"<code>([^<]*)</code><description>([^<]*)</description>", text):
        code, desc = m.group(1), m.group(2)
        obj = code.split(".")[0]
        yield "\x01".join((obj, desc, f"if {code}(days=1) > 10 and x:")).encode("utf-8")


def short_strings(count: int, text: bytes) -> bytes:
    out = bytearray()
    for i in range(count):
        part = text[i * 255:(i + 1) * 255]
        out += struct.pack("B", len(part)) + part + b"\0" * (255 - len(part))
    return bytes(out)


def key_files():
    offsets = (0x17, 0x05, 0x2B, 0x0E)
    rnd = random.Random(7)
    import base64
    for key_id, number, name, closed in ((b"100042", b"77", b"Demo User", True), (b"A1b2", b"", b"", False),
                                         (b"9" * 40, b"1", b"\xc8\xe2\xe0\xed", True)):
        text = key_id + b"\n" + number + b"\n" + name + b"\nsecret-value" + (b"\n" if closed else b"")
        stored = bytes((c + offsets[i % 4]) % 256 for i, c in enumerate(text))
        crt = base64.encodebytes(bytes(rnd.randrange(256) for _ in range(700))).replace(b"\n", b"\r\n")
        key = base64.encodebytes(bytes(rnd.randrange(256) for _ in range(600))).replace(b"\n", b"\r\n")
        yield (short_strings(16, stored) + short_strings(46, crt) + short_strings(46, key) +
               short_strings(46, b""))
    yield b"\xff" + b"\0" * 100  # a record cut short


def registry_texts(root: Path):
    # A separator byte, then a registry: a column line, TAB rows in code page 1251, quoted TABs, the end mark.
    rows = ["Счет\tСумма\tНазначение", "40817810000000000001\t1500.50\tОплата 'за\tуслуги'",
            "40817810000000000002\t-3.5\tООО 'Ромашка'", "#END#\t"]
    text = "\r\n".join(rows).encode("cp1251")
    yield b"\1" + text
    yield b"\0" + text.replace(b"\r\n", b"\n") + b"\n\nafter\tthe\tend\n"
    yield b"\1a\tb\n1\t2\t3\n"  # wider than its columns


def registry_archives(root: Path):
    import io
    import zipfile
    for entries in ((("reestr.txt", b"a\tb\r\n1\t2\r\n"), ("reestr.txt.sig", b"\x30\x82\x01\x00")),
                    (("dir/", b""), ("dir/inner.txt", b"x"), ("../up.txt", b"y"), ("./dot.txt", b"z")),
                    (("big.bin", b"\0" * 4096),)):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in entries:
                z.writestr(name, data)
        yield buf.getvalue()


def pin_files(root: Path):
    # A layout byte (odd: attributes), then a sample import file of the tests.
    folder = root / "tests" / "fixtures" / "pins"
    if folder.is_dir():
        for p in sorted(folder.iterdir()):
            if p.is_file():
                data = p.read_bytes()
                yield b"\1" + data
                yield b"\0" + data
    # The stored templates the demo answers with, unescaped.
    import html
    for p in sorted((root / "tests" / "fixtures" / "standin" / "cards").rglob("getparams_pin_template*.xml")):
        for m in re.finditer(r"<text>([^<]*)</text>", p.read_text(encoding="utf-8")):
            yield b"\1" + html.unescape(m.group(1)).encode("utf-8")


def dbf_templates(root: Path):
    # The shipped dBase templates and every test fixture of that kind.
    for folder in (root / "resources" / "Template" / "dbf", root / "tests" / "fixtures"):
        for p in sorted(folder.rglob("*.dbf")):
            yield p.read_bytes()


def wire_dates(root: Path):
    """The date texts the fixtures' answers hold, as the grids meet them in text cells."""
    found = set()
    for answer in fixture_answers(root):
        for m in re.finditer(rb">\s*(\d{4}-\d{1,2}-\d{1,2}[^<]{0,12})<", answer):
            found.add(m.group(1))
    return sorted(found)


def main() -> int:
    root, out = Path(sys.argv[1]), Path(sys.argv[2])
    if out.exists():
        shutil.rmtree(out)
    targets = sorted(p.name[:-len("_fuzz.cpp")] for p in (root / "fuzz").glob("*_fuzz.cpp"))
    gathered = {
        "answer_parser": fixture_answers,
        "older_parser": fixture_answers,
        "transact_fields": fixture_answers,
        # a piece size first: 8 bytes or 1025
        "log_redaction": lambda r: ((b"\0\7" if i % 2 else b"\4\0") + bytes([i % 4]) + a for i, a in enumerate(fixture_answers(r))),
        "formula": lambda r: (b"\0" + f for f in test_formulas(r)),
        "userkey": lambda r: key_files(),
        "antifraud": palette_templates,
        "registry_text": registry_texts,
        "registry_archive": registry_archives,
        "pin_import": pin_files,
        # the documents requests carry, and the same with characters 1251 has not
        "request_body": lambda r: (d for p in pin_files(r) for d in (p[1:], p[1:].replace(b"a", "ä€😀".encode("utf-8"), 3))),
        "dbf_template": dbf_templates,
        "wire_date": wire_dates,
    }
    for t in targets:
        dest = out / t
        dest.mkdir(parents=True, exist_ok=True)
        committed = root / "fuzz" / "seeds" / t
        if committed.is_dir():
            for p in sorted(committed.rglob("*")):
                if p.is_file():
                    put(dest, p.read_bytes())
        if t in gathered:
            for data in gathered[t](root):
                put(dest, data)
        count = len(os.listdir(dest))
        print(f"seeds {t}: {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
