// physics/exact_math.cpp — correctly rounded sin, cos and exp.
//
// Each function first forms a double-double estimate hi + lo of the exact value with a proven
// bound err on its error (the fast path, tens of nanoseconds). When hi + (lo − err) and
// hi + (lo + err) round to the same double, round-to-nearest being monotonic, so does the exact
// value, and that double is the answer. Otherwise (about one call in 50,000) a slow path
// recomputes the value in 320-bit integer fixed point, the argument reduced exactly by the bits of
// 2/π or ln 2, and rounds that. Its error, below 2^-250 relative, is far inside the distance by
// which every double's sin, cos or exp is known to miss a midpoint between doubles (searches over
// all doubles find none closer than about 2^-(53+70) relative), so its rounding is the exact one.
//
// Knuth's and Dekker's exact sums, and products made exact by the number of bits of their
// factors, replace a fused multiply-add; no long double, no C library call. The constants come
// from tools/exact_math_constants.py.
#include "physics/exact_math.h"

#include <bit>
#include <cstdint>

namespace
{
struct double_double
{
    double hi, lo;
};


#include "physics/exact_math_constants.inc"

using exact_math_detail::estimate;

double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t to_bits(double x) { return std::bit_cast<uint64_t>(x); }
double abs_of(double x) { return from_bits(to_bits(x) & 0x7fffffffffffffffull); }

// s + e = a + b exactly (Knuth).
inline void two_sum(double a, double b, double& s, double& e)
{
    s = a + b;
    double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// s + e = a + b exactly when a = 0 or |a| ≥ |b| (Dekker).
inline void fast_two_sum(double a, double b, double& s, double& e)
{
    s = a + b;
    e = b - (s - a);
}

// The double nearest to an estimate, or false when its error bound straddles a rounding boundary.
inline bool rounded(const estimate& v, double& out)
{
    double down = v.hi + (v.lo - v.err);
    double up = v.hi + (v.lo + v.err);
    out = down;
    return down == up;
}

constexpr double round_shifter = 0x1.8p52;  // adding it rounds a |t| < 2^51 to an integer

// ---- Slow path: unsigned fixed point, 64-bit limbs, least significant first; limb 5 is the
// integer part, limbs 0..4 the 320 fraction bits. Every operation truncates, by under 2^-320.
__extension__ typedef unsigned __int128 u128;

constexpr int limbs = 6;
constexpr int fraction_bits = 320;

struct fixed
{
    uint64_t w[limbs];
};

fixed fixed_from_words(uint64_t integer, const uint64_t (&fraction)[5])
{
    fixed f;
    f.w[5] = integer;
    for (int k = 0; k < 5; k++)
        f.w[4 - k] = fraction[k];
    return f;
}

fixed fixed_one()
{
    fixed f = {};
    f.w[5] = 1;
    return f;
}

bool is_zero(const fixed& a)
{
    uint64_t any = 0;
    for (uint64_t v : a.w)
        any |= v;
    return any == 0;
}

bool less(const fixed& a, const fixed& b)
{
    for (int k = limbs - 1; k >= 0; k--)
        if (a.w[k] != b.w[k])
            return a.w[k] < b.w[k];
    return false;
}

fixed add(const fixed& a, const fixed& b)
{
    fixed r;
    uint64_t carry = 0;
    for (int k = 0; k < limbs; k++)
    {
        u128 s = u128(a.w[k]) + b.w[k] + carry;
        r.w[k] = uint64_t(s);
        carry = uint64_t(s >> 64);
    }
    return r;
}

// a − b for a ≥ b.
fixed sub(const fixed& a, const fixed& b)
{
    fixed r;
    uint64_t borrow = 0;
    for (int k = 0; k < limbs; k++)
    {
        u128 d = u128(a.w[k]) - b.w[k] - borrow;
        r.w[k] = uint64_t(d);
        borrow = uint64_t(d >> 64) & 1;
    }
    return r;
}

fixed mul(const fixed& a, const fixed& b)
{
    uint64_t full[2 * limbs] = {};
    for (int i = 0; i < limbs; i++)
    {
        uint64_t carry = 0;
        for (int j = 0; j < limbs; j++)
        {
            u128 t = u128(a.w[i]) * b.w[j] + full[i + j] + carry;
            full[i + j] = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
        full[i + limbs] = carry;
    }
    fixed r;
    for (int k = 0; k < limbs; k++)
        r.w[k] = full[k + limbs - 1];
    return r;
}

fixed mul_small(const fixed& a, uint64_t m)
{
    fixed r;
    uint64_t carry = 0;
    for (int k = 0; k < limbs; k++)
    {
        u128 t = u128(a.w[k]) * m + carry;
        r.w[k] = uint64_t(t);
        carry = uint64_t(t >> 64);
    }
    return r;
}

fixed div_small(const fixed& a, uint64_t d)
{
    fixed r;
    u128 rem = 0;
    for (int k = limbs - 1; k >= 0; k--)
    {
        u128 cur = (rem << 64) | a.w[k];
        r.w[k] = uint64_t(cur / d);
        rem = cur % d;
    }
    return r;
}

// The magnitude of a normal double as fixed point; exact for 2^-268 ≤ |x| < 2^64.
fixed fixed_from_double(double x)
{
    uint64_t b = to_bits(x);
    int e = int((b >> 52) & 0x7ff) - 1075;  // |x| = m · 2^e
    uint64_t m = (b & 0xfffffffffffffull) | (1ull << 52);
    fixed f = {};
    int pos = e + fraction_bits;  // bit index of m's lowest bit
    int limb = pos >> 6, shift = pos & 63;
    f.w[limb] = m << shift;
    if (shift != 0 && limb + 1 < limbs)
        f.w[limb + 1] = m >> (64 - shift);
    return f;
}

// The 64 bits of a starting at bit index pos (bit 0 is the lowest fraction bit); zeros outside.
uint64_t bits_at(const fixed& a, int pos)
{
    auto limb = [&](int k) { return k >= 0 && k < limbs ? a.w[k] : 0; };
    int k = pos >> 6, shift = pos & 63;  // floor division, also for a negative pos
    if (shift == 0)
        return limb(k);
    return (limb(k) >> shift) | (limb(k + 1) << (64 - shift));
}

int top_bit(const fixed& a)
{
    for (int k = limbs - 1; k >= 0; k--)
        if (a.w[k] != 0)
            return 64 * k + 63 - std::countl_zero(a.w[k]);
    return -1;
}

// The double nearest to sign · v · 2^k, v > 0, with subnormal results and overflow as IEEE says.
double round_fixed(const fixed& v, int k, bool negative)
{
    const int top = top_bit(v);
    const int e = top - fraction_bits + k;  // the value lies in [2^e, 2^(e+1))
    const uint64_t sign = negative ? 1ull << 63 : 0;
    if (e > 1023)
        return from_bits(sign | 0x7ff0000000000000ull);
    const int precision = e >= -1022 ? 53 : e + 1075;  // bits the result keeps
    if (precision < 0)
        return from_bits(sign);
    uint64_t m = 0;
    if (precision > 0)
        m = bits_at(v, top - precision + 1) & ((1ull << precision) - 1);
    const bool round_up = (bits_at(v, top - precision) & 1) != 0;  // above or at the midpoint
    m += round_up ? 1 : 0;
    // A normal mantissa carries its leading bit into the exponent field: exponent e + 1023 in all.
    const uint64_t bits = e >= -1022 ? (uint64_t(e + 1022) << 52) + m : m;
    return from_bits(sign | bits);
}

fixed pi_half() { return fixed_from_words(1, pi_half_words); }

// |x| = q·π/2 + r with the quadrant q mod 4 and |r| ≤ π/4 as magnitude and sign. Exact up to
// 2^-300 for every finite |x| ≥ 2^-27: the product with 2/π keeps 320 bits after the point.
void reduce_quarter_turns(double x, int& q, fixed& r, bool& r_negative)
{
    const uint64_t b = to_bits(x) & 0x7fffffffffffffffull;
    const double ax = from_bits(b);
    q = 0;
    r_negative = false;
    if (ax < 0.78)
    {
        r = fixed_from_double(ax);
        return;
    }
    const int e = int(b >> 52) - 1075;  // ax = m · 2^e, e ≥ −53
    const uint64_t m = (b & 0xfffffffffffffull) | (1ull << 52);
    // 2/π = Σ b_i 2^-i (i ≥ 1). Bits i ≤ e − 2 add multiples of 4 to m·2^e·(2/π): skip them, and
    // take a window W of 384 bits starting at i0, so that ax·(2/π) ≡ m·W·2^(e−i0−383) (mod 4)
    // up to m·2^(e−i0−383) < 2^-329.
    const int i0 = e >= 2 ? e - 1 : 1;
    uint64_t window[6];  // most significant first
    {
        const int word = (i0 - 1) >> 6, shift = (i0 - 1) & 63;
        for (int k = 0; k < 6; k++)
        {
            uint64_t hi = two_over_pi_words[word + k];
            uint64_t lo = two_over_pi_words[word + k + 1];
            window[k] = shift == 0 ? hi : (hi << shift) | (lo >> (64 - shift));
        }
    }
    // P = m · W, 7 limbs least significant first.
    uint64_t p[8] = {};
    uint64_t carry = 0;
    for (int k = 0; k < 6; k++)
    {
        u128 t = u128(window[5 - k]) * m + carry;
        p[k] = uint64_t(t);
        carry = uint64_t(t >> 64);
    }
    p[6] = carry;
    // ax·(2/π) = P / 2^f (mod 4).
    const int f = 383 + i0 - e;
    auto p_bits = [&](int pos) {
        auto limb = [&](int k) { return k >= 0 && k < 8 ? p[k] : 0; };
        int k = pos >> 6, shift = pos & 63;
        return shift == 0 ? limb(k) : (limb(k) >> shift) | (limb(k + 1) << (64 - shift));
    };
    q = int(p_bits(f) & 3);
    fixed frac = {};
    for (int k = 0; k < 5; k++)
        frac.w[k] = p_bits(f - fraction_bits + 64 * k);
    // Nearest quarter turn: a fraction of a half or more belongs to the next one.
    if (frac.w[4] >> 63)
    {
        q = (q + 1) & 3;
        fixed one = fixed_one();
        frac = sub(one, frac);
        r_negative = true;
    }
    r = mul(frac, pi_half());
}

// sin r (cosine = false) or cos r for 0 ≤ r ≤ π/4, by the Taylor series; the positive and the
// negative terms are summed apart.
fixed sin_or_cos_series(const fixed& r, bool cosine)
{
    const fixed r2 = mul(r, r);
    fixed term = cosine ? fixed_one() : r;
    fixed positive = term, negative = {};
    for (uint64_t n = cosine ? 1 : 2; !is_zero(term); n += 2)
    {
        term = div_small(mul(term, r2), n * (n + 1));
        fixed& sum = ((n + 1) / 2) % 2 == 1 ? negative : positive;
        sum = add(sum, term);
    }
    return sub(positive, negative);
}

// sin |x| (cosine = false) or cos x, then the sign.
double trig_slow(double x, bool cosine)
{
    int q;
    fixed r;
    bool r_negative;
    reduce_quarter_turns(x, q, r, r_negative);
    // sin(qπ/2 + r) and cos(qπ/2 + r) by the quadrant: which series, and its sign.
    const bool use_cos = cosine ? (q % 2 == 0) : (q % 2 == 1);
    bool negative = cosine ? (q == 1 || q == 2) : (q >= 2);
    if (!use_cos && r_negative)
        negative = !negative;  // sin(−|r|) = −sin|r|
    if (!cosine && x < 0)
        negative = !negative;
    return round_fixed(sin_or_cos_series(r, use_cos), 0, negative);
}
}  // namespace

namespace exact_math_detail
{
// Rare: kept out of line, away from the fast paths' code.
__attribute__((noinline, cold)) double slow_sin(double x) { return trig_slow(x, false); }
__attribute__((noinline, cold)) double slow_cos(double x) { return trig_slow(x, true); }

__attribute__((noinline, cold)) double slow_exp(double x)
{
    // x = k ln2 + r, |r| ≲ 0.35: x and k ln2 are exact or within k·2^-320 in fixed point.
    const double kd = x * inverse_ln2;
    const int64_t k = int64_t(kd < 0 ? kd - 0.5 : kd + 0.5);
    const fixed ax = fixed_from_double(x);
    const fixed k_ln2 = mul_small(fixed_from_words(0, ln2_words), uint64_t(k < 0 ? -k : k));
    // Signed r = x − k ln2 from the magnitudes; x and k have the same sign (or k = 0).
    fixed r;
    bool r_negative;
    if (less(ax, k_ln2))
    {
        r = sub(k_ln2, ax);
        r_negative = !(x < 0);
    }
    else
    {
        r = sub(ax, k_ln2);
        r_negative = x < 0;
    }
    fixed term = fixed_one(), positive = term, negative = {};
    for (uint64_t n = 1; !is_zero(term); n++)
    {
        term = div_small(mul(term, r), n);
        fixed& sum = r_negative && n % 2 == 1 ? negative : positive;
        sum = add(sum, term);
    }
    return round_fixed(sub(positive, negative), int(k), false);
}
}  // namespace exact_math_detail

namespace
{

// x = N π/2048 + r, |r| ≤ π/4096 (plus 2^-30 of it), exact up to 2^-118; N = 1024 q + i. With
// s, c = sin, cos (iπ/2048) from the quarter-turn table and the quadrant q,
// both sin x and cos x are a (1 + cp) + b (r + sp): (a, b) = (S, C) and (C, −S) with S, C the
// sine and cosine of qπ/2 + iπ/2048, each ±s or ±c. cp = cos r − 1 and sp = sin r − r are Taylor
// polynomials (coefficients 1/n!, rounded) whose first omitted terms are below 2^-74.4 |r| and
// 2^-80.
// The two results are two lanes of one register, each lane the same IEEE operations a scalar
// would do. a_hi + b_hi·r1 is exact (below); every other term is a double. Errors: cp
// (|cp| ≤ 2^-21.7, relative error ≤ 3·2^-53) with its product and sums and the table, 2^-72.2 |a|
// together; the terms of b·r, under 2^-73 |b r_hi|; the reduction 2^-118. The bound below is
// over three times those.
typedef double lanes __attribute__((vector_size(16)));
typedef int64_t lane_bits __attribute__((vector_size(16)));

inline lanes abs_lanes(lanes v) { return (lanes)((lane_bits)v & 0x7fffffffffffffffll); }

// x − N π/2048 for 128 ≤ |x| < 2^20 (N < 2^30), four 23-bit parts and a double, normalised.
// Out of line: the simulation's angles seldom reach 128.
__attribute__((noinline)) void reduce_far(double x, double fn, double& rh, double& rl)
{
    double s1, e1, s2, e2, s3, e3;
    two_sum(x - fn * far_step1, -(fn * far_step2), s1, e1);
    two_sum(s1, -(fn * far_step3), s2, e2);
    two_sum(s2, -(fn * far_step4), s3, e3);
    two_sum(s3, ((e1 + e2) + e3) - fn * far_step5, rh, rl);
}

__attribute__((always_inline)) inline bool fast_sincos_lanes(double x, lanes& hi, lanes& lo, lanes& err)
{
    const double ax = abs_of(x);
    if (!(ax < 0x1p20 && ax > 0x1p-26))
        return false;
    const double fn = (x * trig_steps_per_radian + round_shifter) - round_shifter;  // |N| < 2^30
    const uint64_t n = uint64_t(int64_t(fn));
    // N times each step part is exact, and so is x − N·step1: both are multiples of ulp(x) or of
    // the part's last place, the difference below 2^-10.
    double rh, rl;
    if (ax < 128)
    {
        // N < 2^17, 36-bit parts; r_lo = e − N·step3 stays below 2^-63.4 unnormalised.
        double e;
        two_sum(x - fn * near_step1, -(fn * near_step2), rh, e);
        rl = e - fn * near_step3;
    }
    else
        reduce_far(x, fn, rh, rl);

    const double r2 = rh * rh;
    const double sp = (rh * r2) * (-0x1.5555555555555p-3 + r2 * 0x1.1111111111111p-7);
    const double cp = r2 * (-0.5 + r2 * (0x1.5555555555555p-5 - r2 * 0x1.6c16c16c16c17p-10)) - rh * rl;

    // sin(qπ/2 + φ) is sin φ, cos φ, −sin φ, −cos φ for q = 0..3; cos(qπ/2 + φ) = sin((q+1)π/2 + φ).
    const unsigned i = unsigned(n & 1023), q = unsigned(n >> 10) & 3;
    const double_double& S = sin_table[q & 1 ? 1024 - i : i];
    const double_double& C = sin_table[q & 1 ? i : 1024 - i];
    static constexpr int64_t minus = INT64_MIN;  // the sign bit
    static constexpr lane_bits quadrant_signs[4] = { { 0, 0 }, { 0, minus }, { minus, minus },
                                                     { minus, 0 } };
    const lane_bits signs = quadrant_signs[q];
    const lanes a_hi = (lanes)((lane_bits)lanes{ S.hi, C.hi } ^ signs);
    const lanes a_lo = (lanes)((lane_bits)lanes{ S.lo, C.lo } ^ signs);
    const lanes b_hi = { a_hi[1], -a_hi[0] }, b_lo = { a_lo[1], -a_lo[0] };
    const lanes a_full = a_hi + a_lo, b_full = b_hi + b_lo;
    // r1, r_hi's first 29 bits (Veltkamp's split), and the table's 24-bit hi: b_hi·r1 is exact,
    // and so is a_hi + b_hi·r1, |a| ≥ sin(π/2048) > |b r| unless a = 0. The rest, below
    // 2^-29 |r_hi|, is exact too.
    const double split = 16777217.0 * rh;  // 2^24 + 1
    const double r1 = split - (split - rh);
    const double rr = (rh - r1) + rl;
    const lanes p = b_hi * r1;
    hi = a_hi + p;
    const lanes e = p - (hi - a_hi);
    lo = ((((e + a_lo) + (b_lo * r1 + b_full * rr)) + b_full * sp) + a_full * cp);
    // |a| ≤ 2 |hi| and |p| ≤ |hi|: |p| ≤ |b| π/4096 while |a| = 0 or |a| ≥ sin(π/2048).
    err = 0x1.7p-70 * abs_lanes(hi) + 0x1p-103;  // 0x1.7p-70 > 2^-69.5
    return true;
}

// x = N ln2/1024 + r, |r| ≤ ln2/2048 (plus 2^-30 of it), exact up to 2^-107; N = 1024 k + j.
// Then exp x = 2^k · T (1 + r + q), T = 2^(j/1024) = t1 + t2 from the table, t1 with 24 bits,
// t2 the rest (error under 2^-77 relative), q = exp r − 1 − r by a Taylor polynomial
// (coefficients 1/n!, rounded) whose first omitted term is below 2^-78. With r1, r_hi rounded to
// a multiple of 2^-39 (29 bits at most), t1·r1 is exact and so is t1 + t1·r1; every other term
// is a double. q (≤ 2^-24, relative error ≤ 3·2^-53) with its product and sums and the table
// cost under 2^-73.9 T, and the bound is nearly four times that. The estimate is of T (1 + r + q):
// scaling comes after rounding, so that no part of it underflows.
__attribute__((always_inline)) inline bool fast_exp_estimate(double x, estimate& v, int& k)
{
    if (!(x > -707 && x < 709))
        return false;
    const double fn = (x * exp_steps_per_unit + round_shifter) - round_shifter;  // |N| < 2^21
    const int64_t n = int64_t(fn);
    const unsigned j = unsigned(n) & 1023;
    // Exact as for the sine's step; r_lo = e − N·step3 (below 2^-54.9) needs no normalising.
    double rh, e;
    two_sum(x - fn * exp_step1, -(fn * exp_step2), rh, e);
    const double rl = e - fn * exp_step3;
    const double q = (rh * rh) * (0.5 + rh * (0x1.5555555555555p-3 + rh * (0x1.5555555555555p-5 + rh * 0x1.1111111111111p-7)));
    const double r1 = (rh + 0x1.8p13) - 0x1.8p13;  // the grid of 2^-39
    const double rr = (rh - r1) + rl;              // rh − r1 is exact
    const double w = (rr + rh * rl) + q;

    const double_double& T = exp2_table[j];
    const double t = T.hi + T.lo;
    double hi, e2;
    fast_two_sum(T.hi, T.hi * r1, hi, e2);  // T ≥ 1 > |T r1|
    k = int(n >> 10);  // −1021 ≤ k ≤ 1022
    v.hi = hi;
    v.lo = ((e2 + T.lo) + T.lo * r1) + t * w;  // t·w holds t1 (r_hi − r1) and t2 (r_hi − r1)
    v.err = 0x1p-72 * hi;
    return true;
}

double scaled(double v, int k) { return v * from_bits(uint64_t(k + 1023) << 52); }
}  // namespace

namespace exact_math_detail
{
bool fast_sincos(double x, estimate& s, estimate& c)
{
    lanes hi, lo, err;
    if (!fast_sincos_lanes(x, hi, lo, err))
        return false;
    s = { hi[0], lo[0], err[0] };
    c = { hi[1], lo[1], err[1] };
    return true;
}

bool fast_exp(double x, estimate& v, int& k) { return fast_exp_estimate(x, v, k); }
}  // namespace exact_math_detail

sin_cos exact_sincos(double x)
{
    using namespace exact_math_detail;
    lanes hi, lo, err;
    if (fast_sincos_lanes(x, hi, lo, err))
    {
        const lanes down = hi + (lo - err), up = hi + (lo + err);
        sin_cos out = { down[0], down[1] };
        if (down[0] != up[0])
            out.sin = slow_sin(x);
        if (down[1] != up[1])
            out.cos = slow_cos(x);
        return out;
    }
    const double ax = abs_of(x);
    if (!(ax <= 0x1.fffffffffffffp1023))
        return { x - x, x - x };  // NaN for NaN and ±∞
    if (ax <= 0x1p-26)
        // sin x = x − x³/6 + …, within 2^-54.5 |x| of x: inside half the gap below |x| (at least
        // 2^-54 |x|), so x; cos x = 1 − x²/2 + …, within 2^-53 of 1: 1, or its neighbour below
        // only when x²/2 passes 2^-54.
        return { x, ax <= 0x1p-27 ? 1.0 : slow_cos(x) };
    return { slow_sin(x), slow_cos(x) };
}

double exact_sin(double x)
{
    using namespace exact_math_detail;
    estimate s, c;
    double out;
    if (fast_sincos(x, s, c))
        return rounded(s, out) ? out : slow_sin(x);
    const double ax = abs_of(x);
    if (!(ax <= 0x1.fffffffffffffp1023))
        return x - x;
    if (ax <= 0x1p-26)
        return x;
    return slow_sin(x);
}

double exact_cos(double x)
{
    using namespace exact_math_detail;
    estimate s, c;
    double out;
    if (fast_sincos(x, s, c))
        return rounded(c, out) ? out : slow_cos(x);
    const double ax = abs_of(x);
    if (!(ax <= 0x1.fffffffffffffp1023))
        return x - x;
    if (ax <= 0x1p-27)
        return 1.0;
    return slow_cos(x);
}

double exact_exp(double x)
{
    using namespace exact_math_detail;
    estimate v;
    int k;
    double out;
    if (fast_exp_estimate(x, v, k))
    {
        if (rounded(v, out))
            return scaled(out, k);  // 2^k·out is a normal double: exact
        if (abs_of(x) <= 0x1p-54)
            return 1.0;  // within 2^-54 of 1, on the near side of both neighbours' midpoints
        return slow_exp(x);
    }
    if (x != x)
        return x + x;
    if (x >= 746)
        return from_bits(0x7ff0000000000000ull);  // also +∞ in
    if (x <= -746)
        return 0.0;  // exp(−746) < 2^-1076: below half the smallest subnormal; also −∞ in
    return slow_exp(x);
}
