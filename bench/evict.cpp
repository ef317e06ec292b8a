// Takes files out of the page cache, so that the next read of them comes from the disk, as a
// database the board wrote hours ago does: each file's dirty pages are written first (fdatasync),
// then the kernel is told the pages are not needed (posix_fadvise DONTNEED), which drops the
// clean ones. Needs no privilege, unlike dropping every cache.
//
//   vintrel_evict FILE...
//
// It stands alone (no link to vintrel_core), as the other yardsticks do.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      std::perror(argv[i]);
      status = 1;
    }
    if (fd >= 0) close(fd);
  }
  return status;
}
