// Reuse of one emulated PC for many short runs: a reset that gives the state
// of a new machine without allocating and clearing a new 1 MiB image.
#include "platform/emu/machine.h"

#include <utility>

namespace emu {

void Machine::reset(Config config) {
    ZeroPageBytes image = std::move(memory_);
    for (uint32_t page = 0; page < page_count; ++page)
        if (written_[page] != 0)
            std::memset(image.data() + static_cast<size_t>(page) * page_size, 0, page_size);
    // Every other member as a new machine has it, the ones added later too.
    *this = Machine(std::move(config), std::move(image));
}

}  // namespace emu
