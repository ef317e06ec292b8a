// The cheapest honest answer to each report's question: map TALVEX.DAT, compare the fixed-offset
// fields of every record a whole machine word at a time (no library call per record) and print
// the count. With --list FILE it also writes each
// hit's line as the reports lay it out, in 1 MiB writes, so that a listing can be compared with a
// scan that writes the same bytes. It stands alone (no link to vintrel_core): it is the yardstick,
// not the program.
//
//   vintrel_bare_scan TALVEX.DAT U|D|T|M|FT|FM|A [VALUE] [--today MM-DD-YYYY] [--list FILE]
//                     [--pread]
//
// --pread reads the file as the program does instead of mapping it: blocks of 4,228 records
// (about 256 KiB) with pread into one aligned buffer, the kernel told the file is read from the
// front (posix_fadvise SEQUENTIAL). The two differ by the copy out of the page cache.
//
// VALUE: the user name (U, D), the month "03" (M), the file name (FT, A), or month and file name
// together (FM, "03NAME.ZIP"), upper case as the reports compare them.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kRecord = 62;
constexpr std::size_t kUser = 1, kDate = 26, kFile = 38;

// A field value padded with blanks to its width, as the import stores it.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A field of N bytes as whole words: loaded with fixed-size copies, which the compiler turns into
// plain loads, and compared by exclusive or, so that a record costs a few instructions whatever
// the field's width. Any width up to 32 bytes; the last word overlaps the one before it.
template <std::size_t N>
struct Field {
  static_assert(N >= 2 && N <= 32);
  static constexpr std::size_t kWords = N >= 8 ? (N + 7) / 8 : 1;
  std::uint64_t words[kWords] = {};

  static std::uint64_t Word(const char* at, std::size_t i) {
    if constexpr (N < 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, at, N);
      return w;
    } else {
      std::uint64_t w;
      std::memcpy(&w, at + (i + 1 < kWords ? i * 8 : N - 8), 8);
      return w;
    }
  }
  explicit Field(const std::string& value) {
    for (std::size_t i = 0; i < kWords; ++i) words[i] = Word(value.data(), i);
  }
  bool Matches(const char* at) const {
    std::uint64_t diff = 0;
    for (std::size_t i = 0; i < kWords; ++i) diff |= Word(at, i) ^ words[i];
    return diff == 0;
  }
};

const char* Label(char kind) {
  return kind == 'U' ? "Upload" : kind == 'D' ? "Download" : "Unknown";
}

// user(25) file(12) at column 29, date at 43, the direction at 57 for the activity lines.
void WriteLine(std::FILE* out, const char* r, bool direction) {
  char line[80];
  std::size_t n = 0;
  auto put = [&](const char* bytes, std::size_t count) {
    std::memcpy(line + n, bytes, count);
    n += count;
  };
  put(r + kUser, 25);
  put("   ", 3);
  put(r + kFile, 12);
  put("  ", 2);
  put(r + kDate, 2);
  put("-", 1);
  put(r + kDate + 2, 2);
  put("-", 1);
  put(r + kDate + 4, 4);
  if (direction) {
    put("    ", 4);
    const char* label = Label(r[0]);
    put(label, std::strlen(label));
  }
  put("\r\n", 2);
  std::fwrite(line, 1, n, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TALVEX.DAT U|D|T|M|FT|FM|A [VALUE] [--today D] [--list F]\n",
                 argv[0]);
    return 2;
  }
  std::string question = argv[2], value, today = "12-22-2026", list;
  bool byReads = false;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--today" && i + 1 < argc) {
      today = argv[++i];
    } else if (arg == "--list" && i + 1 < argc) {
      list = argv[++i];
    } else if (arg == "--pread") {
      byReads = true;
    } else {
      value = arg;
    }
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t records = static_cast<std::size_t>(st.st_size) / kRecord;
  const char* data = nullptr;
  if (records > 0 && !byReads) {
    void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                     MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED) {
      std::perror("mmap");
      return 1;
    }
    data = static_cast<const char*>(map);
  }
  const std::string date = today.substr(0, 2) + today.substr(3, 2) + today.substr(6, 4);
  const std::string user = Padded(value, 25);
  const std::string month = question == "FM" ? value.substr(0, 2) : value;
  const std::string file = Padded(question == "FM" ? value.substr(2) : value, 12);
  std::FILE* out = list.empty() ? nullptr : std::fopen(list.c_str(), "wb");
  // Written in pieces of the size the program writes its report file in.
  static char outBuffer[1 << 20];
  if (out != nullptr) std::setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
  const bool direction = question != "U" && question != "D";
  const char kind = question == "U" ? 'U' : 'D';
  long hits = 0;
  // One loop per question, so the test is inlined into it.
  auto scanRecords = [&](const char* from, std::size_t count, auto& isHit) {
    for (std::size_t i = 0; i < count; ++i) {
      const char* r = from + i * kRecord;
      if (isHit(r)) {
        ++hits;
        if (out != nullptr) WriteLine(out, r, direction);
      }
    }
  };
  auto scan = [&](auto isHit) {
    if (!byReads) {
      scanRecords(data, records, isHit);
      return;
    }
    constexpr std::size_t kBlock = 4228 * kRecord;
    static char* block = static_cast<char*>(std::aligned_alloc(4096, 65 * 4096));
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (off_t at = 0;;) {
      const ssize_t got = pread(fd, block, kBlock, at);
      if (got <= 0) break;
      const std::size_t whole = static_cast<std::size_t>(got) / kRecord;
      scanRecords(block, whole, isHit);
      at += static_cast<off_t>(whole * kRecord);
      if (static_cast<std::size_t>(got) < kBlock) break;
    }
  };
  const Field<25> userField(user);
  const Field<8> dateField(date);
  const Field<2> monthField(Padded(month, 2));
  const Field<12> fileField(file);
  if (question == "U" || question == "D") {
    scan([&](const char* r) { return r[0] == kind && userField.Matches(r + kUser); });
  } else if (question == "T") {
    scan([&](const char* r) { return dateField.Matches(r + kDate); });
  } else if (question == "M") {
    scan([&](const char* r) { return monthField.Matches(r + kDate); });
  } else if (question == "FT") {
    scan([&](const char* r) {
      return dateField.Matches(r + kDate) && fileField.Matches(r + kFile);
    });
  } else if (question == "FM") {
    scan([&](const char* r) {
      return monthField.Matches(r + kDate) && fileField.Matches(r + kFile);
    });
  } else if (question == "A") {
    scan([&](const char* r) { return fileField.Matches(r + kFile); });
  } else {
    std::fprintf(stderr, "no question %s\n", question.c_str());
    return 2;
  }
  if (out != nullptr) std::fclose(out);
  std::printf("%ld\n", hits);
  return 0;
}
