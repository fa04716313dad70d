// tests/physics/exact_math_test.cpp — exact_sin, exact_cos, exact_sincos and exact_exp return the
// correctly rounded double, MPFR being the reference: special values, random arguments over the
// angles a bike reaches and over every double, the doubles nearest to multiples of π/2, and
// arguments whose value lies extremely close to a midpoint between doubles. Longer sweeps:
// exact_math_sweep (tests/physics/exact_math_sweep.cpp).
#include "physics/exact_math.h"

#include "tests/physics/mpfr_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr exact_function all_functions[] = { exact_function::sin, exact_function::cos,
                                             exact_function::exp };

const char* name_of(exact_function f)
{
    return f == exact_function::sin ? "sin" : f == exact_function::cos ? "cos" : "exp";
}

// Checks every function on every argument; sin and cos also through exact_sincos. Returns the
// number of misroundings and reports the first few.
int misroundings(mpfr_reference& ref, const std::vector<double>& args,
                 std::initializer_list<exact_function> functions = { exact_function::sin,
                                                                     exact_function::cos,
                                                                     exact_function::exp })
{
    int bad = 0;
    for (double x : args)
    {
        sin_cos both = exact_sincos(x);
        for (exact_function f : functions)
        {
            double want = ref.correct(f, x);
            double got = exact_value(f, x);
            bool ok = same_double(got, want);
            if (f == exact_function::sin)
                ok = ok && same_double(both.sin, want);
            if (f == exact_function::cos)
                ok = ok && same_double(both.cos, want);
            if (!ok && ++bad <= 5)
                ADD_FAILURE() << name_of(f) << "(" << std::hexfloat << x << ") = " << got
                              << ", want " << want;
        }
    }
    return bad;
}

double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

// One MPFR reference for the whole file: its set-up fixes the exponent range.
mpfr_reference& ref()
{
    static mpfr_reference r;
    return r;
}


TEST(ExactMath, SpecialValues)
{
    struct expected
    {
        double x, sin, cos, exp;
    };
    const expected table[] = {
        { 0.0, 0.0, 1.0, 1.0 },
        { -0.0, -0.0, 1.0, 1.0 },
        { inf, nan_value, nan_value, inf },
        { -inf, nan_value, nan_value, 0.0 },
        { nan_value, nan_value, nan_value, nan_value },
        { 710.0, 0, 0, inf },
        { -746.0, 0, 0, 0.0 },
        { 1e308, 0, 0, inf },
        { -1e308, 0, 0, 0.0 },
    };
    for (const expected& e : table)
    {
        EXPECT_TRUE(same_double(exact_exp(e.x), e.exp)) << e.x;
        if (e.x == 710.0 || e.x == -746.0 || std::fabs(e.x) == 1e308)
            continue;  // sin and cos of these are ordinary values, checked below
        EXPECT_TRUE(same_double(exact_sin(e.x), e.sin)) << e.x;
        EXPECT_TRUE(same_double(exact_cos(e.x), e.cos)) << e.x;
        EXPECT_TRUE(same_double(exact_sincos(e.x).sin, e.sin)) << e.x;
        EXPECT_TRUE(same_double(exact_sincos(e.x).cos, e.cos)) << e.x;
    }

    // Against MPFR: subnormals, the smallest normals, the largest doubles, powers of two around
    // the functions' thresholds (the sine's 2^-26, the cosine's 2^-27, the exponential's 2^-54)
    // and the ends of the exponential's range, where its results overflow or become subnormal.
    std::vector<double> args = { from_bits(1), from_bits(2), from_bits(0x000fffffffffffff),
                                 0x1p-1022, 0x1.0000000000001p-1022,
                                 0x1.fffffffffffffp1023, 0x1.ffffffffffffep1023, 0x1p1023,
                                 0x1p-26, 0x1.0000000000001p-26, 0x1.fffffffffffffp-27, 0x1p-27,
                                 0x1.0000000000001p-27, 0x1p-54, 0x1.0000000000001p-54, 0x1p20,
                                 0x1.fffffffffffffp19, 0.78, 0x1.921fb54442d18p-1, 1, 2, 3,
                                 709.782712893384, 709.7827128933841, 709.78271289338397,
                                 -708.39641853226408, -708.3964185322642, -707, -707.0000000000001,
                                 -745.13321910194110, -745.1332191019412, -745.1332191019411,
                                 -744.44007192138122, -740, -720.5 };
    for (size_t i = 0, n = args.size(); i < n; i++)
        args.push_back(-args[i]);
    EXPECT_EQ(misroundings(ref(), args), 0);
}

TEST(ExactMath, RandomAnglesUpToAMillion)
{
    // Mostly the angles a bike reaches, |x| ≤ 100, and out to 10^6.
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> small(-100, 100), large(-1e6, 1e6);
    std::vector<double> args;
    for (int i = 0; i < 600000; i++)
        args.push_back(i % 3 == 0 ? large(rng) : small(rng));
    EXPECT_EQ(misroundings(ref(), args, { exact_function::sin, exact_function::cos }), 0);
}

TEST(ExactMath, RandomExponentsOverTheirWholeRange)
{
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> range(-746, 710), near_one(-1, 1);
    std::vector<double> args;
    for (int i = 0; i < 600000; i++)
        args.push_back(i % 4 == 0 ? near_one(rng) : range(rng));
    EXPECT_EQ(misroundings(ref(), args, { exact_function::exp }), 0);
}

TEST(ExactMath, RandomDoublesOfEveryMagnitude)
{
    // Uniform over the bit patterns: every exponent alike, so half the arguments are huge and
    // reduced through the bits of 2/π.
    std::mt19937_64 rng(3);
    std::vector<double> args;
    while (args.size() < 100000)
    {
        double x = from_bits(rng());
        if (std::isfinite(x))
            args.push_back(x);
    }
    EXPECT_EQ(misroundings(ref(), args), 0);
}

TEST(ExactMath, DoublesNearestToMultiplesOfAQuarterTurn)
{
    // Where sin or cos comes closest to 0 and the reduction cancels the most: the double nearest
    // to kπ/2 and its neighbours, for small k and for k up to 2^1000.
    std::mt19937_64 rng(4);
    std::vector<double> args;
    auto around = [&](double x) {
        for (int d = -2; d <= 2; d++)
            args.push_back(from_bits(std::bit_cast<uint64_t>(x) + d));
    };
    for (int k = 1; k <= 20000; k++)
        around(ref().nearest_to_quarter_turns(k, 0));
    for (int i = 0; i < 20000; i++)
    {
        double k = double(rng() >> 11);  // 53-bit odd or even multiple
        around(ref().nearest_to_quarter_turns(k, int(rng() % 970) - 50));
    }
    EXPECT_EQ(misroundings(ref(), args, { exact_function::sin, exact_function::cos }), 0);
}

TEST(ExactMath, HardToRoundCases)
{
    // Arguments whose exact value lies extremely close to a midpoint between two doubles: the fast
    // path's estimate cannot decide them, and a slow path with too few bits would round them wrong.
    //  - exp near 0: exp(2^-53 + δ) = 1 + 2^-53 + … lies just above the midpoint after 1, and
    //    exp(−2^-54 + δ) just above the one below it, by about 2^-55 ulp.
    //  - sin x = x − (n + ½) ulp(x) + tiny, where x − sin x = x³/6 − … crosses a half-integer
    //    number of ulps: derived below from x* = (6 (n + ½) ulp)^(1/3) by MPFR's own rounding
    //    (the closeness is then about 2^-50 ulp).
    //  - cos x = 1 − x²/2 + … crosses the midpoints below 1 at x² = (2n + 1) 2^-53.
    //  - the closest to a midpoint of 3·10^8 random arguments, found by exact_math_sweep
    //    (100000000 7): 26 to 28 bits beyond the last place, past the fast path's reach.
    std::vector<double> exp_args = { 0x1p-53, 0x1.0000000000001p-53, 0x1.fffffffffffffp-54,
                                     -0x1p-54, -0x1.0000000000001p-54, -0x1.fffffffffffffp-55,
                                     0x1.8p-53, -0x1.8p-54, 0x1p-52, -0x1p-53 };
    std::vector<double> trig_args;
    mpfr_t t;
    mpfr_init2(t, 200);
    for (int n = 0; n < 400; n++)
    {
        // sin: x in [2^-26, 2^-17], ulp(x) = 2^(e−52) for x in [2^e, 2^(e+1)).
        for (int e = -26; e <= -18; e++)
        {
            mpfr_set_d(t, (n + 0.5) * 6, MPFR_RNDN);
            mpfr_mul_2si(t, t, e - 52, MPFR_RNDN);
            mpfr_cbrt(t, t, MPFR_RNDN);
            double x = mpfr_get_d(t, MPFR_RNDN);
            if (x >= std::ldexp(1.0, e) && x < std::ldexp(1.0, e + 1))
                for (int d = -1; d <= 1; d++)
                    trig_args.push_back(from_bits(std::bit_cast<uint64_t>(x) + d));
        }
        // cos: 1 − x²/2 against the midpoints (1 − (n + ½) 2^-53) below 1.
        mpfr_set_d(t, 2 * n + 1, MPFR_RNDN);
        mpfr_mul_2si(t, t, -53, MPFR_RNDN);
        mpfr_sqrt(t, t, MPFR_RNDN);
        double x = mpfr_get_d(t, MPFR_RNDN);
        for (int d = -1; d <= 1; d++)
            trig_args.push_back(from_bits(std::bit_cast<uint64_t>(x) + d));
    }
    mpfr_clear(t);
    for (double x : { 0x1.5dfe898170bdep-22, -0x1.94c583b63d0abp-26, 0x1.05bf342730f18p+17,
                      -0x1.3527f8a4bdce7p+9, 0x1.980040ea68978p+19, 0x1.7e7cdedc262f7p-15 })
        trig_args.push_back(x);
    exp_args.push_back(-0x1.7e79b4907532cp-18);
    exp_args.push_back(0x1.c89033a3c4576p+6);
    double hardest = 0;
    for (double x : trig_args)
        for (exact_function f : { exact_function::sin, exact_function::cos })
            if (x != 0)
                hardest = std::max(hardest, ref().midpoint_closeness(f, x));
    for (double x : exp_args)
        hardest = std::max(hardest, ref().midpoint_closeness(exact_function::exp, x));
    EXPECT_GT(hardest, 48);  // the set really holds cases far beyond the fast path's reach

    for (double x : trig_args)
        for (double y : { x, -x })
            EXPECT_EQ(misroundings(ref(), { y }, { exact_function::sin, exact_function::cos }), 0);
    EXPECT_EQ(misroundings(ref(), exp_args, { exact_function::exp }), 0);
}

TEST(ExactMath, FastEstimatesStayWithinTheirErrorBounds)
{
    // The rounding test is only as good as the bound: check it directly, including the small
    // arguments where sin x ≈ x and those near multiples of π/2048, where terms cancel.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> angle(-1100000, 1100000), ex(-707, 709),
        exponent(-60, 7);
    auto small = [&] { return std::copysign(std::exp2(exponent(rng)), double(rng() & 1) - 0.5); };
    int bad = 0;
    for (int i = 0; i < 200000; i++)
    {
        double x = i % 4 == 0 ? small() : i % 4 == 1 ? angle(rng) / 1000 : angle(rng);
        if (i % 8 == 2)  // the double nearest to a multiple of π/2048
            x = ref().nearest_to_quarter_turns(double(int64_t(x * 1304)), -10);
        exact_math_detail::estimate s, c, e;
        if (exact_math_detail::fast_sincos(x, s, c))
        {
            bad += !ref().bound_holds(exact_function::sin, x, s);
            bad += !ref().bound_holds(exact_function::cos, x, c);
        }
        double y = i % 2 == 0 ? ex(rng) : small();
        int k;
        if (exact_math_detail::fast_exp(y, e, k))
            bad += !ref().bound_holds(exact_function::exp, y, e, k);
        if (bad > 0)
        {
            ADD_FAILURE() << std::hexfloat << "x = " << x << ", y = " << y;
            break;
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST(ExactMath, SlowPathsRoundCorrectlyOnTheirOwn)
{
    // They answer only the rare undecided calls, so the sweeps above reach them seldom.
    std::mt19937_64 rng(6);
    std::uniform_real_distribution<double> angle(-1e6, 1e6), ex(-746, 710);
    int bad = 0;
    for (int i = 0; i < 20000; i++)
    {
        double x = i % 2 == 0 ? angle(rng) : from_bits(rng() & 0x7fefffffffffffffull);
        if (std::fabs(x) <= 0x1p-26)
            continue;
        bad += !same_double(exact_math_detail::slow_sin(x), ref().correct(exact_function::sin, x));
        bad += !same_double(exact_math_detail::slow_cos(x), ref().correct(exact_function::cos, x));
        double y = ex(rng);
        if (std::fabs(y) > 0x1p-54)
            bad += !same_double(exact_math_detail::slow_exp(y), ref().correct(exact_function::exp, y));
        if (bad > 0)
        {
            ADD_FAILURE() << std::hexfloat << "x = " << x << ", y = " << y;
            break;
        }
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
