#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel {

// How far a copy in the kernel went.
struct KernelCopied {
  std::size_t bytes = 0;  // copied, in order, from the start
  bool refused = false;   // the system copies nothing between such files: no use trying again
};

// Copies `size` bytes of the file open at `in`, from `offset` on (its own position unmoved), to
// `out` at its position, file to file in the kernel (copy_file_range), as far as the kernel goes:
// short of `size` when the source ends early, a call fails, or the system refuses such a copy.
KernelCopied CopyInKernel(int in, std::uint64_t offset, int out, std::size_t size);

}  // namespace zandrel
