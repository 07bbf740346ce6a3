#pragma once

#include <cstddef>

namespace zandrel {

// Memory that a content stream reads its blocks into, lent by the output the stream writes to:
// bytes that a stream writes unchanged from a lent block go to the file from the block itself,
// uncopied. The stream changes no byte of a block after writing any from it.
class BlockLender {
 public:
  virtual ~BlockLender() = default;
  // A block of at least `capacity` bytes for the stream to read into; waits while every block is
  // lent or still being written from.
  virtual char* Lend(std::size_t capacity) = 0;
  // Takes back a block from Lend(): the stream no longer reads into it nor writes from it. It is
  // lent again once what was written from it has reached the file.
  virtual void Return(char* block) = 0;
};

}  // namespace zandrel
