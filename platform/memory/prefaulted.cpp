/*
 * Takes zeroed memory from an anonymous mapping populated up front, falling back to calloc.
 */
#include "platform/memory/prefaulted.h"

#include <sys/mman.h>

#include <cstdlib>

namespace dampplot {

PrefaultedMemory::PrefaultedMemory(std::size_t bytes) : size_(bytes) {
#ifdef MAP_POPULATE
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped != MAP_FAILED) {
    data_ = mapped;
    mapped_ = true;
    return;
  }
#endif
  data_ = std::calloc(1, bytes);
}

PrefaultedMemory::~PrefaultedMemory() {
  // The release must match the source; after a failed calloc data_ is null, which free accepts.
  if (mapped_) {
    munmap(data_, size_);
  } else {
    std::free(data_);
  }
}

}  // namespace dampplot
