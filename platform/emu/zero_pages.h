// A byte image of a fixed size in memory that the kernel maps as zero pages
// on first use (an anonymous private mapping): an image that a program
// touches in a few places costs only the pages it touches, and is not
// cleared up front.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu {

class ZeroPageBytes {
  public:
    // size bytes, all zero.
    explicit ZeroPageBytes(size_t size);
    ZeroPageBytes(const ZeroPageBytes& other);
    ZeroPageBytes& operator=(const ZeroPageBytes& other);
    // The moved-from image is empty.
    ZeroPageBytes(ZeroPageBytes&& other) noexcept;
    ZeroPageBytes& operator=(ZeroPageBytes&& other) noexcept;
    ~ZeroPageBytes();

    [[nodiscard]] uint8_t* data() { return data_; }
    [[nodiscard]] const uint8_t* data() const { return data_; }
    [[nodiscard]] size_t size() const { return size_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }
    [[nodiscard]] uint8_t* begin() { return data_; }
    [[nodiscard]] uint8_t* end() { return data_ + size_; }
    [[nodiscard]] const uint8_t* begin() const { return data_; }
    [[nodiscard]] const uint8_t* end() const { return data_ + size_; }

    friend bool operator==(const ZeroPageBytes& a, const ZeroPageBytes& b);

  private:
    void release() noexcept;

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace emu
