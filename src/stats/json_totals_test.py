#!/usr/bin/env python3
"""The JSON of vintrel-stats parses with Python's json module, and its totals equal the totals
that vintrel's own reports print over the same database.

Arguments: the vintrel-stats binary, the vintrel binary, the vintrel_generate binary.
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

STATS, VINTREL, GENERATE = sys.argv[1:4]
failures = []


def fail(message):
    failures.append(message)


def stats_json(work, *arguments):
    result = subprocess.run([STATS, "--json", *arguments], cwd=work, capture_output=True)
    if result.returncode != 0:
        fail(f"--json {' '.join(arguments)}: status {result.returncode}: {result.stderr!r}")
        return {}
    return json.loads(result.stdout.decode("utf-8"))


def report_totals(work, switch, value):
    """The counts of one BatchMode report, read from the Talvex.txt it writes."""
    report_dir = os.path.join(work, "report")
    shutil.rmtree(report_dir, ignore_errors=True)
    os.mkdir(report_dir)
    shutil.copy(os.path.join(work, "TALVEX.DAT"), report_dir)
    subprocess.run([VINTREL, switch, *value.split(" ")], cwd=report_dir,
                   env={**os.environ, "TERM": "dumb"}, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(os.path.join(report_dir, "Talvex.txt"), encoding="cp437") as report:
        text = report.read()
    totals = {}
    for name, pattern in (("uploaded", r"has uploaded +(\d+) +files"),
                          ("downloaded", r"has downloaded +(\d+) +files"),
                          ("downloads", r"Downloads = +(\d+)"),
                          ("uploads", r"Upload = +(\d+)"),
                          ("total", r"Total = +(\d+)")):
        found = re.search(pattern, text)
        if found:
            totals[name] = int(found.group(1))
    return totals


def expect(what, got, want):
    if got != want:
        fail(f"{what}: vintrel-stats {got}, vintrel {want}")


def main():
    with tempfile.TemporaryDirectory() as work:
        # Generated with odd lines: lower-case kinds, empty dates, short and long names.
        subprocess.run([GENERATE, work, "30000", "7", "--odd-every", "50"], check=True,
                       stdout=subprocess.DEVNULL)
        everything = stats_json(work)
        keys = list(everything)
        want_keys = ["database", "filters", "records", "first_date", "last_date", "uploads",
                     "downloads", "neither", "transfers", "distinct_users", "distinct_files",
                     "invalid_dates", "invalid_times", "records_read", "partial_record_bytes",
                     "years", "months", "hours", "top_files", "top_downloaders",
                     "top_uploaders", "outside_board_years", "outside_board_years_records",
                     "board_years", "weekdays", "weekdays_left_out", "weekday_hours",
                     "weekday_hours_left_out", "users_per_month", "bytes", "records_with_size",
                     "average_speed", "records_with_speed"]
        if keys != want_keys:
            fail(f"keys or their order: {keys}")
        if everything.get("records_read") != os.path.getsize(os.path.join(work, "TALVEX.DAT")) // 62:
            fail("records_read is not the file's length in records")
        parts = everything["uploads"] + everything["downloads"] + everything["neither"]
        if parts != everything["records"] or everything["records"] != everything["records_read"]:
            fail("uploads, downloads and neither do not add up to the records")
        if sum(everything["hours"]) + everything["invalid_times"] != everything["records"]:
            fail("the hours and the invalid times do not add up to the records")
        dated = sum(month["transfers"] for month in everything["months"])
        if dated + everything["invalid_dates"] + everything["outside_board_years"] != \
                everything["records"]:
            fail("the months, the invalid dates and the dates outside the board's years do not "
                 "add up to the records")

        # The month report counts every record whose stored date begins with the month, also
        # where the rest is no date: those come from the CSV, which shows such a date as stored.
        result = subprocess.run([STATS, "--csv"], cwd=work, capture_output=True, check=True)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))[1:]
        undated = [row for row in rows if not re.fullmatch(r"\d{4}-\d\d-\d\d", row[2])]
        if len(undated) != everything["invalid_dates"] or not undated:
            fail(f"{len(undated)} CSV rows without a date, invalid_dates "
                 f"{everything['invalid_dates']}")
        for month in ("3", "12"):
            totals = report_totals(work, "/M", month)
            tag = f"{int(month):02d}"
            months = [m for m in everything["months"] if m["month"].endswith("-" + tag)]
            odd = [row for row in undated if row[2].startswith(tag)]
            odd_kinds = {kind: sum(row[0] == kind for row in odd) for kind in "DU"}
            expect(f"/M {month} downloads", sum(m["downloads"] for m in months) + odd_kinds["D"],
                   totals.get("downloads"))
            expect(f"/M {month} uploads", sum(m["uploads"] for m in months) + odd_kinds["U"],
                   totals.get("uploads"))
            expect(f"/M {month} total", sum(m["transfers"] for m in months) + len(odd),
                   totals.get("total"))

        busiest = everything["top_downloaders"][0]["user"]
        uploads = stats_json(work, "--user", busiest.lower(), "--kind", "U")
        expect(f"/U {busiest}", uploads.get("records"), report_totals(work, "/U", busiest).get(
            "uploaded"))
        downloads = stats_json(work, "--user", busiest, "--kind", "D")
        expect(f"/D {busiest}", downloads.get("records"),
               report_totals(work, "/D", busiest).get("downloaded"))
        if downloads.get("top_downloaders", [{}])[0].get("downloads") != downloads.get("records"):
            fail("one user's downloads: the top downloader does not hold them all")

        for entry in everything["top_files"][:3]:
            name = entry["file"]
            totals = report_totals(work, "/A", name)
            one = stats_json(work, "--file", " " + name.lower() + " ")
            expect(f"/A {name} total", one.get("records"), totals.get("total"))
            expect(f"/A {name} downloads", one.get("downloads"), totals.get("downloads"))
            expect(f"/A {name} uploads", one.get("uploads"), totals.get("uploads"))
            expect(f"top file {name}", entry["transfers"], totals.get("total"))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("JSON parsed; its totals equal those of /M, /U, /D and /A")


main()
