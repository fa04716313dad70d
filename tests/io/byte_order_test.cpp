// tests/io/byte_order_test.cpp — the byte order of every file: values against bytes written out by
// hand, so a reader and its writer cannot agree on a wrong order between themselves.
#include "io/byte_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using bytes = std::vector<unsigned char>;

// Every value is checked against bytes listed by hand, least significant byte first: 0x04030201 is
// stored as 01 02 03 04.
TEST(ByteOrder, IntegersAreLittleEndian)
{
    struct int_case { int32_t value; bytes stored; };
    const int_case cases[] = {
        { 0x04030201, { 0x01, 0x02, 0x03, 0x04 } },
        { -65535, { 0x01, 0x00, 0xff, 0xff } },             // the replay magic
        { -1, { 0xff, 0xff, 0xff, 0xff } },
        { INT32_MIN, { 0x00, 0x00, 0x00, 0x80 } },
        { INT32_MAX, { 0xff, 0xff, 0xff, 0x7f } },
    };
    for (const int_case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(get_i32(c.stored.data()), c.value);
        EXPECT_EQ(get_u32(c.stored.data()), uint32_t(c.value));
        // put_i32 appends to the vector, while set_i32 overwrites four bytes in place; the 0xaa
        // filler shows that all four are written.
        bytes out;
        put_i32(out, c.value);
        EXPECT_EQ(out, c.stored);
        bytes over(4, 0xaa);
        set_i32(over.data(), c.value);
        EXPECT_EQ(over, c.stored);
    }
    // The 16-bit value 0xf234 is stored as 34 then f2.
    const bytes two = { 0x34, 0xf2 };
    EXPECT_EQ(get_u16(two.data()), 0xf234);
    bytes out;
    put_u16(out, 0xf234);
    EXPECT_EQ(out, two);
}

// Each double is stored as its eight IEEE 754 bytes, low byte first: 1.0 has the bits
// 0x3ff0000000000000, so its last two bytes are f0 and 3f.
TEST(ByteOrder, DoublesKeepEveryBit)
{
    struct double_case { double value; bytes stored; };
    const double_case cases[] = {
        { 1.0, { 0, 0, 0, 0, 0, 0, 0xf0, 0x3f } },
        { -2.5, { 0, 0, 0, 0, 0, 0, 0x04, 0xc0 } },
        { 0.1, { 0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f } },
        { -0.0, { 0, 0, 0, 0, 0, 0, 0, 0x80 } },
        { std::numeric_limits<double>::denorm_min(), { 1, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const double_case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const double read = get_f64(c.stored.data());
        EXPECT_EQ(read, c.value);
        // -0.0 compares equal to 0.0, so only the sign bit check shows a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value));
        bytes out;
        put_f64(out, c.value);
        EXPECT_EQ(out, c.stored);
    }
}
