// physics/step.cpp — the fixed-step loop and one bike's step: controls, suspensions, rotation
// kicks, the rider's point, then integration (contact.cpp) and the outcome (outcome.cpp).
// Every formula keeps its written order of operations: replays re-simulate bit for bit.
#include "physics/step.h"

#include "physics/contact.h"
#include "physics/exact_math.h"
#include "physics/outcome.h"

#include <algorithm>
#include <cassert>
#include <cmath>

// The rider region's cut line runs along (0.49, 0.23) through (−0.35, 0.13); this is its normal.
static const vec2 rider_cut_normal = normalize(perp(vec2{ 0.49, 0.23 }));

void advance(physics_world& world, double now)
{
    world.stop_advance = false;
    double target = (now - world.start_clock) / seconds_per_time_unit;
    if (target < clock_lag)
        target = 0;
    else
        target = target - clock_lag;
    if (world.time + world.step > target)
        return;
    // Compared as doubles: a rate of 0 or infinity must not reach an integer conversion.
    const double max_steps = (max_catch_up_seconds / seconds_per_time_unit) / world.step;
    double steps_run = 0;
    do
    {
        // The owner may add bikes from its callback: the count is read again after every bike.
        for (size_t i = 0; i < world.bikes.size(); ++i)
        {
            bike_state& bike = *world.bikes[i];
            if (bike.dead || bike.finish_time != 0)
                continue;
            world.on_outcome(outcome_before_step, 0);
            step_bike(world, bike);
        }
        world.time = world.time + world.step;
        steps_run = steps_run + 1;
        if (world.stop_advance)
        {
            world.stop_advance = false;
            return;
        }
        // Steps slower than the clock would make every frame catch up longer than the last: past
        // the budget the start clock slips to where the simulation stands, as after a pause.
        if (!(steps_run < max_steps) && world.time + world.step <= target)
        {
            world.start_clock = now - (world.time + clock_lag) * seconds_per_time_unit;
            return;
        }
    } while (world.time + world.step <= target);
}

void update_timer(turn_timer& timer, double t, bool flag)
{
    if (uint32_t(flag) != timer.state)
    {
        timer.changed_at = t;
        if (t - timer.ref_time >= turn_blend_time)
            timer.ref_time = t;
        else
            timer.ref_time = ((t - timer.ref_time) + t) - turn_blend_time;
        timer.state = flag;
    }
    double progress = (t - timer.changed_at) / turn_progress_time;
    timer.progress = progress > 1 ? 1 : progress;
    double u = t - timer.ref_time;
    if (!flag)
        timer.blend = u > turn_blend_time ? 1 : 2 * u;
    else
        timer.blend = u > turn_blend_time ? 0 : 1 - 2 * u;
}

// Spring on the anchor offset d = (frame.pos + R) − wheel.pos, R the anchor turned into the world:
//   F_wheel = 10000 (d·u) u + 10000 (d·t) t,  u = R/|R|, t = perp(u);  torque on frame −|R| k_t
// Damper on the relative velocity of the frame point over the wheel, along u2 = w/|w| and t2:
//   F_wheel += 1000 (v·u2) u2 + 1000 (v·t2) t2 − (τ/|w|) t2, the frame gets the opposite.
suspension_forces suspension(const rigid_body& frame, const rigid_body& wheel, vec2 a, vec2 n,
                             vec2 anchor, double wheel_torque)
{
    suspension_forces out = { { 0, 0 }, { 0, 0 }, 0, { 0, 0 }, { 0, 0 } };
    vec2 R = anchor.x * a + anchor.y * n;
    vec2 d = (frame.pos + R) - wheel.pos;
    if (d.x < -suspension_dead_zone || d.x > suspension_dead_zone || d.y < -suspension_dead_zone
        || d.y > suspension_dead_zone)
    {
        double r_len = length(R);
        vec2 u = R / r_len;
        vec2 t = perp(u);
        double k_n = suspension_spring * dot(d, u);
        double k_t = suspension_spring * dot(d, t);
        out.wheel_force = k_n * u + k_t * t;
        out.frame_force = -out.wheel_force;
        out.frame_torque = -r_len * k_t;
    }

    vec2 w = wheel.pos - frame.pos;
    vec2 q = perp(w);
    double w_len = length(w);
    vec2 u2 = w / w_len;
    vec2 t2 = perp(u2);
    vec2 v_rel = (frame.velocity + frame.spin * q) - wheel.velocity;
    double d_n = suspension_damper * dot(v_rel, u2);
    double d_t = suspension_damper * dot(v_rel, t2);
    double m = wheel_torque / w_len;
    out.wheel_force += d_n * u2 + d_t * t2 - m * t2;
    out.frame_force += -d_n * u2 - d_t * t2 + m * t2;
    out.frame_torque -= dot(d_t * t2, q);
    out.offset = d;
    out.approach = v_rel;
    return out;
}

void note_impact(const suspension_forces& s, vec2 down, double& max_impact)
{
    double c = dot(s.offset, down);
    double b = dot(s.approach, down);
    if (c > 0 && b > 0 && c * b > max_impact)
        max_impact = c * b;
}

// |v·down − v·(a.y, −a.x)| ≤ (|v.x| + |v.y|) · e, e the per-component distance of the two
// directions: 3.27e-7 from 1.570796 falling short of a quarter turn, plus the rounding of θ − q
// (|θ| · 1.2e-16) and of exact_sin and exact_cos (half an ulp each); 1e-6 covers it threefold.
// Tiny or non-finite vectors, and huge angles, get no verdict.
bool certainly_not_down(vec2 v, vec2 a, double theta)
{
    if (!(std::fabs(theta) < 1e6))
        return false;
    double size = std::fabs(v.x) + std::fabs(v.y);
    if (!(size > 1e-290))
        return false;
    return v.x * a.y - v.y * a.x < -(size * 1e-6);
}

// The rider's point in frame coordinates: e along the axis (positive towards the back of the bike,
// whichever way it faces), f along the normal.
void rider_step(bike_state& bike, double step, vec2 gravity, vec2 a, vec2 n)
{
    const rigid_body& frame = bike.frame;
    vec2 d = bike.rider - frame.pos;
    double s = bike.facing == 0 ? 1 : -1;
    double e = s * dot(d, a);
    double f = dot(d, n);
    const vec2 k = rider_cut_normal;
    double g = k.x * (e + 0.35) + k.y * (f - 0.13);
    if (g < 0)
    {
        e = e - k.x * g;
        f = f - k.y * g;
    }
    double h = std::min(f, 0.48);
    if (e < -0.5)
        e = -0.5;
    else
    {
        e = std::min(e, 0.26);
        // Behind the centre the region is the ellipse e²/0.26² + h²/0.48² ≤ 1, scaled by 0.48².
        if (e > 0 && h > 0 && 3.4082840236686387 * (e * e) + h * h > 0.2304)
        {
            double scale = 0.48 / std::sqrt(3.4082840236686387 * (e * e) + h * h);
            e = e * scale;
            h = h * scale;
        }
    }
    bike.rider = frame.pos + (s * e) * a + h * n;

    // Spring 50000 on the offset from the rest point, formed as direction · 10000 · |d| · 5.
    vec2 to_rest = (frame.pos + bike.rider_rest * n) - bike.rider;
    double dist = length(to_rest);
    double inv = 1 / dist;
    if (dist < 1e-7)
    {
        inv = 1e7;
        dist = 1e-7;
    }
    vec2 S = to_rest * inv * 10000 * dist * 5;
    vec2 r = bike.rider - frame.pos;
    vec2 v_e = bike.rider_velocity - (frame.velocity + frame.spin * perp(r));
    vec2 D = rider_damper * v_e;
    vec2 A = S - D + gravity_strength * frame.mass * gravity;
    bike.rider_velocity += A * (1 / frame.mass) * step;
    bike.rider += bike.rider_velocity * step;
}

// A kick is a spin impulse of ±12 on the frame, taken back 0.1 time units later (or at the next
// kick): the taking back never restores more spin than the bike had before the kick, and bleeds
// off up to 3 in the kick's own sense, so the bike is left turned.
static void rotation_kicks(bike_state& bike, double time, bool cw_fired, bool ccw_fired)
{
    bool kicked = cw_fired || ccw_fired;
    double spin = bike.frame.spin;
    double spin_before = spin;
    if (bike.kick_cw_on && (kicked || time > bike.kick_cw_time + kick_hold))
    {
        spin = std::min(spin + kick_spin, bike.kick_cw_spin);
        if (spin > 0)
        {
            spin = spin - kick_friction;
            if (spin < 0)
                spin = 0;
        }
        bike.kick_cw_spin = -1;
        bike.kick_cw_on = 0;
        bike.kick_cw_time = -1;
    }
    if (bike.kick_ccw_on && (kicked || time > bike.kick_ccw_time + kick_hold))
    {
        spin = std::max(spin - kick_spin, bike.kick_ccw_spin);
        if (spin < 0)
        {
            spin = spin + kick_friction;
            if (spin > 0)
                spin = 0;
        }
        bike.kick_ccw_spin = -1;
        bike.kick_ccw_on = 0;
        bike.kick_ccw_time = -1;
    }
    if (cw_fired)
    {
        bike.kick_cw_time = time;
        bike.kick_cw_spin = spin;
        bike.kick_cw_on = 1;
        spin = spin - kick_spin;
    }
    if (ccw_fired)
    {
        bike.kick_ccw_time = time;
        bike.kick_ccw_spin = spin;
        bike.kick_ccw_on = 1;
        spin = spin + kick_spin;
    }
    bike.frame.spin = spin;
    if (kicked)
    {
        // The rider turns with the frame.
        double delta = spin - spin_before;
        bike.rider_velocity += delta * perp(bike.rider - bike.frame.pos);
    }
}

static void wrap_angle(double& angle)
{
    if (angle < -wrap_limit)
        angle += wrap_turn;
    if (angle > wrap_limit)
        angle -= wrap_turn;
}

[[gnu::flatten]] void step_bike(physics_world& world, bike_state& bike)
{
    const double time = world.time;

    bool turn = bike.turn;
    if (bike.dead)
    {
        bike.throttle = 0;
        bike.brake = 0;
        bike.kick_ccw = 0;
        bike.kick_cw = 0;
        bike.turn = 0;
        turn = false;
    }

    if (turn && !bike.turn_was_on)
    {
        bike.facing = 1 - bike.facing;
        update_head(bike);
        bike.sound.event(time, event_turn, 0.99f, -1);
    }
    bike.turn_was_on = turn;

    update_timer(bike.turn_anim, time, bike.facing != 0);

    double fade = 1 - (time - bike.last_kick_time) / kick_interval;
    bike.kick_fade = fade < 0 ? 0 : fade;
    bool cw_fired = false, ccw_fired = false;
    if (time > bike.last_kick_time + kick_interval)
    {
        if (bike.kick_cw)
        {
            bike.last_kick_time = time;
            bike.last_kick_cw = 1;
            cw_fired = true;
            push_event(world, 0.99, event_kick_cw, -1);
        }
        if (bike.kick_ccw)
        {
            bike.last_kick_time = time;
            bike.last_kick_cw = 0;
            ccw_fired = true;
            push_event(world, 0.99, event_kick_ccw, -1);
        }
    }

    world.max_impact = 0;

    const double theta = bike.frame.angle;
    const vec2 a = frame_axis(theta);
    const vec2 n = perp(a);

    if (!bike.brake_was_on && bike.brake)
    {
        bike.brake_angle1 = bike.wheel1.angle - theta;
        bike.brake_angle2 = bike.wheel2.angle - theta;
    }
    bike.brake_was_on = bike.brake;

    double torque1 = 0, torque2 = 0;
    if (bike.throttle)
    {
        if (bike.facing == 0)
        {
            if (bike.wheel2.spin < throttle_spin_limit)
                torque2 = throttle_torque;
        }
        else if (bike.wheel1.spin > -throttle_spin_limit)
            torque1 = -throttle_torque;
    }

    if (bike.brake)
    {
        // An angular spring-damper locks each wheel to the angle it had against the frame.
        torque1 = -brake_spring * (bike.wheel1.angle - (bike.brake_angle1 + theta))
                  - brake_damper * (bike.wheel1.spin - bike.frame.spin);
        torque2 = -brake_spring * (bike.wheel2.angle - (theta + bike.brake_angle2))
                  - brake_damper * (bike.wheel2.spin - bike.frame.spin);
    }
    else
    {
        wrap_angle(bike.wheel1.angle);
        wrap_angle(bike.wheel2.angle);
    }

    suspension_forces s1 = suspension(bike.frame, bike.wheel1, a, n, bike.anchor1, torque1);
    suspension_forces s2 = suspension(bike.frame, bike.wheel2, a, n, bike.anchor2, torque2);
    // The exact down direction costs a second sincos; it is needed only when a suspension may be
    // compressing, which the axis already rules out for many steps.
    const bool may_impact1 = !certainly_not_down(s1.offset, a, theta)
                             && !certainly_not_down(s1.approach, a, theta);
    const bool may_impact2 = !certainly_not_down(s2.offset, a, theta)
                             && !certainly_not_down(s2.approach, a, theta);
    if (may_impact1 || may_impact2)
    {
        const sin_cos sc = exact_sincos(theta - quarter_turn);
        const vec2 down = { sc.cos, sc.sin };
        note_impact(s1, down, world.max_impact);
        note_impact(s2, down, world.max_impact);
    }

    rotation_kicks(bike, time, cw_fired, ccw_fired);

    // gravity is kept in 0..3 by everything that writes it.
    assert(bike.gravity >= 0 && bike.gravity < 4);
    const vec2 g = gravity_directions[bike.gravity];
    rider_step(bike, world.step, g, a, n);

    vec2 frame_force = (s1.frame_force + s2.frame_force) + gravity_strength * bike.frame.mass * g;
    integrate(world, bike.frame, frame_force, s2.frame_torque + s1.frame_torque, false);
    vec2 wheel1_force = s1.wheel_force + gravity_strength * bike.wheel1.mass * g;
    integrate(world, bike.wheel1, wheel1_force, torque1, true);
    vec2 wheel2_force = s2.wheel_force + gravity_strength * bike.wheel2.mass * g;
    integrate(world, bike.wheel2, wheel2_force, torque2, true);

    update_head(bike);
    finish_step(world, bike);
}
