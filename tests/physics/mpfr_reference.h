// tests/physics/mpfr_reference.h — MPFR as the reference for physics/exact_math: the correctly
// rounded double of sin, cos or exp (subnormals as IEEE rounds them), how close the exact value
// comes to a midpoint between doubles, and whether an estimate's error bound holds.
#pragma once

#include "physics/exact_math.h"

#include <mpfr.h>

#include <cmath>

enum class exact_function
{
    sin,
    cos,
    exp
};

class mpfr_reference
{
public:
    mpfr_reference()
    {
        // The double format's exponent range, so that results round to subnormals and overflow
        // exactly as a double does (emin for 2^-1074 in MPFR's 0.1xxx · 2^e form).
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_init2(x_, 53);
        mpfr_init2(y_, 53);
        mpfr_init2(wide_, 400);
        mpfr_init2(t_, 400);
    }
    ~mpfr_reference()
    {
        mpfr_clears(x_, y_, wide_, t_, static_cast<mpfr_ptr>(nullptr));
    }
    mpfr_reference(const mpfr_reference&) = delete;
    mpfr_reference& operator=(const mpfr_reference&) = delete;

    // The exact value rounded to the nearest double.
    double correct(exact_function f, double x)
    {
        mpfr_set_d(x_, x, MPFR_RNDN);
        int inexact = apply(f, y_, x_);
        inexact = mpfr_check_range(y_, inexact, MPFR_RNDN);
        mpfr_subnormalize(y_, inexact, MPFR_RNDN);
        return mpfr_get_d(y_, MPFR_RNDN);
    }

    // −log2 of the distance from the exact value to the nearest midpoint between two normal
    // doubles, in units of the last place: 1 for a value halfway between a double and a midpoint,
    // 60 for one 2^-60 ulp from a midpoint. For normal finite results only.
    double midpoint_closeness(exact_function f, double x)
    {
        mpfr_set_d(x_, x, MPFR_RNDN);
        apply(f, wide_, x_);
        const mpfr_exp_t e = mpfr_get_exp(wide_);  // |value| in [2^(e−1), 2^e)
        mpfr_abs(t_, wide_, MPFR_RNDN);
        mpfr_mul_2si(t_, t_, 53 - e, MPFR_RNDN);  // the significand in [2^52, 2^53), ulps
        mpfr_frac(t_, t_, MPFR_RNDN);
        mpfr_sub_d(t_, t_, 0.5, MPFR_RNDN);
        mpfr_abs(t_, t_, MPFR_RNDN);
        if (mpfr_zero_p(t_))
            return 400;
        return -std::log2(mpfr_get_d(t_, MPFR_RNDN));
    }

    // |exact · 2^-scale − (hi + lo)| ≤ err.
    bool bound_holds(exact_function f, double x, const exact_math_detail::estimate& v, int scale = 0)
    {
        mpfr_set_d(x_, x, MPFR_RNDN);
        apply(f, wide_, x_);
        mpfr_mul_2si(wide_, wide_, -scale, MPFR_RNDN);
        mpfr_sub_d(wide_, wide_, v.hi, MPFR_RNDN);
        mpfr_sub_d(wide_, wide_, v.lo, MPFR_RNDN);
        mpfr_abs(wide_, wide_, MPFR_RNDN);
        return mpfr_cmp_d(wide_, v.err) <= 0;
    }

    // The double nearest to k·π/2 · 2^s.
    double nearest_to_quarter_turns(double k, int s)
    {
        mpfr_const_pi(wide_, MPFR_RNDN);
        mpfr_mul_d(wide_, wide_, k, MPFR_RNDN);
        mpfr_mul_2si(wide_, wide_, s - 1, MPFR_RNDN);
        return mpfr_get_d(wide_, MPFR_RNDN);
    }

private:
    static int apply(exact_function f, mpfr_ptr out, mpfr_srcptr in)
    {
        switch (f)
        {
        case exact_function::sin:
            return mpfr_sin(out, in, MPFR_RNDN);
        case exact_function::cos:
            return mpfr_cos(out, in, MPFR_RNDN);
        case exact_function::exp:
            break;
        }
        return mpfr_exp(out, in, MPFR_RNDN);
    }

    mpfr_t x_, y_, wide_, t_;
};

inline double exact_value(exact_function f, double x)
{
    switch (f)
    {
    case exact_function::sin:
        return exact_sin(x);
    case exact_function::cos:
        return exact_cos(x);
    case exact_function::exp:
        break;
    }
    return exact_exp(x);
}

// Same double, NaN matching NaN.
inline bool same_double(double a, double b)
{
    return (a != a && b != b) || (a == b && std::signbit(a) == std::signbit(b));
}
