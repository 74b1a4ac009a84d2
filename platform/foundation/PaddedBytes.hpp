#pragma once

// A byte buffer of fixed capacity followed by a few readable bytes that belong to no content,
// so that a parser that reads in wide blocks can read past the last byte without a copy.
//
// Large buffers are placed on 2 MiB boundaries and the kernel is asked to back them with huge
// pages: a 2 MB document then costs one page fault instead of about five hundred. Small ones
// come from the heap. Either way the memory is committed only where it is written.

#include <cstddef>
#include <memory>
#include <string_view>

namespace oru::platform {

// Memory of `length` bytes, zero-filled, starting on a 2 MiB boundary and advised for huge
// pages, for the large work buffers of a parse. Throws std::bad_alloc when none can be had.
class HugePageMemory {
public:
    explicit HugePageMemory(std::size_t length = 0);
    HugePageMemory(const HugePageMemory&) = delete;
    HugePageMemory& operator=(const HugePageMemory&) = delete;
    HugePageMemory(HugePageMemory&& other) noexcept;
    HugePageMemory& operator=(HugePageMemory&& other) noexcept;
    ~HugePageMemory();

    [[nodiscard]] void* data() const { return data_; }
    [[nodiscard]] std::size_t length() const { return length_; }

private:
    void* data_ = nullptr;
    std::size_t length_ = 0;
};

class PaddedBytes {
public:
    // Readable bytes after the content, whatever its size: enough for a reader that loads
    // 64 bytes at a time.
    static constexpr std::size_t padding = 64;
    // From this size on, memory is taken in huge pages (see HugePageMemory).
    static constexpr std::size_t hugePageThreshold = 1U << 20U;

    // Empty, with room for `capacity` bytes of content.
    explicit PaddedBytes(std::size_t capacity = 0);
    // A copy has the same capacity and content.
    PaddedBytes(const PaddedBytes& other);
    PaddedBytes& operator=(const PaddedBytes& other);
    PaddedBytes(PaddedBytes&& other) noexcept;
    PaddedBytes& operator=(PaddedBytes&& other) noexcept;
    ~PaddedBytes() = default;

    [[nodiscard]] char* data() { return data_; }
    [[nodiscard]] const char* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }  // NOLINT: a view of the content

    // Sets the size, up to the capacity; bytes not written before are unspecified.
    void resize(std::size_t size);

    friend bool operator==(const PaddedBytes& bytes, std::string_view text) {
        return bytes.view() == text;
    }

private:
    HugePageMemory huge_;           // a large buffer's memory
    std::unique_ptr<char[]> heap_;  // or a small one's
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace oru::platform
