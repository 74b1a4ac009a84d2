/*
 * Backs a fixed-capacity byte buffer with either an anonymous mapping aligned to huge pages or a
 * plain heap array, chosen by size when the buffer is built. The data pointer aliases whichever
 * owner is in use, so a move hands over owner and pointer together and leaves the source with no
 * memory and zero capacity. A copy goes through the sizing constructor, so it allocates afresh and
 * picks its backing by the same rule.
 */
#include "platform/foundation/PaddedBytes.hpp"

#include <sys/mman.h>

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace oru::platform {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20U;

// Goes up to the next multiple and keeps an exact one: with a unit of 2 MiB, 3 MiB gives 4 MiB and
// 4 MiB stays 4 MiB.
std::size_t roundedUp(std::size_t length, std::size_t unit) {
    return (length + unit - 1) / unit * unit;
}

}  // namespace

HugePageMemory::HugePageMemory(std::size_t length) {
    if (length == 0) return;
    // Whole huge pages, so that the last one can be huge too. Only what is touched is ever
    // committed, so the rounding costs address space alone.
    const std::size_t wanted = roundedUp(length, hugePage);
    // Mapped with a huge page to spare and trimmed to the boundary inside.
    const std::size_t mapped = wanted + hugePage;
    void* area =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = roundedUp(start, hugePage);
    // mmap promises only ordinary page alignment, so both ends may need trimming. For 2 MiB
    // wanted, an area from 5 to 9 MiB is cut to 6 to 8 MiB.
    if (aligned > start) ::munmap(area, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + wanted)
        ::munmap(reinterpret_cast<void*>(aligned + wanted), end - aligned - wanted);
    data_ = reinterpret_cast<void*>(aligned);
    length_ = wanted;
    // Only advice: without huge pages the memory works the same, in small pages.
    ::madvise(data_, length_, MADV_HUGEPAGE);
}

HugePageMemory::HugePageMemory(HugePageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}

HugePageMemory& HugePageMemory::operator=(HugePageMemory&& other) noexcept {
    if (this != &other) {
        // The old mapping has to go before the exchanges overwrite the only record of it; the
        // self-check keeps an object from unmapping what it is about to take.
        if (data_ != nullptr) ::munmap(data_, length_);
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

HugePageMemory::~HugePageMemory() {
    if (data_ != nullptr) ::munmap(data_, length_);
}

PaddedBytes::PaddedBytes(std::size_t capacity) : capacity_(capacity) {
    const std::size_t length = capacity + padding;
    // The padding counts towards the threshold, so a capacity of 1048512 bytes is already mapped.
    if (length >= hugePageThreshold) {
        huge_ = HugePageMemory(length);
        data_ = static_cast<char*>(huge_.data());
    } else {
        heap_ = std::make_unique_for_overwrite<char[]>(length);
        data_ = heap_.get();
    }
}

PaddedBytes::PaddedBytes(const PaddedBytes& other) : PaddedBytes(other.capacity_) {
    // Only the content is copied, not the padding. A moved-from source has a null pointer and size
    // zero, which the test keeps away from memcpy.
    if (other.size_ > 0) std::memcpy(data_, other.data_, other.size_);
    size_ = other.size_;
}

PaddedBytes& PaddedBytes::operator=(const PaddedBytes& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this buffer as it
    // was.
    if (this != &other) *this = PaddedBytes(other);
    return *this;
}

PaddedBytes::PaddedBytes(PaddedBytes&& other) noexcept
    : huge_(std::move(other.huge_)),
      heap_(std::move(other.heap_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PaddedBytes& PaddedBytes::operator=(PaddedBytes&& other) noexcept {
    if (this != &other) {
        huge_ = std::move(other.huge_);
        heap_ = std::move(other.heap_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void PaddedBytes::resize(std::size_t size) {
    // Nothing grows here, and the assert vanishes under NDEBUG, so callers must keep within the
    // capacity themselves.
    assert(size <= capacity_);
    size_ = size;
}

}  // namespace oru::platform
