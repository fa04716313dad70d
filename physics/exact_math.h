// physics/exact_math.h — sin, cos and exp correctly rounded: for every double argument the result
// is the exact value rounded to the nearest double. Built from IEEE + − × ÷ and integer arithmetic
// alone, so every machine, compiler and C library gives the same bits, and a run replays alike.
#pragma once

// sin(±0) = ±0; NaN or ±infinity gives NaN.
double exact_sin(double x);
// cos(±0) = 1; NaN or ±infinity gives NaN.
double exact_cos(double x);

struct sin_cos
{
    double sin, cos;
};

// Both at once, each exactly exact_sin(x) and exact_cos(x), for about the price of one.
sin_cos exact_sincos(double x);

// +infinity when the result rounds above the largest double, +0 when it rounds below the smallest
// subnormal, subnormal results rounded as such; exp(−∞) = +0, exp(+∞) = +∞, NaN gives NaN.
double exact_exp(double x);

// The two halves of each function, for the tests that prove them. An estimate is hi + lo with
// |exact − (hi + lo)| ≤ err; a fast estimate is false outside its range (then only the slow path
// answers). The slow paths compute with about 250 correct bits and round that: they are what the
// functions return when the estimate cannot decide the rounding.
namespace exact_math_detail
{
struct estimate
{
    double hi, lo, err;
};
bool fast_sincos(double x, estimate& s, estimate& c);   // 2^-26 < |x| < 2^20
// exp x = 2^k (hi + lo ± err), for −707 < x < 709
bool fast_exp(double x, estimate& e, int& k);
double slow_sin(double x);                               // finite x, |x| > 2^-26
double slow_cos(double x);                               // finite x, |x| > 2^-27
double slow_exp(double x);                               // 2^-54 < |x| < 746
}
