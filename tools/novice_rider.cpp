// tools/novice_rider.cpp — the careful beginner of novice_rider.h.
#include "tools/novice_rider.h"

#include "physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double pi = 3.141592653589793;
const double degree = pi / 180;

const double behind_margin = 3;         // units behind the front before the goal counts as behind
const double crawl_speed = 2;           // slow enough to turn round
const double wheelie_lift = 20 * degree, wheelie_kick = 30 * degree, dive_kick = 35 * degree;
const double air_kick = 20 * degree;
const double cruise_speed = 14, brake_speed = 18, slope_brake_speed = 9, steep_slope = 20 * degree;
const double ground_reach = 8;          // how far below or ahead it sees the ground
const double grounded_gap = 0.55;       // a wheel centre this near the ground is on it

// A small generator of its own, the same on every platform.
struct dice
{
    uint32_t state;

    uint32_t next()
    {
        state += 0x9e3779b9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85ebca6bu;
        z = (z ^ (z >> 13)) * 0xc2b2ae35u;
        return z ^ (z >> 16);
    }
    int32_t between(int32_t least, int32_t most) { return least + int32_t(next() % uint32_t(most - least + 1)); }
};

// What the rider sees at one moment.
struct picture
{
    vec2 pos, velocity, wheel1, wheel2;
    double angle;
    uint8_t facing;
    int32_t gravity;
    uint64_t waiting;       // bit i: object i (sorted order, the first 64) is active
};

picture take_picture(const bike_state& b, const level& lev)
{
    picture p;
    p.pos = b.frame.pos;
    p.velocity = b.frame.velocity;
    p.wheel1 = b.wheel1.pos;
    p.wheel2 = b.wheel2.pos;
    p.angle = b.frame.angle;
    p.facing = b.facing;
    p.gravity = b.gravity;
    p.waiting = 0;
    for (size_t i = 0; i < lev.objects.size() && i < 64; ++i)
        if (lev.objects[i].active)
            p.waiting |= uint64_t(1) << i;
    return p;
}

double cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// Distance from `from` along the unit `dir` to the first ground edge, or −1 within `reach`.
double ground_along(const collision_world& c, vec2 from, vec2 dir, double reach)
{
    double best = -1;
    for (int32_t i = 0; i < c.edge_count; ++i)
    {
        const edge& e = c.edges[size_t(i)];
        double den = cross(dir, e.delta);
        if (std::fabs(den) < 1e-12)
            continue;
        vec2 w = { e.start.x - from.x, e.start.y - from.y };
        double t = cross(w, e.delta) / den;
        double s = cross(w, dir) / den;
        if (t >= 0 && t <= reach && s >= 0 && s <= 1 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

vec2 add(vec2 a, vec2 b, double k) { return { a.x + b.x * k, a.y + b.y * k }; }

// The keys it wants for what it sees.
bike_controls decide(const picture& p, const level& lev, const collision_world& c)
{
    bike_controls keys;
    const vec2 up = { -gravity_directions[p.gravity].x, -gravity_directions[p.gravity].y };
    const vec2 level_dir = { up.y, -up.x };     // along the ground, for the gravity of the moment
    const vec2 axis = { std::cos(p.angle), std::sin(p.angle) };
    const vec2 nose = p.facing ? axis : vec2{ -axis.x, -axis.y };
    const vec2 normal = { -axis.y, axis.x };
    // Pitch of the nose above the horizon (the tilt of the bike's up against the world's up).
    const double tilt = std::atan2(cross(up, normal), dot(up, normal));
    const double pitch = p.facing ? tilt : -tilt;
    const double ahead_sign = dot(nose, level_dir) >= 0 ? 1 : -1;
    const vec2 ahead = { level_dir.x * ahead_sign, level_dir.y * ahead_sign };
    const vec2 front = p.facing ? p.wheel2 : p.wheel1;
    const vec2 rear = p.facing ? p.wheel1 : p.wheel2;
    const vec2 down = { -up.x, -up.y };
    const double speed = length(p.velocity);
    const double forward_speed = dot(p.velocity, ahead);

    // The ground's rise along `ahead` between the points below a and b, if both are seen.
    auto slope_between = [&](vec2 a, vec2 b, double& slope) {
        double da = ground_along(c, a, down, ground_reach), db = ground_along(c, b, down, ground_reach);
        if (da < 0 || db < 0)
            return false;
        vec2 ga = add(a, down, da), gb = add(b, down, db);
        vec2 d = { gb.x - ga.x, gb.y - ga.y };
        slope = std::atan2(dot(d, up), std::fabs(dot(d, ahead)) + 1e-9);
        return true;
    };

    double under_front = ground_along(c, front, down, ground_reach);
    double under_rear = ground_along(c, rear, down, ground_reach);
    bool grounded = (under_front >= 0 && under_front < grounded_gap) || (under_rear >= 0 && under_rear < grounded_gap);
    double ground_slope = 0;
    if (!slope_between(rear, front, ground_slope))
        ground_slope = 0;

    // 1. The goal, and turning round when it is clearly behind.
    const level_object* goal = nullptr;
    double goal_distance = 1e300;
    bool food_waiting = false;
    for (size_t i = 0; i < lev.objects.size(); ++i)
    {
        const level_object& o = lev.objects[i];
        bool active = i < 64 ? (p.waiting >> i) & 1 : o.active != 0;
        if (o.kind == object_food && active)
        {
            double d = length({ o.x - p.pos.x, o.y - p.pos.y });
            if (!food_waiting || d < goal_distance)
            {
                goal = &o;
                goal_distance = d;
            }
            food_waiting = true;
        }
        else if (o.kind == object_exit && !food_waiting)
        {
            double d = length({ o.x - p.pos.x, o.y - p.pos.y });
            if (d < goal_distance)
            {
                goal = &o;
                goal_distance = d;
            }
        }
    }
    if (goal && grounded)
    {
        double along = dot({ goal->x - front.x, goal->y - front.y }, ahead);
        if (along < -behind_margin)
        {
            if (speed > crawl_speed)
                keys.brake = 1;
            else
                keys.turn = 1;
            return keys;
        }
    }

    // Which rotation lifts the nose: facing −x (facing 0) the nose lifts with a clockwise turn.
    auto lift_nose = [&](bike_controls& k) { (p.facing ? k.kick_ccw : k.kick_cw) = 1; };
    auto lower_nose = [&](bike_controls& k) { (p.facing ? k.kick_cw : k.kick_ccw) = 1; };

    // 4. Speed first; balance below may take the throttle back.
    if (speed > brake_speed || (grounded && ground_slope < -steep_slope && forward_speed > slope_brake_speed))
        keys.brake = 1;
    else if (forward_speed < cruise_speed)
        keys.throttle = 1;

    if (grounded)
    {
        // 2. Balance against the ground under the bike.
        double lean = pitch - ground_slope;
        if (lean > wheelie_lift)
        {
            keys.throttle = 0;
            if (lean > wheelie_kick)
                lower_nose(keys);
        }
        else if (lean < -dive_kick)
        {
            keys.brake = 0;
            keys.throttle = 1;
            lift_nose(keys);
        }
    }
    else
    {
        // 3. In the air: parallel to the ground it will land on.
        double landing = 0;
        vec2 near = add(p.pos, ahead, 1.5), far = add(p.pos, ahead, 3);
        if (!slope_between(near, far, landing))
            landing = ground_slope;
        double lean = pitch - landing;
        if (lean > air_kick)
            lower_nose(keys);
        else if (lean < -air_kick)
            lift_nose(keys);
    }
    return keys;
}

} // namespace

novice_attempt ride_novice(level& lev, const char* level_file, uint32_t seed, int32_t max_steps)
{
    novice_attempt a;
    physics_world world;
    prepare_headless(world, lev);
    world.on_outcome = [](int32_t, int32_t) {};
    reset(world);
    bike_state& bike = *world.bikes[0];
    dice rng{ seed * 2654435761u + 12345u };

    // The pictures of the last moments, one per step.
    const size_t memory = 1024;
    static_assert(novice_most_delay_steps < 1024, "the memory must reach back over the longest delay");
    std::vector<picture> seen(memory);
    bike_controls held;
    int32_t next_look = novice_least_delay_steps;   // nothing to react to before the first picture ages
    int32_t last_change = -novice_key_gap_steps;
    append_frame(a.record, 0, held);

    int32_t step = 0;
    for (; step < max_steps && !bike.dead && bike.finish_time == 0; ++step)
    {
        seen[size_t(step) % memory] = take_picture(bike, lev);
        if (step >= next_look && step - last_change >= novice_key_gap_steps)
        {
            int32_t delay = rng.between(novice_least_delay_steps, novice_most_delay_steps);
            int32_t seen_step = std::max(0, step - delay);
            if (step - seen_step >= novice_least_delay_steps)
            {
                bike_controls want = decide(seen[size_t(seen_step) % memory], lev, *world.collision);
                if (!(want == held))
                {
                    held = want;
                    last_change = step;
                    append_frame(a.record, step, held);
                    a.changes.push_back({ seen_step, step, held });
                }
            }
            next_look = step + novice_look_steps;
        }
        apply_controls(bike, held);
        step_bike(world, bike);
        world.time = world.time + world.step;
    }

    a.steps = step;
    a.end = bike.frame.pos;
    a.finish_time = bike.finish_time;
    a.outcome = bike.dead ? run_outcome::died : bike.finish_time > 0 ? run_outcome::finished : run_outcome::none;
    std::strncpy(a.record.level_file, level_file, sizeof a.record.level_file - 1);
    a.record.result = a.outcome == run_outcome::finished ? a.finish_time : -1;
    a.record.last_step = step - 1;
    // Playback never applies a frame at the last step itself.
    while (a.record.frames.size() > 1 && a.record.frames.back().step >= a.record.last_step)
        a.record.frames.pop_back();
    return a;
}
