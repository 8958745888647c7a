// The zero-page image: one anonymous mapping, unmapped at the end.
#include "platform/emu/zero_pages.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace emu {

// A size of 0 stays without a mapping, with data_ null, because mmap refuses a length of 0.
ZeroPageBytes::ZeroPageBytes(size_t size) : size_(size) {
    if (size == 0) return;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(p);
}

// Reads and writes the full size, so the copy gives up the saving on untouched pages; a move keeps
// it.
ZeroPageBytes::ZeroPageBytes(const ZeroPageBytes& other) : ZeroPageBytes(other.size_) {
    if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

ZeroPageBytes& ZeroPageBytes::operator=(const ZeroPageBytes& other) {
    // The copy is made first: if its mapping fails, this image is unchanged.
    if (this != &other) *this = ZeroPageBytes(other);
    return *this;
}

// Leaves other null, so that its destructor does not unmap the pages now owned here.
ZeroPageBytes::ZeroPageBytes(ZeroPageBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroPageBytes& ZeroPageBytes::operator=(ZeroPageBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ZeroPageBytes::~ZeroPageBytes() { release(); }

void ZeroPageBytes::release() noexcept {
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

bool operator==(const ZeroPageBytes& a, const ZeroPageBytes& b) {
    // Two empty images are equal without memcmp being given their null pointers.
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

}  // namespace emu
