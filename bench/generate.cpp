// Writes a deterministic synthetic board: DOWNLOAD.TXT (the transfer log), TALVEX.DAT (the
// records that importing that log into an empty database yields) and DOWNLOAD.OLD (the archive
// the same import leaves behind).
//
//   vintrel_generate DIR COUNT [SEED] [--today MM-DD-YYYY] [--today-percent P] [--odd-every N]
//                    [--shared-prefixes]
//
// --shared-prefixes names the users USER0001 to USER3000 (USER0042 the busiest) and the files
// FILE0000.ZIP to FILE0ULR.ZIP (base 36), so that a name's first letters seldom decide a compare.
//
// The same arguments always give the same bytes. The records are derived from each written line
// by the import's own rules (comma runs as one separator, date and time pieces, numbers as
// little-endian singles), so odd lines come out exactly as the program would store them.
//
// Kept free of the program's library on purpose: the import test compares its output with what
// the real program makes of the same log, which only means something if the two are separate.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

namespace {

// splitmix64: tiny, fast and defined bit for bit, so a seed means the same data on every compiler.
struct Random {
  std::uint64_t state;

  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::uint64_t Below(std::uint64_t n) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
  }
  // Skewed towards 0, so a few users and files are far busier than the rest, as on a real board.
  std::uint64_t Popular(std::uint64_t n) {
    double u = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    std::uint64_t index = static_cast<std::uint64_t>(u * u * static_cast<double>(n));
    return index < n ? index : n - 1;
  }
};

constexpr std::array kFirstNames = {
    "JOHN",    "MARY",     "JAMES",   "LINDA",    "ROBERT",  "PATRICIA", "MICHAEL", "BARBARA",
    "WILLIAM", "SUSAN",    "DAVID",   "KAREN",    "RICHARD", "NANCY",    "JOSEPH",  "BETTY",
    "THOMAS",  "HELEN",    "CHARLES", "SANDRA",   "DANIEL",  "DONNA",    "PAUL",    "CAROL",
    "MARK",    "RUTH",     "DONALD",  "SHARON",   "GEORGE",  "MICHELLE", "KENNETH", "LAURA",
    "STEVEN",  "SARAH",    "EDWARD",  "KIMBERLY", "BRIAN",   "DEBORAH",  "RONALD",  "JESSICA",
    "ANTHONY", "SHIRLEY",  "KEVIN",   "CYNTHIA",  "JASON",   "ANGELA",   "JEFF",    "MELISSA",
    "GARY",    "BRENDA",   "TIM",     "AMY",      "LARRY",   "ANNA",     "FRANK",   "REBECCA",
    "SCOTT",   "KATHLEEN", "ERIC",    "PAMELA",
};
constexpr std::array kLastNames = {
    "SMITH",      "JOHNSON",  "WILLIAMS", "BROWN",  "JONES",    "MILLER",   "DAVIS",   "GARCIA",
    "WILSON",     "ANDERSON", "TAYLOR",   "THOMAS", "MOORE",    "MARTIN",   "JACKSON", "THOMPSON",
    "WHITE",      "HARRIS",   "CLARK",    "LEWIS",  "ROBINSON", "WALKER",   "YOUNG",   "ALLEN",
    "KING",       "WRIGHT",   "SCOTT",    "HILL",   "GREEN",    "ADAMS",    "BAKER",   "NELSON",
    "CARTER",     "MITCHELL", "ROBERTS",  "TURNER", "PHILLIPS", "CAMPBELL", "PARKER",  "EVANS",
    "EDWARDS",    "COLLINS",  "STEWART",  "MORRIS", "MURPHY",   "COOK",     "ROGERS",  "MORGAN",
    "COOPER",     "PETERSON", "BAILEY",   "REED",   "KELLY",    "HOWARD",   "COX",     "WARD",
    "RICHARDSON", "WATSON",   "BROOKS",   "WOOD",
};
// Longer than the 25 characters a record keeps, so the import has to cut them.
constexpr std::array<std::string_view, 2> kLongNames = {"BARTHOLOMEW JEREMIAH WHITFIELD",
                                                        "ALEXANDRA CATHERINE MONTGOMERY"};
static_assert(kLongNames[0].size() == 30 && kLongNames[1].size() == 30);

constexpr std::array kExtensions = {"ZIP", "ZIP", "ZIP", "ARJ", "LZH", "EXE",
                                    "ARC", "TXT", "GIF", "PAK", "ZOO", "COM"};
constexpr std::array kProtocols = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'X', 'Y', 'G', 'K', 'Y', 'Z'};
constexpr std::array kSpeeds = {"2400",  "9600",  "14400", "14400",
                                "16800", "19200", "28800", "38400"};

constexpr std::size_t kUserCount = 3000;
constexpr std::size_t kFileCount = 40000;
constexpr int kFirstYear = 2020;
constexpr int kYears = 6;

// The import's record layout.
constexpr std::size_t kRecordSize = 62;
struct FieldSpan {
  std::size_t offset;
  std::size_t width;
};
constexpr FieldSpan kUserNameField{1, 25};
constexpr FieldSpan kDateField{26, 8};
constexpr FieldSpan kTimeField{34, 4};
constexpr FieldSpan kFileNameField{38, 12};
constexpr FieldSpan kExtraCharField{50, 1};
constexpr FieldSpan kExtraNumber1Field{51, 4};
constexpr FieldSpan kExtraNumber2Field{55, 4};

std::vector<std::string> MakeUsers(Random& random) {
  std::vector<std::string> all;
  for (const char* first : kFirstNames) {
    for (const char* last : kLastNames) all.push_back(std::string(first) + " " + last);
  }
  for (std::size_t i = all.size() - 1; i > 0; --i) std::swap(all[i], all[random.Below(i + 1)]);
  all.resize(kUserCount);
  // The busiest user is always the same, so a benchmark can ask for him without looking.
  for (std::string& name : all) {
    if (name == "JOHN SMITH") std::swap(name, all[0]);
  }
  if (all[0] != "JOHN SMITH") all[0] = "JOHN SMITH";
  return all;
}

std::vector<std::string> MakeFiles(Random& random) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr char kAlphanumerics[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> files(kFileCount);
  for (std::string& file : files) {
    std::size_t length = 3 + random.Below(6);  // 3 to 8, so with ".EXT" at most 12
    file.push_back(kLetters[random.Below(26)]);
    while (file.size() < length) file.push_back(kAlphanumerics[random.Below(36)]);
    file += ".";
    file += kExtensions[random.Below(kExtensions.size())];
  }
  return files;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t yearOfEra = year - era * 400;
  std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void AppendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void AppendNumber(std::string& out, std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The import's field cutter: a run of delimiters counts as one separator, and delimiters before
// the first token are skipped.
std::string_view NextToken(std::string_view& text) {
  std::size_t i = text.find_first_not_of(',');
  if (i == std::string_view::npos) {
    text = {};
    return {};
  }
  std::size_t j = text.find(',', i);
  if (j == std::string_view::npos) {
    std::string_view token = text.substr(i);
    text = {};
    return token;
  }
  std::string_view token = text.substr(i, j - i);
  std::size_t k = text.find_first_not_of(',', j);
  text = k == std::string_view::npos ? std::string_view{} : text.substr(k);
  return token;
}

std::string_view First(std::string_view text, std::size_t n) {
  return text.substr(0, n);
}
std::string_view Last(std::string_view text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}
// Characters 4-5 (counted from 1): what there is from position 4 on, up to two.
std::string_view FourAndFive(std::string_view text) {
  return text.size() < 4 ? std::string_view{} : text.substr(3, 2);
}

void SetText(char* record, FieldSpan span, std::string_view a, std::string_view b = {},
             std::string_view c = {}) {
  char* out = record + span.offset;
  std::memset(out, ' ', span.width);
  std::size_t used = 0;
  for (std::string_view piece : {a, b, c}) {
    std::size_t n = std::min(piece.size(), span.width - used);
    if (n != 0) std::memcpy(out + used, piece.data(), n);
    used += n;
  }
}

// The generator writes its numbers as plain digits (or leaves the field empty), so reading
// them needs only the digit rule: the leading digits, anything after them ignored.
float DigitValue(std::string_view text) {
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return static_cast<float>(value);
}

void SetNumber(char* record, FieldSpan span, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (std::size_t i = 0; i < 4; ++i) {
    record[span.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

// What the import stores for one log line. A line with neither "(D)" nor "(U)" in front gets a
// blank kind.
void RecordForLine(std::string_view line, char* record) {
  std::array<std::string_view, 8> fields;
  std::string_view rest = line;
  for (std::string_view& field : fields) field = NextToken(rest);
  std::string_view marker = First(fields[0], 3);
  record[0] = marker == "(D)" ? 'D' : marker == "(U)" ? 'U' : ' ';
  SetText(record, kUserNameField, fields[1]);
  SetText(record, kDateField, First(fields[2], 2), FourAndFive(fields[2]), Last(fields[2], 4));
  SetText(record, kTimeField, First(fields[3], 2), Last(fields[3], 2));
  SetText(record, kFileNameField, fields[4]);
  SetText(record, kExtraCharField, First(fields[5], 1));
  SetNumber(record, kExtraNumber1Field, DigitValue(fields[6]));
  SetNumber(record, kExtraNumber2Field, DigitValue(fields[7]));
  std::memcpy(record + 59, "ZAQ", 3);
}

struct Options {
  std::filesystem::path directory;
  std::uint64_t count = 0;
  std::uint64_t seed = 1;
  std::string today;             // MM-DD-YYYY, or empty
  int todayPercent = 1;          // share of lines dated today when a date is given
  std::uint64_t oddEvery = 250;  // one odd line in so many (0: none)
  bool sharedPrefixes = false;
};

enum class OddLine { kLowerCaseMarker, kEmptyDate, kNoLastField, kLongName };

// Buffered output: the data sets run to gigabytes, written in large blocks.
struct Output {
  std::FILE* file;
  std::string buffer;

  void Write(std::string_view bytes) {
    buffer.append(bytes);
    if (buffer.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
      std::perror("vintrel_generate: write");
      std::exit(1);
    }
    buffer.clear();
  }
  void Close() {
    Flush();
    if (std::fclose(file) != 0) {
      std::perror("vintrel_generate: close");
      std::exit(1);
    }
  }
};

Output Create(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return Output{file, {}};
}

// Names alike up to their last letters: USER0001 to USER3000, FILE0000.ZIP and on in base 36.
void ShareNamePrefixes(Random& random, std::vector<std::string>& users,
                       std::vector<std::string>& files) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t i = 0; i < users.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "USER%04u", static_cast<unsigned>(i + 1));
    users[i] = name;
  }
  for (std::size_t i = users.size() - 1; i > 0; --i)
    std::swap(users[i], users[random.Below(i + 1)]);
  for (std::string& name : users) {
    if (name == "USER0042") std::swap(name, users[0]);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = "FILE";
    for (std::size_t place = 36 * 36 * 36; place > 0; place /= 36) name += kDigits[i / place % 36];
    files[i] = name + ".ZIP";
  }
  for (std::size_t i = files.size() - 1; i > 0; --i)
    std::swap(files[i], files[random.Below(i + 1)]);
}

void Generate(const Options& options) {
  Random random{options.seed};
  std::vector<std::string> users = MakeUsers(random);
  std::vector<std::string> files = MakeFiles(random);
  if (options.sharedPrefixes) ShareNamePrefixes(random, users, files);
  const std::int64_t firstDay = DaysFromCivil(kFirstYear, 1, 1);
  const std::int64_t dayCount = DaysFromCivil(kFirstYear + kYears, 1, 1) - firstDay;

  std::filesystem::create_directories(options.directory);
  Output log = Create(options.directory / "DOWNLOAD.TXT");
  Output archive = Create(options.directory / "DOWNLOAD.OLD");
  Output database = Create(options.directory / "TALVEX.DAT");

  std::string line;
  char record[kRecordSize];
  for (std::uint64_t i = 0; i < options.count; ++i) {
    bool odd = options.oddEvery != 0 && i % options.oddEvery == options.oddEvery / 2;
    OddLine oddKind = static_cast<OddLine>((i / (options.oddEvery ? options.oddEvery : 1)) % 4);
    bool upload = random.Below(100) < 22;
    const std::string& user = users[random.Popular(users.size())];
    const std::string& file = files[random.Popular(files.size())];
    int hour = static_cast<int>(random.Below(24));
    int minute = static_cast<int>(random.Below(60));
    char protocol = kProtocols[random.Below(kProtocols.size())];
    std::uint64_t size = 1000 + random.Below(2000000);
    const char* speed = kSpeeds[random.Below(kSpeeds.size())];
    bool today = !options.today.empty() && random.Below(100) < std::uint64_t(options.todayPercent);

    line.clear();
    // The log grows in time order: the date advances with the line number.
    if (odd && oddKind == OddLine::kLowerCaseMarker) {
      line += upload ? "(u)" : "(d)";
    } else {
      line += upload ? "(U)" : "(D)";
    }
    line += ',';
    line += odd && oddKind == OddLine::kLongName ? kLongNames[i % 2] : std::string_view(user);
    line += ',';
    if (!(odd && oddKind == OddLine::kEmptyDate)) {
      if (today) {
        line += options.today;
      } else {
        int year, month, day;
        std::int64_t offset =
            static_cast<std::int64_t>(static_cast<unsigned __int128>(i) * dayCount / options.count);
        CivilFromDays(firstDay + offset, year, month, day);
        AppendTwoDigits(line, month);
        line += '-';
        AppendTwoDigits(line, day);
        line += '-';
        AppendNumber(line, static_cast<std::uint64_t>(year));
      }
    }
    line += ',';
    AppendTwoDigits(line, hour);
    line += ':';
    AppendTwoDigits(line, minute);
    line += ',';
    line += file;
    line += ',';
    line += protocol;
    line += ',';
    AppendNumber(line, size);
    if (!(odd && oddKind == OddLine::kNoLastField)) {
      line += ',';
      line += speed;
    }

    RecordForLine(line, record);
    database.Write(std::string_view(record, kRecordSize));
    line += "\r\n";
    log.Write(line);
    archive.Write(line);
  }
  log.Close();
  archive.Close();
  database.Close();
}

[[noreturn]] void Usage() {
  std::fputs(
      "usage: vintrel_generate DIR COUNT [SEED] [--today MM-DD-YYYY] [--today-percent P]"
      " [--odd-every N] [--shared-prefixes]\n",
      stderr);
  std::exit(2);
}

std::uint64_t ParseCount(const char* text) {
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') Usage();
  return value;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--today" && i + 1 < argc) {
      options.today = argv[++i];
      if (options.today.size() != 10 || options.today[2] != '-' || options.today[5] != '-') {
        Usage();
      }
    } else if (argument == "--today-percent" && i + 1 < argc) {
      options.todayPercent = static_cast<int>(ParseCount(argv[++i]));
      if (options.todayPercent > 100) Usage();
    } else if (argument == "--odd-every" && i + 1 < argc) {
      options.oddEvery = ParseCount(argv[++i]);
    } else if (argument == "--shared-prefixes") {
      options.sharedPrefixes = true;
    } else if (argument.starts_with("--")) {
      Usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) Usage();
  options.directory = positional[0];
  options.count = ParseCount(positional[1]);
  if (positional.size() == 3) options.seed = ParseCount(positional[2]);
  return options;
}

}  // namespace

}  // namespace vintrel

int main(int argc, char** argv) {
  vintrel::Generate(vintrel::ParseOptions(argc, argv));
  return 0;
}
