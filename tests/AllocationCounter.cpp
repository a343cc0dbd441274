/*
 * Counts the heap allocations one thread makes while a CountingScope is alive on it. Replacements
 * for operator new, and on glibc without sanitizers for the C allocation functions too, raise a
 * per-thread count and pass the request on to the real allocator. The scope's constructor zeroes
 * and starts the count, its destructor stops it, and the result must be read on the same thread.
 * Frees are not counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so allocations of the framework's own threads are not counted.
thread_local bool counting = false;
// Both variables are constant-initialised, so reading them inside malloc runs no initialiser that
// could itself allocate.
thread_local std::size_t count = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++count;
    // malloc (0) may return null, which would pass for exhausted memory here, while new owes a
    // pointer even for size 0.
    if (size == 0)
        size = 1;
    // Where malloc is replaced below, this call counts again, so one new adds 2.
    if (void* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++count;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 128, and 0 bytes
    // become 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// The framework's buffers allocate with malloc rather than new, so the C
// allocator is counted too (glibc lets the executable interpose it). The
// sanitizers bring their own allocator, so their builds count new only.
extern "C"
{
    // glibc's own entry points: calling malloc from its replacement would recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        if (counting)
            ++count;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size) noexcept
    {
        if (counting)
            ++count;
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        if (counting)
            ++count;
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        if (counting)
            ++count;
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        if (counting)
            ++count;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
    {
        if (counting)
            ++count;
        void* p = __libc_memalign (alignment, size);
        // Failure is reported by the return value alone, and out stays untouched.
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Plain free suits all the forms below, since it releases memory from malloc and aligned_alloc
// alike.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace allocation
{
CountingScope::CountingScope()
{
    // Scopes on one thread must not overlap: an inner one would zero the outer's count and stop it
    // early.
    count = 0;
    counting = true;
}

CountingScope::~CountingScope() { counting = false; }

std::size_t CountingScope::allocations() const { return count; }
} // namespace allocation
