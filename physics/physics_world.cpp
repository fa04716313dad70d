// physics/physics_world.cpp — the simulation host: rate, bikes, level build, and the start of a run.
#include "physics/physics_world.h"

#include "physics/bike_controls.h"
#include "physics/exact_math.h"

#include <bit>
#include <cmath>
#include <cstdint>

// These asserts pin constants to exact doubles. A change that moves any of them by one bit stops
// the build rather than silently altering every trajectory.
static_assert(frame_inertia == 60.500000000000014);
static_assert(wheel2_mass == 1);
static_assert(rider_rest_height == 0.43999999999999995);
static_assert(wheel2_start.x - frame_start.x == 0.8500000000000001);
static_assert(wheel2_start.y - frame_start.y == -0.6000000000000001);

void set_rate(physics_world& world, double rate)
{
    // step is the time per step: step_base at rate 1, and a thousandth of it at the game's 1000.
    world.step = step_base / rate;
}

void set_start_clock(physics_world& world, double seconds)
{
    world.start_clock = seconds;
}

bike_state& add_bike(physics_world& world)
{
    // Each bike lives behind its own pointer, so the returned reference and any held elsewhere
    // stay valid when the vector grows.
    world.bikes.push_back(std::make_unique<bike_state>());
    return *world.bikes.back();
}

bool build(physics_world& world, level& lev)
{
    world.lev = &lev;
    world.collision.reset();
    world.collision = std::make_unique<collision_world>();
    build_edges(*world.collision, lev);
    build_grid(*world.collision, body_radius);
    // Objects are sorted once per build, and the touch lookups return the first match in this
    // order.
    sort_objects(lev);
    return true;
}

void reset(physics_world& world)
{
    world.time = 0;
    for (const std::unique_ptr<bike_state>& bike : world.bikes)
    {
        // init_bike puts the parts at the fixed start constants. place_at_start then adds the
        // level's offset to them, so it must come after and run only once per reset.
        init_bike(*bike);
        place_at_start(world, *bike);
    }
    if (world.lev)
        for (level_object& object : world.lev->objects)
            if (object.kind == object_food)
                object.active = 1;
    world.event_count = 0;
    world.food_eaten = 0;
}

static rigid_body make_body(vec2 pos, double mass, double inertia)
{
    rigid_body body = {};
    body.pos = pos;
    body.angle = 0;
    body.spin = 0;
    body.radius = body_radius;
    body.mass = mass;
    body.inertia = inertia;
    body.velocity = { 0, 0 };
    return body;
}

void init_bike(bike_state& bike)
{
    bike.frame = make_body(frame_start, frame_mass, frame_inertia);
    bike.wheel1 = make_body(wheel1_start, wheel1_mass, wheel_inertia);
    bike.wheel2 = make_body(wheel2_start, wheel2_mass, wheel_inertia);
    bike.facing = 0;
    bike.rider = rider_start;
    bike.rider_velocity = { 0, 0 };
    bike.gravity = initial_gravity;
    bike.food_eaten = 0;
    bike.brake_angle1 = 0;
    bike.brake_angle2 = 0;
    bike.kick_cw_on = 0;
    bike.kick_ccw_on = 0;
    bike.kick_cw_time = -1;
    bike.kick_ccw_time = -1;
    bike.kick_cw_spin = -1;
    bike.kick_ccw_spin = -1;
    bike.last_kick_time = -100;
    bike.dead = 0;
    bike.finish_time = 0;
    bike.kick_fade = 0;
    bike.rider_rest = rider_rest_height;
    bike.turn_anim = { 0, -1000, -1000, 0, 0 };
    bike.anchor2 = wheel2_start - frame_start;
    bike.anchor1 = wheel1_start - frame_start;
    apply_controls(bike, {});
    // These two flags are cleared after apply_controls, so they end at zero whatever that call
    // does to them.
    bike.brake_was_on = 0;
    bike.turn_was_on = 0;
}

void place_at_start(const physics_world& world, bike_state& bike)
{
    // Without a built level there is no collision world, and the bike stays at the plain start
    // constants.
    vec2 offset = world.collision ? world.collision->start_offset : vec2{ 0, 0 };
    bike.frame.pos += offset;
    bike.wheel1.pos += offset;
    bike.wheel2.pos += offset;
    bike.rider += offset;
    update_head(bike);
}

vec2 frame_axis(double angle)
{
    struct axis_memo
    {
        bool valid;
        uint64_t angle_bits;    // the bits, so that −0 and NaNs are told apart exactly
        vec2 axis;
    };
    // There is one memo per thread. An angle with the same bits as the last call returns the kept
    // axis without calling exact_sincos.
    thread_local axis_memo memo = { false, 0, { 0, 0 } };
    const uint64_t bits = std::bit_cast<uint64_t>(angle);
    if (!memo.valid || memo.angle_bits != bits)
    {
        const sin_cos sc = exact_sincos(angle);
        memo = { true, bits, { sc.cos, sc.sin } };
    }
    return memo.axis;
}

void update_head(bike_state& bike)
{
    vec2 a = frame_axis(bike.frame.angle);
    vec2 n = perp(a);
    vec2 p = bike.facing == 0 ? bike.rider - head_forward * a : bike.rider + head_forward * a;
    bike.head = p + head_up * n;
}
