#!/usr/bin/env python3
"""The ledgers, the board's week, users per month, the volume and --check of vintrel-stats
against a reader of TALVEX.DAT written here from the record layout, which counts every figure its
own naive exact way (sets and sorts): on a generated board in date order with odd lines, the same
board shuffled, and the board with repeated and misdated records.

Arguments: the vintrel-stats binary, the vintrel binary, the vintrel_generate binary.
"""
import csv
import datetime
import io
import json
import os
import random
import struct
import subprocess
import sys
import tempfile

STATS, VINTREL, GENERATE = sys.argv[1:4]
failures = []


def fail(message):
    failures.append(message)


def run(work, *arguments, status=0):
    env = {**os.environ, "VINTREL_TODAY": "12-25-2026"}
    result = subprocess.run([STATS, *arguments], cwd=work, capture_output=True, env=env)
    if result.returncode != status:
        fail(f"{' '.join(arguments)}: status {result.returncode}: {result.stderr!r}")
    return result.stdout.decode("utf-8")


LAST_BOARD_YEAR = 2027  # VINTREL_TODAY's year + 1


def date_order(stored):
    """YYYYMMDD of a valid stored MMDDYYYY date, else 0."""
    if not stored.isdigit() or len(stored) != 8:
        return 0
    try:
        datetime.date(int(stored[4:]), int(stored[:2]), int(stored[2:4]))
    except ValueError:
        return 0
    return int(stored[4:] + stored[:4])


def board_date(stored):
    """The DateOrder of a valid date of the board's years, else 0."""
    order = date_order(stored)
    return order if 1980 <= order // 10000 <= LAST_BOARD_YEAR else 0


def minute(stored):
    if len(stored) != 4 or not stored.isdigit() or int(stored[:2]) > 23 or int(stored[2:]) > 59:
        return None
    return int(stored[:2]) * 60 + int(stored[2:])


def moment(record, number):
    """Where a record stands in time: undated after every dated record, a time that is not valid
    after every time of its date, the file's order breaking ties."""
    order = board_date(record[26:34].decode("latin-1"))
    if not order:
        return (1, 0, 0, number)
    time = minute(record[34:38].decode("latin-1"))
    return (0, order, 1440 if time is None else time, number)


def iso(order):
    return f"{order // 10000:04d}-{order // 100 % 100:02d}-{order % 100:02d}" if order else None


def ratio(downloads, uploads):
    if uploads == 0:
        return None
    return float(f"{(downloads * 200 + uploads) // (2 * uploads) / 100:.2f}")


def upper(name):
    return bytes(b - 32 if 97 <= b <= 122 else b for b in name)


def volume(record, offset):
    value = struct.unpack("<f", record[offset:offset + 4])[0]
    return value if 0 < value <= 3.4e38 else None


def read_board(path):
    data = open(path, "rb").read()
    records = [data[i:i + 62] for i in range(0, len(data) - len(data) % 62, 62)]
    users, files, weekdays, months = {}, {}, [0] * 7, {}
    board = {"bytes": 0.0, "sized": 0, "speed_sum": 0.0, "speeds": 0, "month_bytes": {}}
    for number, record in enumerate(records, 1):
        kind = chr(record[0])
        user = upper(record[1:26]).rstrip(b" ")
        file = upper(record[38:50].lstrip(b" ").rstrip(b" "))
        order = board_date(record[26:34].decode("latin-1"))
        size, speed = volume(record, 51), volume(record, 55)
        u = users.setdefault(user, {"uploads": 0, "downloads": 0, "dates": set(), "bytes": 0.0,
                                    "speed_sum": 0.0, "speeds": 0})
        u["uploads"] += kind == "U"
        u["downloads"] += kind == "D"
        if order:
            u["dates"].add(order)
            months.setdefault(f"{order // 10000:04d}-{order // 100 % 100:02d}", set()).add(user)
            weekdays[datetime.date(order // 10000, order // 100 % 100, order % 100).weekday()] += 1
        f = files.setdefault(file, {"uploads": [], "downloads": [], "bytes": 0.0})
        if kind == "U":
            f["uploads"].append((moment(record, number), user))
        elif kind == "D":
            f["downloads"].append((moment(record, number), order))
        if size is not None:
            board["bytes"] += size
            board["sized"] += 1
            u["bytes"] += size
            f["bytes"] += size
            if order:
                month = f"{order // 10000:04d}-{order // 100 % 100:02d}"
                board["month_bytes"][month] = board["month_bytes"].get(month, 0.0) + size
        if speed is not None:
            board["speed_sum"] += speed
            board["speeds"] += 1
            u["speed_sum"] += speed
            u["speeds"] += 1
    for u in users.values():
        dates = u.pop("dates")
        u["first"], u["last"] = (min(dates), max(dates)) if dates else (0, 0)
        u["days"] = len(dates)
    for f in files.values():
        uploads, downloads = f.pop("uploads"), f.pop("downloads")
        f["upload_count"], f["download_count"] = len(uploads), len(downloads)
        first = min(uploads) if uploads else None
        f["uploader"] = first[1] if first else None
        f["first_moment"] = first[0] if first else None
        f["uploaded"] = first[0][1] if first else 0
        f["since"] = sum(1 for m, _ in downloads if first and m > first[0])
        f["last"] = max((o for _, o in downloads), default=0)
    return users, files, weekdays, {month: len(names) for month, names in months.items()}, board


def name(key):
    return key.decode("cp437")


def dated_before_previous(path):
    """The records dated before the record before them (both dates valid; the times where both
    are valid), as --check counts them."""
    data = open(path, "rb").read()
    numbers, previous = [], (0, None)
    for number in range(1, len(data) // 62 + 1):
        record = data[(number - 1) * 62:number * 62]
        if record == bytes(62):
            previous = (0, None)
            continue
        order = date_order(record[26:34].decode("latin-1"))
        time = minute(record[34:38].decode("latin-1"))
        if order and previous[0] and (order < previous[0] or (
                order == previous[0] and time is not None and previous[1] is not None and
                time < previous[1])):
            numbers.append(number)
        previous = (order, time)
    return numbers


def write_board(directory, records):
    os.makedirs(directory)
    with open(os.path.join(directory, "TALVEX.DAT"), "wb") as out:
        out.write(b"".join(records))


def boards(work):
    """The generated board in date order, the same shuffled, and with repeated and misdated
    records: a clock a year behind for a while, dates outside the board's years and not valid,
    records imported twice, right after themselves and again at the end, lines without a size."""
    logged = os.path.join(work, "logged")
    subprocess.run([GENERATE, logged, "40000", "11", "--odd-every", "40"], check=True,
                   stdout=subprocess.DEVNULL)
    data = open(os.path.join(logged, "TALVEX.DAT"), "rb").read()
    records = [data[i:i + 62] for i in range(0, len(data), 62)]
    shuffled = records[:]
    random.Random(34).shuffle(shuffled)
    write_board(os.path.join(work, "shuffled"), shuffled)
    misdated = []
    for number, record in enumerate(records):
        date = record[26:34]
        if 4000 <= number < 6000 and date.isdigit():  # the clock a year behind
            date = date[:4] + str(int(date[4:]) - 1).encode()
        elif number % 211 == 0:
            date = b"0101" + (b"1975" if number % 2 else b"2090")
        elif number % 223 == 0:
            date = b"02302021"
        size = bytes(4) if number % 101 == 0 else record[51:55]  # a line without a size
        misdated.append(record[:26] + date + record[34:51] + size + record[55:])
        if number % 97 == 0:
            misdated.append(misdated[-1])
    misdated += misdated[1000:1300]
    write_board(os.path.join(work, "misdated"), misdated)
    return [("in date order", logged), ("shuffled", os.path.join(work, "shuffled")),
            ("repeated and misdated", os.path.join(work, "misdated"))]


def check_board(label, work):
    path = os.path.join(work, "TALVEX.DAT")
    users, files, weekdays, month_users, board = read_board(path)
    want_users = {name(k): {"uploads": v["uploads"], "downloads": v["downloads"],
                            "ratio": ratio(v["downloads"], v["uploads"]),
                            "first_date": iso(v["first"]), "last_date": iso(v["last"]),
                            "days": v["days"], "bytes": v["bytes"],
                            "average_speed": v["speed_sum"] / v["speeds"] if v["speeds"] else None}
                  for k, v in users.items()}
    want_files = {name(k): {"uploads": v["upload_count"], "downloads": v["download_count"],
                            "downloads_since_upload": v["since"],
                            "ratio": ratio(v["download_count"], v["upload_count"]),
                            "first_upload_date": iso(v["uploaded"]),
                            "uploader": None if v["uploader"] is None else name(v["uploader"]),
                            "last_download_date": iso(v["last"]), "bytes": v["bytes"]}
                  for k, v in files.items()}
    never = sorted((v["first_moment"], name(k)) for k, v in files.items()
                   if v["uploader"] is not None and v["since"] == 0)
    if not never:
        fail(f"{label}: the board has no upload left untaken")
    where = label
    got = json.loads(run(work, "--users", "--json"))["users"]
    rows = {row.pop("user"): row for row in got}
    if rows != want_users:
        wrong = [k for k in want_users if rows.get(k) != want_users[k]][:3]
        fail(f"{where}: user rows differ, e.g. "
             f"{[(k, rows.get(k), want_users[k]) for k in wrong]}")
    downloads = [row["downloads"] for row in got]
    if downloads != sorted(downloads, reverse=True):
        fail(f"{where}: users not sorted by downloads")
    got = json.loads(run(work, "--files", "--json"))["files"]
    rows = {row.pop("file"): row for row in got}
    if rows != want_files:
        wrong = [k for k in want_files if rows.get(k) != want_files[k]][:3]
        fail(f"{where}: file rows differ, e.g. "
             f"{[(k, rows.get(k), want_files[k]) for k in wrong]}")
    pruned = json.loads(run(work, "--never-downloaded", "--json"))["files"]
    if [row["file"] for row in pruned] != [n for _, n in never]:
        fail(f"{where}: the prune list is not every untaken upload, oldest first")
    summary = json.loads(run(work, "--json"))
    if summary["weekdays"] != weekdays:
        fail(f"{where}: weekdays {summary['weekdays']}, read here {weekdays}")
    got_months = {m["month"]: m["users"] for m in summary["users_per_month"] if m["users"]}
    if got_months != month_users:
        fail(f"{where}: distinct users per month differ from the reader's")
    if sum(summary["weekdays"]) + summary["weekdays_left_out"] != summary["records"] or \
            sum(map(sum, summary["weekday_hours"])) + summary["weekday_hours_left_out"] != \
            summary["records"]:
        fail(f"{where}: the week and the records it leaves out do not add up to the records")
    if any(sum(hours) > day for hours, day in zip(summary["weekday_hours"], weekdays)):
        fail(f"{where}: the weekday and hour grid holds more than the weekdays")
    # The seventh and eighth numbers: sizes and speeds, a zero unknown, summed beyond a float.
    average = board["speed_sum"] / board["speeds"] if board["speeds"] else None
    got = (summary["bytes"], summary["records_with_size"], summary["average_speed"],
           summary["records_with_speed"])
    if got != (board["bytes"], board["sized"], average, board["speeds"]):
        fail(f"{where}: the volume {got}, read here "
             f"{(board['bytes'], board['sized'], average, board['speeds'])}")
    if board["bytes"] < 2 ** 25:
        fail(f"{where}: the board's sizes do not go beyond a float's whole numbers")
    got_bytes = {m["month"]: m["bytes"] for m in summary["months"] if m["bytes"]}
    if got_bytes != board["month_bytes"]:
        fail(f"{where}: the bytes per month differ from the reader's")
    check = json.loads(run(work, "--check", "--json", status=1))
    want = dated_before_previous(path)
    got = check["dated_before_previous"]
    if got["count"] != len(want) or got["records"] != want[:20]:
        fail(f"{label}: --check's records dated before the record before: {got['count']} "
             f"{got['records'][:5]}..., read here {len(want)} {want[:5]}...")
    return users


def main():
    with tempfile.TemporaryDirectory() as root:
        for label, work in boards(root):
            check_board(label, work)
        work = os.path.join(root, "logged")
        want_users = {name(k): v for k, v in read_board(os.path.join(work, "TALVEX.DAT"))[0].items()}

        # The CSV holds the same rows, read back by the csv module; --top cuts the text's rows.
        table = list(csv.DictReader(io.StringIO(run(work, "--users", "--csv"), newline="")))
        if len(table) != len(want_users) or any(
                int(row["downloads"]) != want_users[row["user"]]["downloads"] or
                float(row["bytes"]) != want_users[row["user"]]["bytes"] for row in table):
            fail("the user CSV does not hold the ledger's rows")
        files = json.loads(run(work, "--files", "--json"))["files"]
        table = list(csv.DictReader(io.StringIO(run(work, "--files", "--csv"), newline="")))
        if [(row["file"], float(row["bytes"])) for row in table] != \
                [(row["file"], row["bytes"]) for row in files]:
            fail("the file CSV's bytes are not the JSON's")
        text = run(work, "--users", "--sort", "name", "--top", "7").splitlines()
        if len([line for line in text if line[:4].strip().isdigit()]) != 7:
            fail("--top 7 did not give 7 text rows")
        run(work, "--users", "--sort", "often", status=2)
        run(work, "--users", "--top", "0", status=2)
        run(work, "--users", "--html", "page.html", status=2)

        # The generated odd lines give records of no valid date and time: --check lists them.
        check = json.loads(run(work, "--check", "--json", status=1))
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
    print("ledgers, week, volume and --check agree with the reader of the record layout on every board")


main()
