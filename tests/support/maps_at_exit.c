/* Preloaded into a program under test (LD_PRELOAD): as the process exits, its memory maps
 * (/proc/self/maps) are copied to the file that TAVIK_MAPS_FILE names, so that a test sees
 * what a program that ends at once (--help, --version, a still) had mapped. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { kCopyBytes = 4096 };

__attribute__((destructor)) static void CopyMaps(void) {
    const char* path = getenv("TAVIK_MAPS_FILE");
    if (path == NULL || *path == '\0') return;
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const int copy = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char bytes[kCopyBytes];
    ssize_t count = 0;
    while (maps >= 0 && copy >= 0 && (count = read(maps, bytes, sizeof bytes)) > 0)
        if (write(copy, bytes, (size_t)count) != count) break;
    if (maps >= 0) close(maps);
    if (copy >= 0) close(copy);
}
