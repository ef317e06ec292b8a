#!/usr/bin/env python3
"""The ledgers, the board's week and --check of vintrel-stats against a reader of TALVEX.DAT
written here from the record layout, on a generated board with odd lines, counted by one and by
four threads.

Arguments: the vintrel-stats binary, the vintrel binary, the vintrel_generate binary.
"""
import csv
import datetime
import io
import json
import os
import subprocess
import sys
import tempfile

STATS, VINTREL, GENERATE = sys.argv[1:4]
failures = []


def fail(message):
    failures.append(message)


def run(work, threads, *arguments, status=0):
    env = {**os.environ, "VINTREL_STATS_THREADS": str(threads), "VINTREL_TODAY": "12-25-2026"}
    result = subprocess.run([STATS, *arguments], cwd=work, capture_output=True, env=env)
    if result.returncode != status:
        fail(f"{' '.join(arguments)}: status {result.returncode}: {result.stderr!r}")
    return result.stdout.decode("utf-8")


def date_order(stored):
    """YYYYMMDD of a valid stored MMDDYYYY date, else 0."""
    if not stored.isdigit() or len(stored) != 8:
        return 0
    try:
        datetime.date(int(stored[4:]), int(stored[:2]), int(stored[2:4]))
    except ValueError:
        return 0
    return int(stored[4:] + stored[:4])


def iso(order):
    return f"{order // 10000:04d}-{order // 100 % 100:02d}-{order % 100:02d}" if order else None


def ratio(downloads, uploads):
    if uploads == 0:
        return None
    return float(f"{(downloads * 200 + uploads) // (2 * uploads) / 100:.2f}")


def read_board(path):
    data = open(path, "rb").read()
    records = [data[i:i + 62] for i in range(0, len(data) - len(data) % 62, 62)]
    users, files, weekdays, months = {}, {}, [0] * 7, {}
    for record in records:
        kind = chr(record[0])
        user = bytes(b - 32 if 97 <= b <= 122 else b for b in record[1:26]).rstrip(b" ")
        file = record[38:50].lstrip(b" ").rstrip(b" ")
        order = date_order(record[26:34].decode("latin-1"))
        u = users.setdefault(user, {"uploads": 0, "downloads": 0, "dates": [], "first": 0,
                                    "last": 0})
        u["uploads"] += kind == "U"
        u["downloads"] += kind == "D"
        if order:
            u["dates"].append(order)
            months.setdefault(f"{order // 10000:04d}-{order // 100 % 100:02d}", set()).add(user)
            weekdays[datetime.date(order // 10000, order // 100 % 100, order % 100).weekday()] += 1
        f = files.setdefault(file, {"uploads": 0, "downloads": 0, "since": 0, "uploader": None,
                                    "uploaded": 0, "last": 0})
        if kind == "U":
            f["uploads"] += 1
            if f["uploader"] is None:
                f["uploader"], f["uploaded"] = user, order
        elif kind == "D":
            f["downloads"] += 1
            f["since"] += f["uploader"] is not None
            f["last"] = max(f["last"], order)
    for u in users.values():
        dates = u.pop("dates")
        u["first"], u["last"] = (min(dates), max(dates)) if dates else (0, 0)
        # A day counts where the user's dated record before had another date.
        u["days"] = sum(1 for i, d in enumerate(dates) if i == 0 or dates[i - 1] != d)
    return users, files, weekdays, {month: len(names) for month, names in months.items()}


def name(key):
    return key.decode("cp437")


def main():
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([GENERATE, work, "40000", "11", "--odd-every", "40"], check=True,
                       stdout=subprocess.DEVNULL)
        users, files, weekdays, month_users = read_board(os.path.join(work, "TALVEX.DAT"))
        want_users = {name(k): {"uploads": v["uploads"], "downloads": v["downloads"],
                                "ratio": ratio(v["downloads"], v["uploads"]),
                                "first_date": iso(v["first"]), "last_date": iso(v["last"]),
                                "days": v["days"]} for k, v in users.items()}
        want_files = {name(k): {"uploads": v["uploads"], "downloads": v["downloads"],
                                "downloads_since_upload": v["since"],
                                "ratio": ratio(v["downloads"], v["uploads"]),
                                "first_upload_date": iso(v["uploaded"]),
                                "uploader": None if v["uploader"] is None else name(v["uploader"]),
                                "last_download_date": iso(v["last"])} for k, v in files.items()}
        never = sorted((v["uploaded"] or 99999999, name(k).encode("utf-8"), name(k))
                       for k, v in files.items() if v["uploader"] is not None and v["since"] == 0)
        if not never:
            fail("the generated board has no upload left untaken")
        for threads in (1, 4):
            got = json.loads(run(work, threads, "--users", "--json"))["users"]
            rows = {row.pop("user"): row for row in got}
            if rows != want_users:
                wrong = [k for k in want_users if rows.get(k) != want_users[k]][:3]
                fail(f"{threads} threads: user rows differ, e.g. "
                     f"{[(k, rows.get(k), want_users[k]) for k in wrong]}")
            downloads = [row["downloads"] for row in got]
            if downloads != sorted(downloads, reverse=True):
                fail("users not sorted by downloads")
            got = json.loads(run(work, threads, "--files", "--json"))["files"]
            rows = {row.pop("file"): row for row in got}
            if rows != want_files:
                wrong = [k for k in want_files if rows.get(k) != want_files[k]][:3]
                fail(f"{threads} threads: file rows differ, e.g. "
                     f"{[(k, rows.get(k), want_files[k]) for k in wrong]}")
            pruned = json.loads(run(work, threads, "--never-downloaded", "--json"))["files"]
            if [row["file"] for row in pruned] != [n for _, _, n in never]:
                fail(f"{threads} threads: the prune list is not every untaken upload, oldest first")
            summary = json.loads(run(work, threads, "--json"))
            if summary["weekdays"] != weekdays:
                fail(f"weekdays {summary['weekdays']}, read here {weekdays}")
            got_months = {m["month"]: m["users"] for m in summary["users_per_month"] if m["users"]}
            if got_months != month_users:
                fail(f"{threads} threads: distinct users per month differ from the reader's")
            if sum(summary["weekdays"]) + summary["weekdays_left_out"] != summary["records"] or \
                    sum(map(sum, summary["weekday_hours"])) + summary["weekday_hours_left_out"] != \
                    summary["records"]:
                fail("the week and the records it leaves out do not add up to the records")
            if any(sum(hours) > day for hours, day in zip(summary["weekday_hours"], weekdays)):
                fail("the weekday and hour grid holds more than the weekdays")

        # The CSV holds the same rows, read back by the csv module; --top cuts the text's rows.
        table = list(csv.DictReader(io.StringIO(run(work, 4, "--users", "--csv"), newline="")))
        if len(table) != len(users) or any(
                int(row["downloads"]) != want_users[row["user"]]["downloads"] for row in table):
            fail("the user CSV does not hold the ledger's rows")
        text = run(work, 4, "--users", "--sort", "name", "--top", "7").splitlines()
        if len([line for line in text if line[:4].strip().isdigit()]) != 7:
            fail("--top 7 did not give 7 text rows")
        run(work, 4, "--users", "--sort", "often", status=2)
        run(work, 4, "--users", "--top", "0", status=2)
        run(work, 4, "--users", "--html", "page.html", status=2)

        # The generated odd lines give records of no valid date and time: --check lists them.
        check = json.loads(run(work, 1, "--check", "--json", status=1))
        faults = {fault["fault"]: fault for fault in check["faults"]}
        whole = os.path.getsize(os.path.join(work, "TALVEX.DAT")) // 62
        if faults["invalid_date"]["count"] == 0 or check["sound"]:
            fail(f"--check found no invalid date: {faults['invalid_date']}")
        if check["records_read"] != whole:
            fail("--check did not read every record")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("ledgers, week and --check agree with the reader of the record layout")


main()
