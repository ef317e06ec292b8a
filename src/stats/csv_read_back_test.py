#!/usr/bin/env python3
"""The CSV of vintrel-stats read back with Python's csv module equals the records field by field.

Arguments: the vintrel-stats binary (the other arguments the test runner passes are not used).
"""
import csv
import io
import math
import os
import struct
import subprocess
import sys
import tempfile

STATS = sys.argv[1]

# The glyphs of the control bytes used below, as the PC screen draws them; the bytes from 128 up
# are Python's own cp437 codec, so the expected text does not come from the program's table.
CONTROL_GLYPHS = {0x00: " ", 0x01: "\u263a", 0x07: "\u2022", 0x0A: "\u25d9", 0x0D: "\u266a",
                  0x1B: "\u2190", 0x7F: "\u2302"}


def glyphs(data):
    return "".join(CONTROL_GLYPHS[b] if b in CONTROL_GLYPHS else bytes([b]).decode("cp437")
                   for b in data)


def field(text, width):
    return text[:width].ljust(width, b" ")


def record(kind, user, date, time, file, extra, n1, n2):
    return (field(kind, 1) + field(user, 25) + field(date, 8) + field(time, 4) + field(file, 12) +
            field(extra, 1) + struct.pack("<f", n1) + struct.pack("<f", n2) + b"ZAQ")


# kind, user, stored date, stored time, file, extra, numbers; then the expected date and time,
# None where they are not valid and so shown as stored.
CASES = [
    (b"D", b"JOHN SMITH", b"03152021", b"1405", b"FOO.ZIP", b"G", 12.5, 38400.0,
     "2021-03-15", "14:05"),
    (b"U", b"SMITH, JOHN", b"02292024", b"0000", b"A,B.ZIP", b"Z", 0.0, -1.25,
     "2024-02-29", "00:00"),
    (b"D", b'JOHN "JJ" DOE', b"12312025", b"2359", b'Q"UOTE.TXT', b'"', 1e-7, 3.4e38,
     "2025-12-31", "23:59"),
    (b"D", b"\x80\x81\xe1 M\xfcLLER", b"01012020", b"1200", b"\xb0\xb1\xdb.ARC", b"\xe4",
     1488318.0, 9600.0, "2020-01-01", "12:00"),
    (b"U", b"\x01EVIL\x1b[2J\x07", b"02292023", b"2460", b"A\x0aB\x0dC.TXT", b"\x7f", 7.0, 8.0,
     None, None),
    (b"X", b"  LEADING BLANKS", b"  -  -  ", b"  : ", b"  SPACED", b" ", 0.0, 0.0, None, None),
    # Only blanks pad a field: a zero byte is a character (its glyph is a blank).
    (b"\x00", b"\x00\x00NUL", b"\x00" * 8, b"\x00" * 4, b"\x00", b"\x00", 0.0, 0.0, None,
     None),
    # Names a caller chose so that a spreadsheet would run them: guarded by default.
    (b"D", b"=cmd|' /C calc'!A0", b"03152021", b"1405", b"+SUM(A1).ZIP", b"=", -3.0, 0.0,
     "2021-03-15", "14:05"),
    (b"U", b"@SUM(A1)", b"-1-1-199", b"-100", b"-2+3.TXT", b"@", 0.0, 0.0, None, None),
    (b"D", b"\tTAB, FIRST", b"03152021", b"1405", b"\rCR.TXT", b"\t", 0.0, 0.0,
     "2021-03-15", "14:05"),
    (b"D", b" =NOT FIRST", b"03152021", b"1405", b"A=B.ZIP", b"+", 0.0, 0.0, "2021-03-15",
     "14:05"),
]


def run(*arguments, cwd):
    return subprocess.run([STATS, *arguments], cwd=cwd, capture_output=True)


CONTROL_GLYPHS[0x09] = "\u25cb"


def expected_rows(cases, guarded=True):
    def text(stored, width):
        stored = field(stored, width).rstrip(b" ")
        # The guard against formulas: an apostrophe before a text that starts with one of these.
        mark = "'" if guarded and stored[:1] in (b"=", b"+", b"-", b"@", b"\t", b"\r") else ""
        return mark + glyphs(stored)

    rows = []
    for kind, user, stored_date, stored_time, file, extra, n1, n2, date, time in cases:
        rows.append([text(kind, 1), text(user, 25),
                     text(stored_date, 8) if date is None else date,
                     text(stored_time, 4) if time is None else time,
                     text(file, 12), text(extra, 1), n1, n2])
    return rows


def same_single(text, value):
    parsed = float(text)
    return struct.pack("<f", parsed) == struct.pack("<f", value) or (
        math.isnan(parsed) and math.isnan(value))


def check(rows, expected, what):
    failures = []
    if len(rows) != len(expected):
        return [f"{what}: {len(rows)} rows, expected {len(expected)}"]
    for number, (row, want) in enumerate(zip(rows, expected), 1):
        if len(row) != 8:
            failures.append(f"{what} row {number}: {len(row)} fields: {row!r}")
            continue
        for index in range(6):
            if row[index] != want[index]:
                failures.append(f"{what} row {number} field {index + 1}: {row[index]!r} "
                                f"!= {want[index]!r}")
        for index in (6, 7):
            if not same_single(row[index], want[index]):
                failures.append(f"{what} row {number} number {index - 5}: {row[index]!r}")
    return failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        data = b"".join(record(*case[:8]) for case in CASES)
        with open(os.path.join(work, "TALVEX.DAT"), "wb") as out:
            out.write(data)
        result = run("--csv", cwd=work)
        if result.returncode != 0:
            failures.append(f"--csv ended with {result.returncode}: {result.stderr!r}")
        raw = result.stdout
        if any(b < 0x20 and b not in (0x0D, 0x0A) for b in raw) or b"\x7f" in raw:
            failures.append("the CSV holds a raw control byte")
        if raw.count(b"\r\n") != len(CASES) + 1 or raw.replace(b"\r\n", b"").count(b"\n"):
            failures.append("every line must end in CR LF, and only there")
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8"), newline="")))
        header = ["kind", "user", "date", "time", "file", "extra_char", "extra_number_1",
                  "extra_number_2"]
        if not rows or rows[0] != header:
            failures.append(f"header: {rows[:1]!r}")
        failures += check(rows[1:], expected_rows(CASES), "all records")
        guarded = [row for row in rows[1:] for cell in row[:6] if cell[:1] == "'"]
        if len(guarded) < 10:
            failures.append(f"only {len(guarded)} cells guarded")

        # --csv-exact: every text as stored, no apostrophe.
        result = run("--csv-exact", cwd=work)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        if result.returncode != 0 or not rows or rows[0] != header:
            failures.append(f"--csv-exact: status {result.returncode}, {rows[:1]!r}")
        failures += check(rows[1:], expected_rows(CASES, guarded=False), "--csv-exact")

        # A filter selects the same rows as the CSV of everything, here the uploads.
        uploads = [case for case in CASES if case[0] == b"U"]
        result = run("--csv", "--kind", "U", cwd=work)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        failures += check(rows[1:], expected_rows(uploads), "--kind U")

        # A partial last record (an import appending meanwhile) is left out and named.
        with open(os.path.join(work, "TALVEX.DAT"), "ab") as out:
            out.write(record(*CASES[0][:8])[:30])
        result = run("--csv", cwd=work)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        if result.returncode != 0:
            failures.append(f"with a partial record: status {result.returncode}")
        failures += check(rows[1:], expected_rows(CASES), "with a partial record")
        if b"30 bytes after the last whole record" not in result.stderr:
            failures.append(f"the partial record is not reported: {result.stderr!r}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"CSV read back: {len(CASES)} records equal field by field")


main()
