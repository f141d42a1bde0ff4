// Buffers that start on a page of memory: the kernel copies file pages to and from them
// fastest.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

inline constexpr std::size_t kMemoryPage = 1 << 12;

struct PageBufferFree {
    void operator()(char* bytes) const {
        ::operator delete[](bytes, std::align_val_t(kMemoryPage));
    }
};
using PageBuffer = std::unique_ptr<char[], PageBufferFree>;

inline PageBuffer page_buffer(std::size_t size) {
    return PageBuffer(static_cast<char*>(::operator new[](size, std::align_val_t(kMemoryPage))));
}
