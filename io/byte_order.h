// io/byte_order.h — numbers in files: every file the program reads or writes (levels, replays,
// progress, archives, sounds) stores them little-endian, whatever the machine's own order. Reading
// takes a pointer to at least the value's size in bytes; the caller checks that the bytes are there.
// Header-only, standard library only.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline uint16_t get_u16(const unsigned char* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

inline uint32_t get_u32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Two's complement, as every writer of these files stores it.
inline int32_t get_i32(const unsigned char* at)
{
    return int32_t(get_u32(at));
}

// The IEEE 754 double whose bit pattern the eight bytes hold.
inline double get_f64(const unsigned char* at)
{
    const uint64_t u = uint64_t(get_u32(at)) | uint64_t(get_u32(at + 4)) << 32;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Writes the value over its size in bytes at `at`.
inline void set_u32(unsigned char* at, uint32_t v)
{
    at[0] = (unsigned char)(v);
    at[1] = (unsigned char)(v >> 8);
    at[2] = (unsigned char)(v >> 16);
    at[3] = (unsigned char)(v >> 24);
}

inline void set_i32(unsigned char* at, int32_t v)
{
    set_u32(at, uint32_t(v));
}

inline void set_f64(unsigned char* at, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    set_u32(at, uint32_t(u));
    set_u32(at + 4, uint32_t(u >> 32));
}

// Appends the value's bytes to `out`.
inline void put_u16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back((unsigned char)(v));
    out.push_back((unsigned char)(v >> 8));
}

inline void put_u32(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back((unsigned char)(v));
    out.push_back((unsigned char)(v >> 8));
    out.push_back((unsigned char)(v >> 16));
    out.push_back((unsigned char)(v >> 24));
}

inline void put_i32(std::vector<unsigned char>& out, int32_t v)
{
    put_u32(out, uint32_t(v));
}

inline void put_f64(std::vector<unsigned char>& out, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    put_u32(out, uint32_t(u));
    put_u32(out, uint32_t(u >> 32));
}
