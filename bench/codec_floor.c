/* The floor under the codec's speed: the reads and writes that glificatore
 * makes for one job, and nothing computed. The source is read with
 * positioned 16 KB reads; the target, created or emptied first, gets twice
 * as many bytes (encode) or half as many (decode) in positioned 16 KB writes,
 * the last one shorter. What is written is whatever the buffer holds.
 *
 *   codec_floor encode|decode SOURCE TARGET
 */
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kBuffer = 16384 };

int main(int argc, char** argv) {
  static char buffer[kBuffer];
  if (argc != 4 || (strcmp(argv[1], "encode") != 0 && strcmp(argv[1], "decode") != 0)) {
    fputs("usage: codec_floor encode|decode SOURCE TARGET\n", stderr);
    return 2;
  }
  const int encode = strcmp(argv[1], "encode") == 0;
  const int source = open(argv[2], O_RDONLY);
  const int target = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (source < 0 || target < 0) {
    perror("codec_floor");
    return 2;
  }
  off_t read_bytes = 0, written = 0;
  for (;;) {
    const ssize_t got = pread(source, buffer, kBuffer, read_bytes);
    if (got < 0) {
      perror("codec_floor: read");
      return 1;
    }
    read_bytes += got;
    /* The target bytes owed so far, handed over 16 KB at a time, and the
     * rest once the source is done. */
    const off_t owed = encode ? 2 * read_bytes : read_bytes / 2;
    while (owed - written >= kBuffer || (got == 0 && owed > written)) {
      const size_t n = owed - written >= kBuffer ? kBuffer : (size_t)(owed - written);
      if (pwrite(target, buffer, n, written) != (ssize_t)n) {
        perror("codec_floor: write");
        return 1;
      }
      written += n;
    }
    if (got == 0) break;
  }
  return close(source) != 0 || close(target) != 0;
}
