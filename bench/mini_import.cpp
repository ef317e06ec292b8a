// The least work an import can do: read DIR/DOWNLOAD.TXT, cut each line's eight fields, append
// the 62-byte record to TALVEX.DAT (current directory) and the line to DIR/DOWNLOAD.OLD, sync both,
// remove the log and sync the directory. No screen, no journal, no free-record scan. It stands
// alone (no link to vintrel_core) as the yardstick of the real import; on the generator's data it
// writes the same bytes.
//
//   vintrel_mini_import DIR

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kChunk = 1 << 20;

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) Fail("write");
    done += static_cast<std::size_t>(n);
  }
}

void Text(char* at, std::size_t width, std::string_view value) {
  std::size_t n = value.size() < width ? value.size() : width;
  std::memcpy(at, value.data(), n);
  std::memset(at + n, ' ', width - n);
}

float Number(std::string_view field) {
  float value = 0;
  bool plain = !field.empty() && field.size() < 16;
  for (char c : field) plain = plain && c >= '0' && c <= '9';
  if (plain) {
    long long v = 0;
    for (char c : field) v = v * 10 + (c - '0');
    return static_cast<float>(v);
  }
  std::string copy(field);
  value = std::strtof(copy.c_str(), nullptr);
  return value == 0.0f ? 0.0f : value;
}

void Record(std::string_view line, std::string& out) {
  std::string_view f[8];
  std::size_t at = 0;
  for (std::string_view& field : f) {
    while (at < line.size() && line[at] == ',') ++at;
    std::size_t start = at;
    while (at < line.size() && line[at] != ',') ++at;
    field = line.substr(start, at - start);
  }
  char r[62];
  std::string_view marker = f[0].substr(0, 3);
  r[0] = marker == "(D)" ? 'D' : marker == "(U)" ? 'U' : ' ';
  Text(r + 1, 25, f[1]);
  char date[8];
  std::size_t n = 0;
  auto add = [&](char* to, std::string_view piece) {
    std::memcpy(to + n, piece.data(), piece.size());
    n += piece.size();
  };
  add(date, f[2].substr(0, 2));
  if (f[2].size() > 3) add(date, f[2].substr(3, 2));
  add(date, f[2].size() < 4 ? f[2] : f[2].substr(f[2].size() - 4));
  Text(r + 26, 8, std::string_view(date, n));
  char time[4];
  n = 0;
  add(time, f[3].substr(0, 2));
  add(time, f[3].size() < 2 ? f[3] : f[3].substr(f[3].size() - 2));
  Text(r + 34, 4, std::string_view(time, n));
  Text(r + 38, 12, f[4]);
  r[50] = f[5].empty() ? ' ' : f[5][0];
  float a = Number(f[6]), b = Number(f[7]);
  std::memcpy(r + 51, &a, 4);
  std::memcpy(r + 55, &b, 4);
  std::memcpy(r + 59, "ZAQ", 3);
  out.append(r, 62);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string logName = dir + "/DOWNLOAD.TXT";
  int log = open(logName.c_str(), O_RDONLY);
  int archive = open((dir + "/DOWNLOAD.OLD").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  int database = open("TALVEX.DAT", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log < 0 || archive < 0 || database < 0) Fail("open");
  std::string pending, lines, records;
  std::string chunk(kChunk, '\0');
  for (;;) {
    ssize_t got = read(log, chunk.data(), kChunk);
    if (got < 0) Fail("read");
    if (got == 0) break;
    pending.append(chunk.data(), static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (;;) {
      std::size_t cr = pending.find('\r', start);
      if (cr == std::string::npos || cr + 1 >= pending.size()) break;
      std::string_view line(pending.data() + start, cr - start);
      Record(line, records);
      lines.append(line);
      lines.append("\r\n");
      start = cr + 1 + (pending[cr + 1] == '\n');
    }
    pending.erase(0, start);
    WriteAll(archive, lines);
    WriteAll(database, records);
    lines.clear();
    records.clear();
  }
  // The last line: up to a CR, or to the end of the file.
  if (!pending.empty()) {
    std::size_t cr = pending.find('\r');
    std::string_view line(pending.data(), cr == std::string::npos ? pending.size() : cr);
    Record(line, records);
    lines.append(line);
    lines.append("\r\n");
    WriteAll(archive, lines);
    WriteAll(database, records);
  }
  if (fsync(archive) != 0 || fsync(database) != 0) Fail("fsync");
  if (unlink(logName.c_str()) != 0) Fail("unlink");
  int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0 || fsync(directory) != 0) Fail("fsync directory");
  close(directory);
  close(log);
  close(archive);
  close(database);
  return 0;
}
