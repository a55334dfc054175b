// Zeroed memory for large arrays and record blocks. Large requests are
// mapped directly rather than carved from the heap, which takes a mesh of
// millions of faces a tenth of the page faults. Memory that cannot be
// obtained ends the program through the fatal report (throws std::bad_alloc
// inside FatalReportsThrow).
#pragma once

#include <cstddef>

namespace mora {

void *AllocateBlock(size_t bytes);
// bytes must be the size the block was allocated with.
void FreeBlock(void *block, size_t bytes);

}  // namespace mora
