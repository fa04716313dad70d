// tests/physics/exact_math_sweep.cpp — the long proof run of physics/exact_math against MPFR.
//
//   exact_math_sweep COUNT [SEED]
//
// checks COUNT angles (half uniform in |x| ≤ 10^6, half with a log-uniform magnitude from 2^-30
// to 2^20) through exact_sin, exact_cos and exact_sincos, COUNT exponents (half uniform in
// [−746, 710], half log-uniform from 2^-60 to 2^9 of either sign) through exact_exp, and COUNT/100
// random bit patterns (every magnitude) through all three. It prints the misroundings (exit status
// 1 if any), how often the fast path could not decide, and the arguments whose value came closest
// to a midpoint between doubles: the hard cases tests/physics/exact_math_test.cpp keeps.
#include "physics/exact_math.h"

#include "tests/physics/mpfr_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct hard_case
{
    double closeness;
    exact_function f;
    double x;
};

struct tally
{
    long long checked = 0, wrong = 0, undecided = 0;
};

const char* name_of(exact_function f)
{
    return f == exact_function::sin ? "sin" : f == exact_function::cos ? "cos" : "exp";
}

bool fast_decides(exact_function f, double x)
{
    exact_math_detail::estimate s, c, e;
    int k;
    bool ok;
    if (f == exact_function::exp)
        ok = exact_math_detail::fast_exp(x, e, k);
    else
        ok = exact_math_detail::fast_sincos(x, s, c);
    if (!ok)
        return true;  // outside the fast range: not an undecided estimate
    const exact_math_detail::estimate& v = f == exact_function::exp ? e
                                           : f == exact_function::sin ? s : c;
    return v.hi + (v.lo - v.err) == v.hi + (v.lo + v.err);
}

void check(mpfr_reference& ref, exact_function f, double x, tally& t, std::vector<hard_case>& hard)
{
    t.checked++;
    double want = ref.correct(f, x);
    double got = exact_value(f, x);
    if (f != exact_function::exp)
    {
        sin_cos both = exact_sincos(x);
        if (!same_double(f == exact_function::sin ? both.sin : both.cos, got))
            got = std::nan("");  // counted as wrong below
    }
    if (!same_double(got, want))
    {
        if (t.wrong++ < 10)
            std::printf("MISROUNDED %s(%a) = %a, want %a\n", name_of(f), x, got, want);
    }
    if (!fast_decides(f, x))
    {
        t.undecided++;
        if (std::isnormal(want))
        {
            hard.push_back({ ref.midpoint_closeness(f, x), f, x });
            std::sort(hard.begin(), hard.end(),
                      [](const hard_case& a, const hard_case& b) { return a.closeness > b.closeness; });
            if (hard.size() > 8)
                hard.pop_back();
        }
    }
}

double log_uniform(std::mt19937_64& rng, double lo_exp, double hi_exp)
{
    std::uniform_real_distribution<double> e(lo_exp, hi_exp);
    double x = std::exp2(e(rng));
    return rng() & 1 ? -x : x;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: exact_math_sweep COUNT [SEED]\n");
        return 2;
    }
    const long long count = std::atoll(argv[1]);
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> angle(-1e6, 1e6), ex(-746, 710);
    mpfr_reference ref;
    tally sin_t, cos_t, exp_t, all_t;
    std::vector<hard_case> hard;

    for (long long i = 0; i < count; i++)
    {
        double x = i % 2 == 0 ? angle(rng) : log_uniform(rng, -30, 20);
        check(ref, exact_function::sin, x, sin_t, hard);
        check(ref, exact_function::cos, x, cos_t, hard);
        double y = i % 2 == 0 ? ex(rng) : log_uniform(rng, -60, 9);
        check(ref, exact_function::exp, y, exp_t, hard);
        if (i % 100 == 0)
        {
            double z;
            do
                z = std::bit_cast<double>(rng());
            while (!std::isfinite(z));
            for (exact_function f : { exact_function::sin, exact_function::cos, exact_function::exp })
                check(ref, f, z, all_t, hard);
        }
    }

    auto report = [](const char* what, const tally& t) {
        std::printf("%-32s %12lld checked, %lld misrounded, %lld undecided by the fast path\n",
                    what, t.checked, t.wrong, t.undecided);
    };
    report("sin, |x| <= 1e6", sin_t);
    report("cos, |x| <= 1e6", cos_t);
    report("exp, -746 <= x <= 710 and small", exp_t);
    report("sin, cos, exp of any double", all_t);
    std::printf("closest to a midpoint (bits beyond the last place):\n");
    for (const hard_case& h : hard)
        std::printf("  %s(%a)  %.1f\n", name_of(h.f), h.x, h.closeness);
    return sin_t.wrong + cos_t.wrong + exp_t.wrong + all_t.wrong == 0 ? 0 : 1;
}
