#!/usr/bin/env bash
# The page of vintrel-stats --html in a real browser: headless Chromium renders it; the rendered
# DOM holds one bar per month of the span and nothing from another host; laid out at 1280, 720
# (about a printed page) and 400 pixels, with 25-character names, the page of years and pages of
# 30 and 92 days: no table is wider than its place, no cell cuts its text, every table has a
# caption, no scale or axis label lies on a bar, the labels shown stand apart with the last one
# kept (every weekday, every third hour up to 21, the last day), neighbouring bars stand a pixel
# apart or more, and every chart has its legend, axis name and table of numbers; printed, the
# tables of numbers are open; the page of an empty database says "No records." and shows no
# chart; the screenshots are real images.
# Arguments: the vintrel-stats binary, the vintrel_generate binary.
set -euo pipefail
stats=$1 generate=$2

browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "chromium is not installed (Debian package chromium): skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is missing"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-browser.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Chromium as a test wants it: no network, no first-run work, a profile of its own.
render() {
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    "--user-data-dir=$profile")
  [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
  timeout 120 "$browser" "${flags[@]}" "$@" 2>>"$work/browser.log"
}

"$generate" "$work" 4000 3 >/dev/null
# A busy user and file whose names must come out escaped, never as markup or control bytes.
python3 - "$work/TALVEX.DAT" <<'PY'
import sys
record = (b"D" + b"<script>X&Y</script>\x01\x1b".ljust(25) + b"03152021" + b"1405" +
          b'"<b>&.ZIP'.ljust(12) + b"G" + bytes(8) + b"ZAQ")
assert len(record) == 62
# Names as long as their fields, of the widest letters and of glyphs above 127, and busy enough
# to make the top tables.
long_users = [b"W" * 25, b"\x92" * 25, b"MMMMMMMMMMMM MMMMMMMMMMMM"]
long_files = [b"WWWWWWWW.WWW", b"\xdb" * 12]
extra = b""
for i, user in enumerate(long_users):
    for j, file in enumerate(long_files):
        extra += ((b"D" if (i + j) % 2 else b"U") + user + b"06152022" + b"2315" + file + b"G" +
                  bytes(8) + b"ZAQ") * (200 + 10 * i + j)
open(sys.argv[1], "ab").write(record * 300 + extra)
PY
(cd "$work" && "$stats" --html page.html && "$stats" --json >summary.json)

# The months of the span, from the first and the last date.
expected=$(python3 -c '
import json, sys
s = json.load(open(sys.argv[1]))
fy, fm = int(s["first_date"][:4]), int(s["first_date"][5:7])
ly, lm = int(s["last_date"][:4]), int(s["last_date"][5:7])
for n in range(fy * 12 + fm - 1, ly * 12 + lm):
    print(f"{n // 12:04d}-{n % 12 + 1:02d}")' "$work/summary.json")

render --dump-dom "file://$work/page.html" >"$work/dom.html" || fail "chromium --dump-dom failed"
bars=$(grep -o '<g class="bar" data-month="[0-9-]*"' "$work/dom.html" | sed 's/.*data-month="//; s/"$//')
[ -n "$expected" ] || fail "no span of months"
[ "$bars" = "$expected" ] ||
  fail "bars ($(wc -l <<<"$bars")) are not one per month of the span ($(wc -l <<<"$expected"))"
[ "$(grep -c '<g class="bar" data-hour=' "$work/dom.html")" -eq 24 ] || fail "not 24 hour bars"
# Nothing that would fetch from anywhere: no address, no external element, no script.
if grep -Eiq '://|<(script|link|img|iframe|object|embed)[ >]|@import|url\(|href=|src=' \
  "$work/dom.html"; then
  fail "the rendered page refers to something outside it: $(grep -Eio '.{30}(://|<script|href=|src=|url\().{30}' "$work/dom.html" | head -3)"
fi
# Users are shown by the upper-cased name they are counted by; control bytes as their glyphs.
grep -q '&lt;SCRIPT&gt;X&amp;Y&lt;/SCRIPT&gt;☺←' "$work/dom.html" || fail "a user name was not escaped"
grep -q '"&lt;B&gt;&amp;.ZIP' "$work/dom.html" || fail "a file name was not escaped"
! grep -Eq '<b>|<SCRIPT' "$work/dom.html" || fail "a name became markup"

# A span of 30 days is shown day by day: one bar per day, in order; the week's heat map has a
# cell for each hour of each weekday, its count in the cell's title.
(cd "$work" && "$stats" --from 03-01-2024 --to 03-30-2024 --html span.html)
render --dump-dom "file://$work/span.html" >"$work/span-dom.html" || fail "chromium --dump-dom of the span failed"
days=$(grep -o '<g class="bar" data-day="[0-9-]*"' "$work/span-dom.html" | sed 's/.*data-day="//; s/"$//')
want_days=$(python3 -c '
import datetime
d = datetime.date(2024, 3, 1)
while d <= datetime.date(2024, 3, 30):
    print(d.isoformat()); d += datetime.timedelta(days=1)')
[ "$days" = "$want_days" ] || fail "the 30-day span has $(wc -l <<<"$days") day bars, not one per day"
! grep -q 'data-month=' "$work/span-dom.html" || fail "the 30-day span still shows month bars"
cells=$(grep -c '<rect class="cell" data-weekday="[A-Z][a-z]*" data-hour="[0-9]*"' "$work/span-dom.html" || true)
[ "$cells" -eq 168 ] || fail "the heat map has $cells cells, not 168"
grep -q '<title>Mon 00:00 to 00:59: [0-9,]* transfers</title>' "$work/span-dom.html" ||
  fail "a heat map cell has no count in its title"
[ "$(grep -c '<g class="bar" data-day=' "$work/dom.html" || true)" -eq 0 ] ||
  fail "the page of years shows day bars"
# The layout measured in the page itself: a copy with a script that opens every <details>, looks
# at every table, cell and chart, and writes what it found into the DOM it dumps.
cat >"$work/measure.js" <<'JS'
<script>
addEventListener("load", () => {
  const problems = [];
  document.querySelectorAll("details").forEach((d) => (d.open = true));
  const box = (e) => e.getBoundingClientRect();
  const shown = (e) => e.getClientRects().length > 0;
  const root = document.documentElement;
  if (root.scrollWidth > innerWidth) problems.push(`page ${root.scrollWidth} > ${innerWidth}`);
  document.querySelectorAll("table").forEach((t, i) => {
    if (t.scrollWidth !== t.clientWidth) problems.push(`table ${i}: ${t.scrollWidth} != ${t.clientWidth}`);
    if (box(t).right > box(t.parentElement).right + 0.5) problems.push(`table ${i} sticks out`);
    if (!t.querySelector("caption")?.textContent.trim()) problems.push(`table ${i} has no caption`);
    t.querySelectorAll("td,th").forEach((c) => {
      if (c.scrollWidth > c.clientWidth) problems.push(`table ${i} cell "${c.textContent}" cut`);
    });
  });
  let charts = 0;
  document.querySelectorAll("div.chart").forEach((chart) => {
    charts++;
    const section = chart.closest("section");
    const bars = [...chart.querySelectorAll("svg.bars rect")].map(box);
    const plot = box(chart.querySelector("svg.bars"));
    const left = Math.min(...bars.map((b) => b.left));
    chart.querySelectorAll("svg.scale text").forEach((t) => {
      if (box(t).right > left) problems.push(`scale label ${t.textContent} over the bars`);
    });
    const texts = [...chart.querySelectorAll("svg.bars text")].filter(shown);
    texts.forEach((t) => {
      const l = box(t);
      if (l.left < plot.left - 0.5 || l.right > plot.right + 0.5) problems.push(`label ${t.textContent} outside the plot`);
      for (const b of bars)
        if (b.height > 0 && l.left < b.right && l.right > b.left && l.top < b.bottom && l.bottom > b.top)
          problems.push(`label ${t.textContent} on a bar`);
    });
    const labels = texts.map((t) => [t.textContent, box(t)]);
    labels.forEach(([a, la], i) => {
      for (const [b, lb] of labels.slice(i + 1))
        if (la.left < lb.right + 2 && la.right + 2 > lb.left && la.top < lb.bottom && la.bottom > lb.top)
          problems.push(`labels ${a} and ${b} overlap or touch`);
    });
    // Every bar apart from the next: a gap of a pixel at least, so no two colours blend.
    const groups = [...chart.querySelectorAll("svg.bars g.bar")]
      .map((g) => [...g.querySelectorAll("rect")].map(box))
      .filter((rects) => rects.length > 0)
      .map((rects) => [Math.min(...rects.map((r) => r.left)), Math.max(...rects.map((r) => r.right))]);
    for (let i = 1; i < groups.length; i++)
      if (groups[i][0] - groups[i - 1][1] < 1) {
        problems.push(`bars ${i - 1} and ${i} of ${chart.className} less than a pixel apart`);
        break;
      }
    // The last label stands: the chart's last bar's or, where the bars are labelled every few,
    // the last of those (the weekday chart ends with Sun, the hour chart with 21).
    const wanted = { weekdays: "Mon Tue Wed Thu Fri Sat Sun", hours: "00 03 06 09 12 15 18 21" };
    for (const [name, all] of Object.entries(wanted))
      if (chart.classList.contains(name) && labels.map(([t]) => t).join(" ") !== all)
        problems.push(`${name} labels: ${labels.map(([t]) => t).join(" ")}`);
    if (chart.classList.contains("days")) {
      const last = chart.querySelector("g.bar:last-of-type").getAttribute("data-day").slice(5);
      if (!labels.length || labels[labels.length - 1][0] !== last)
        problems.push(`the last day ${last} has no label (${labels.map(([t]) => t).join(" ")})`);
      if (labels.length < 3) problems.push(`only ${labels.length} day labels`);
    }
    for (const part of ["h2", "p.legend", "p.axis-x", "table.numbers"])
      if (!section.querySelector(part)) problems.push(`a chart without ${part}`);
  });
  if (charts !== 6) problems.push(`${charts} charts`);
  const out = document.createElement("pre");
  out.id = "measured";
  out.textContent = problems.length ? problems.join("\n") : "fine";
  document.body.append(out);
});
</script>
JS
measured() {
  python3 -c '
import html, re, sys
m = re.search(r"<pre id=\"measured\">(.*?)</pre>", open(sys.argv[1]).read(), re.S)
print(html.unescape(m.group(1)) if m else "nothing measured")' "$1"
}
# The page of years, the page of 30 days and one of 92 days (the longest shown day by day),
# each at three widths.
(cd "$work" && "$stats" --from 11-01-2023 --to 01-31-2024 --html long-span.html)
for page in page span long-span; do
  for width in 1280 720 400; do
    cat "$work/$page.html" "$work/measure.js" >"$work/measure-$page-$width.html"
    render --window-size="$width,1400" --dump-dom "file://$work/measure-$page-$width.html" \
      >"$work/measured-$page-$width.html" || fail "chromium --dump-dom of $page at $width failed"
    result=$(measured "$work/measured-$page-$width.html")
    [ "$result" = fine ] || fail "$page at $width px: $result"
  done
done

# Seven years of months on a narrow page: the year labels must still stand apart.
mkdir "$work/years"
"$generate" "$work/years" 3000 7 --today 12-15-2026 --today-percent 3 >/dev/null
(cd "$work/years" && "$stats" --html page.html)
cat "$work/years/page.html" "$work/measure.js" >"$work/years/measure.html"
render --window-size=400,1400 --dump-dom "file://$work/years/measure.html" \
  >"$work/years/measured.html" || fail "chromium --dump-dom of the seven years failed"
result=$(measured "$work/years/measured.html")
[ "$result" = fine ] || fail "seven years at 400 px: $result"

# An empty database: "No records." where the charts and tables would be, and no chart.
mkdir "$work/empty"
: >"$work/empty/TALVEX.DAT"
(cd "$work/empty" && "$stats" --html page.html)
render --window-size=1280,1400 --dump-dom "file://$work/empty/page.html" >"$work/empty/dom.html" ||
  fail "chromium --dump-dom of the empty page failed"
[ "$(grep -o 'No records\.' "$work/empty/dom.html" | wc -l)" -eq 8 ] ||
  fail "the empty page does not say No records. for the charts, the heat map and the files"
! grep -Eq '<svg|class="legend"' "$work/empty/dom.html" || fail "the empty page shows a chart"

render --print-to-pdf="$work/page.pdf" --no-pdf-header-footer "file://$work/page.html" \
  >/dev/null || fail "chromium --print-to-pdf failed"
[ "$(head -c 5 "$work/page.pdf" 2>/dev/null)" = "%PDF-" ] || fail "no printed page"
# On paper the tables of numbers are open: every month of the span stands in the printed text.
if command -v pdftotext >/dev/null; then
  pdftotext "$work/page.pdf" "$work/page.txt" || fail "pdftotext failed"
  missing=$(grep -cvxFf <(grep -oE '[0-9]{4}-[0-9]{2}' "$work/page.txt" | sort -u) <<<"$expected" || true)
  [ "$missing" -eq 0 ] || fail "$missing months of the span are not on the printed page"
else
  fail "pdftotext is not installed (Debian package poppler-utils)"
fi

for width in 1280 400; do
  shot="$work/page-$width.png"
  render --screenshot="$shot" --window-size="$width,1400" --hide-scrollbars \
    "file://$work/page.html" >/dev/null || fail "chromium --screenshot at $width failed"
  render --screenshot="$work/span-$width.png" --window-size="$width,1400" --hide-scrollbars \
    "file://$work/span.html" >/dev/null || fail "chromium --screenshot of the span at $width failed"
  [ -z "${VINTREL_KEEP_SCREENSHOTS:-}" ] || cp "$work/span-$width.png" "$VINTREL_KEEP_SCREENSHOTS/"
  if [ ! -s "$shot" ]; then
    fail "no screenshot at $width"
    continue
  fi
  # A PNG of the asked width, and more than a blank page's few kilobytes.
  python3 - "$shot" "$width" <<'PY' || fail "screenshot at $width is no picture of the page"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert width == int(sys.argv[2]) and height == 1400, (width, height)
assert len(data) > 30000, len(data)
PY
  [ -z "${VINTREL_KEEP_SCREENSHOTS:-}" ] || cp "$shot" "$VINTREL_KEEP_SCREENSHOTS/"
done

if [ "$failures" -gt 0 ]; then
  echo "browser messages:"; tail -20 "$work/browser.log"
  exit 1
fi
echo "page rendered: $(wc -l <<<"$bars") month bars, 24 hour bars, no outside reference;" \
  "30 day bars and 168 heat map cells for a 30-day span;" \
  "laid out whole at 1280, 720 and 400 px; the empty page says No records."
