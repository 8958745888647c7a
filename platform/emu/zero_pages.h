// Memory that the kernel maps as zero pages on first use (an anonymous
// private mapping): a large image that a program touches in a few places
// costs only the pages it touches, and is not cleared up front.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace emu {

template <class T>
struct ZeroPages {
    using value_type = T;
    ZeroPages() = default;
    template <class U>
    explicit ZeroPages(const ZeroPages<U>& /*other*/) {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { ::munmap(p, n * sizeof(T)); }

    // Value-initialising an element leaves the mapping's zero as it is
    // (T is a byte or the like, whose value-initialised state is all zero
    // bits); other constructions construct.
    template <class U>
    void construct(U* /*p*/) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroPages&, const ZeroPages&) { return true; }
};

// A byte image in zero pages: std::vector(count) of it touches no page.
using ZeroPageBytes = std::vector<unsigned char, ZeroPages<unsigned char>>;

}  // namespace emu
