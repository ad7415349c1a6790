// getrandom, which this toolchain's C library declares but does not define, over its
// getentropy (the browser's strong random source), which gives at most 256 bytes a call.
#include <unistd.h>

#include <cstddef>

#include <sys/random.h>  // after the size type, which it uses but does not bring

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned) {
  const size_t count = length < 256 ? length : 256;
  return getentropy(buffer, count) == 0 ? ssize_t(count) : -1;
}
