/* The floor under the codec's speed: the reads and writes that glificatore
 * makes for one job, and nothing computed. The source is read with
 * positioned 16 KB reads; the target, created or emptied first, gets the
 * number of bytes glificatore writes for that source in positioned 16 KB
 * writes, the last one shorter, each handed over once the source read so far
 * owes it, as the codec's buffer fills. What is written is whatever the
 * buffer holds.
 *
 * With "touch", every source byte read is also read by the program, and
 * every byte it writes is first stored by it: the least that any codec does
 * on top of the floor, computing nothing.
 *
 *   codec_floor SOURCE TARGET BYTES [touch]
 */
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBuffer = 16384 };

/* Every byte of the block folded into one word, eight at a time. */
static uint64_t fold(const char* bytes, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    sum ^= word;
  }
  return sum;
}

int main(int argc, char** argv) {
  static char buffer[kBuffer], out[kBuffer];
  const int touch = argc == 5 && strcmp(argv[4], "touch") == 0;
  if (argc != 4 && !touch) {
    fputs("usage: codec_floor SOURCE TARGET BYTES [touch]\n", stderr);
    return 2;
  }
  const off_t bytes = (off_t)strtoll(argv[3], NULL, 10);
  const int source = open(argv[1], O_RDONLY);
  const int target = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  struct stat st;
  if (source < 0 || target < 0 || fstat(source, &st) != 0) {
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
    const uint64_t sum = touch ? fold(buffer, (size_t)got) : 0;
    /* The target bytes owed so far, in proportion to the source read, handed
     * over 16 KB at a time, and the rest once the source is done. */
    const off_t owed = st.st_size > 0 ? (off_t)((double)bytes * read_bytes / st.st_size) : 0;
    while (owed - written >= kBuffer || (got == 0 && bytes > written)) {
      const off_t left = (got == 0 ? bytes : owed) - written;
      const size_t n = left >= kBuffer ? kBuffer : (size_t)left;
      if (touch) memset(out, (int)(sum & 0xFF), n);
      if (pwrite(target, touch ? out : buffer, n, written) != (ssize_t)n) {
        perror("codec_floor: write");
        return 1;
      }
      written += n;
    }
    if (got == 0) break;
  }
  return close(source) != 0 || close(target) != 0;
}
