// tests/support/allocation_counter.h — counts the program's own heap allocations, so a test or a
// benchmark can tell that some work makes none.
//
// Include it from exactly one source file of a program (a second inclusion fails to link): it
// replaces the global operator new, which a program does once. It is a header rather than a
// member of the support library because a library member that defines operator new is linked
// into every program, all of which need operator new.
//
// Not under AddressSanitizer, which owns operator new itself (and the GL driver's own news and
// deletes would then meet different allocators): there nothing is replaced and nothing counted.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RADIRAV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RADIRAV_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef RADIRAV_COUNT_ALLOCATIONS
#define RADIRAV_COUNT_ALLOCATIONS 1
#endif

const bool counting_allocations = RADIRAV_COUNT_ALLOCATIONS;

// Allocations through operator new since the program started; always 0 when not counting.
long allocation_count();

#if RADIRAV_COUNT_ALLOCATIONS

static std::atomic<long> allocations_made{ 0 };

long allocation_count()
{
    return allocations_made.load(std::memory_order_relaxed);
}

void* operator new(size_t size)
{
    allocations_made.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced new allocates with malloc, so free is the matching release; GCC cannot see that
// through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#else

long allocation_count()
{
    return 0;
}

#endif
