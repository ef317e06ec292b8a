// The least work an import can do, as a plain C program would do it: map DIR/DOWNLOAD.TXT, cut
// each line's eight fields in one pass, append the 62-byte record to TALVEX.DAT (current
// directory) and the line to DIR/DOWNLOAD.OLD in 1 MiB writes, sync both, remove the log and
// sync the directory. No screen, no journal, no free-record scan.
//
// With --once it is the least an import that takes every line exactly once must do, whatever
// moment a crash or a power cut comes at: the log is claimed by a rename (a second import cannot
// take it too), a journal of the two files' lengths is synced before the first data write, both
// files are written and synced, a commit record is appended to the journal and synced, then the
// claimed log and the journal are removed and their directories synced.
//
// It stands alone (no link to vintrel_core) as the yardstick of the real import; on the
// generator's data it writes the same bytes.
//
//   vintrel_mini_import DIR [--once]

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kPiece = 1 << 20;

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) Fail("write");
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void SyncPath(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) Fail("fsync directory");
  close(fd);
}

// An output buffer written out in pieces of 1 MiB.
struct Out {
  int fd;
  char* bytes;
  std::size_t size;
};

void Flush(Out& out) {
  WriteAll(out.fd, out.bytes, out.size);
  out.size = 0;
}

char* Room(Out& out, std::size_t size) {
  if (out.size + size > kPiece) Flush(out);
  return out.bytes + out.size;
}

void Text(char* at, std::size_t width, const char* value, std::size_t size) {
  std::size_t n = size < width ? size : width;
  std::memcpy(at, value, n);
  std::memset(at + n, ' ', width - n);
}

float Number(const char* field, std::size_t size) {
  bool plain = size > 0 && size < 16;
  long long v = 0;
  for (std::size_t i = 0; i < size && plain; ++i) {
    plain = field[i] >= '0' && field[i] <= '9';
    v = v * 10 + (field[i] - '0');
  }
  if (plain) return static_cast<float>(v);
  char copy[64];
  std::size_t n = size < sizeof copy - 1 ? size : sizeof copy - 1;
  std::memcpy(copy, field, n);
  copy[n] = '\0';
  float value = std::strtof(copy, nullptr);
  return value == 0.0f ? 0.0f : value;
}

// The record of one line (without its CR LF), cut in one pass.
void Record(const char* line, std::size_t size, char* r) {
  const char* f[8];
  std::size_t n[8];
  std::size_t at = 0;
  for (int i = 0; i < 8; ++i) {
    while (at < size && line[at] == ',') ++at;
    std::size_t start = at;
    while (at < size && line[at] != ',') ++at;
    f[i] = line + start;
    n[i] = at - start;
  }
  r[0] = n[0] >= 3 && f[0][0] == '(' && f[0][2] == ')' && (f[0][1] == 'D' || f[0][1] == 'U')
             ? f[0][1]
             : ' ';
  Text(r + 1, 25, f[1], n[1]);
  char date[8];
  std::size_t d = 0;
  auto add = [&](char* to, std::size_t& k, const char* piece, std::size_t count) {
    std::memcpy(to + k, piece, count);
    k += count;
  };
  add(date, d, f[2], n[2] < 2 ? n[2] : 2);
  if (n[2] > 3) add(date, d, f[2] + 3, n[2] - 3 < 2 ? n[2] - 3 : 2);
  if (n[2] < 4) {
    add(date, d, f[2], n[2]);
  } else {
    add(date, d, f[2] + n[2] - 4, 4);
  }
  Text(r + 26, 8, date, d);
  char time[4];
  std::size_t t = 0;
  add(time, t, f[3], n[3] < 2 ? n[3] : 2);
  if (n[3] < 2) {
    add(time, t, f[3], n[3]);
  } else {
    add(time, t, f[3] + n[3] - 2, 2);
  }
  Text(r + 34, 4, time, t);
  Text(r + 38, 12, f[4], n[4]);
  r[50] = n[5] == 0 ? ' ' : f[5][0];
  float a = Number(f[6], n[6]), b = Number(f[7], n[7]);
  std::memcpy(r + 51, &a, 4);
  std::memcpy(r + 55, &b, 4);
  std::memcpy(r + 59, "ZAQ", 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--once") != 0)) {
    std::fprintf(stderr, "usage: %s DIR [--once]\n", argv[0]);
    return 2;
  }
  const bool once = argc == 3;
  const std::string dir = argv[1];
  std::string logName = dir + "/DOWNLOAD.TXT";
  const std::string claimName = dir + "/DOWNLOAD.TXT.claim";
  const std::string journalName = "IMPORT.JNL";
  if (once) {
    if (rename(logName.c_str(), claimName.c_str()) != 0) Fail("rename");
    SyncPath(dir);
    logName = claimName;
  }
  int log = open(logName.c_str(), O_RDONLY);
  int archive = open((dir + "/DOWNLOAD.OLD").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  int database = open("TALVEX.DAT", O_WRONLY | O_CREAT | O_APPEND, 0644);
  struct stat st {};
  if (log < 0 || archive < 0 || database < 0 || fstat(log, &st) != 0) Fail("open");
  int journal = -1;
  if (once) {
    struct stat a {
    }, d{};
    if (fstat(archive, &a) != 0 || fstat(database, &d) != 0) Fail("fstat");
    char marks[64];
    int n = std::snprintf(marks, sizeof marks, "%lld %lld\n", static_cast<long long>(a.st_size),
                          static_cast<long long>(d.st_size));
    journal = open(journalName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (journal < 0) Fail("journal");
    WriteAll(journal, marks, static_cast<std::size_t>(n));
    if (fsync(journal) != 0) Fail("fsync journal");
    SyncPath(".");
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  const char* text = nullptr;
  if (size > 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, log, 0);
    if (map == MAP_FAILED) Fail("mmap");
    text = static_cast<const char*>(map);
  }
  Out lines{archive, static_cast<char*>(std::malloc(kPiece)), 0};
  Out records{database, static_cast<char*>(std::malloc(kPiece)), 0};
  if (lines.bytes == nullptr || records.bytes == nullptr) Fail("malloc");
  std::size_t at = 0;
  while (at < size) {
    const char* cr = static_cast<const char*>(std::memchr(text + at, '\r', size - at));
    const std::size_t length = (cr == nullptr ? size : static_cast<std::size_t>(cr - text)) - at;
    char* line = Room(lines, length + 2);
    std::memcpy(line, text + at, length);
    std::memcpy(line + length, "\r\n", 2);
    lines.size += length + 2;
    Record(text + at, length, Room(records, 62));
    records.size += 62;
    at += length + 1;
    if (at < size && text[at] == '\n') ++at;
  }
  Flush(lines);
  Flush(records);
  if (fsync(archive) != 0 || fsync(database) != 0) Fail("fsync");
  if (once) {
    static const char kCommit[] = "commit\n";
    WriteAll(journal, kCommit, sizeof kCommit - 1);
    if (fsync(journal) != 0) Fail("fsync journal");
  }
  if (unlink(logName.c_str()) != 0) Fail("unlink");
  SyncPath(dir);
  if (once) {
    close(journal);
    if (unlink(journalName.c_str()) != 0) Fail("unlink journal");
    SyncPath(".");
  }
  close(log);
  close(archive);
  close(database);
  return 0;
}
