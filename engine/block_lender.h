#pragma once

#include <cstddef>
#include <string_view>

#include "platform/file_system.h"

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
  // Takes `view`, bytes of `source` that the stream reads where they lie, as lent like a block
  // from Lend(): bytes written from it go to the file from there. Waits while every block is lent
  // or still being written from. Once it is returned and written from, `source` may Release it.
  virtual void LendView(std::string_view view, MappedFile& source) = 0;
  // Takes back a block from Lend() or a view from LendView() (by its first byte): the stream no
  // longer reads it nor writes from it. It is lent again, or released, once what was written from
  // it has reached the file.
  virtual void Return(const char* block) = 0;
};

}  // namespace zandrel
