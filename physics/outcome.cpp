// physics/outcome.cpp — the end of a step: head against the ground, touches of the level's
// objects, the event queue drained through the objects' effects and the sound listener, and the
// run's outcome reported to the owner.
#include "physics/outcome.h"

#include "physics/exact_math.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// exp(−x) for the engine pitch. The wheel's spin often stays the same from step to step (at rest,
// or beyond the pitch's top), so the last answer is kept: the same value, without the call.
double pitch_decay(double x)
{
    struct decay_memo
    {
        bool valid;
        uint64_t x_bits;
        double value;
    };
    thread_local decay_memo memo = { false, 0, 0 };
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (!memo.valid || memo.x_bits != bits)
        memo = { true, bits, exact_exp(-x) };
    return memo.value;
}

} // namespace

void push_event(physics_world& world, double value, int32_t kind, int32_t object)
{
    if (world.event_count < 0 || world.event_count >= max_events)
        return;
    int i = world.event_count++;
    world.event_value[i] = value;
    world.event_kind[i] = kind;
    world.event_object[i] = object;
}

bool pop_event(physics_world& world, int32_t& kind, double& value, int32_t& object)
{
    if (world.event_count <= 0)
        return false;
    assert(world.event_count <= max_events);
    kind = world.event_kind[0];
    value = world.event_value[0];
    object = world.event_object[0];
    int rest = --world.event_count;
    for (int i = 0; i < rest; ++i)
    {
        world.event_value[i] = world.event_value[i + 1];
        world.event_kind[i] = world.event_kind[i + 1];
        world.event_object[i] = world.event_object[i + 1];
    }
    return true;
}

int first_touched_object(const physics_world& world, vec2 point, double radius)
{
    if (!world.lev)
        return -1;
    const std::vector<level_object>& objects = world.lev->objects;
    const double reach = radius + object_reach;
    const double reach_squared = reach * reach;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const level_object& o = objects[i];
        if (!o.active)
            continue;
        double dx = point.x - o.x;
        double dy = point.y - o.y;
        if (dx * dx + dy * dy < reach_squared)
            return int(i);
    }
    return -1;
}

int apply_touch(physics_world& world, int index, bike_state& bike)
{
    if (!world.lev || index < 0 || size_t(index) >= world.lev->objects.size())
    {
        std::printf("internal error\n");
        return touch_nothing;
    }
    level_object& object = world.lev->objects[size_t(index)];
    switch (object.kind)
    {
    case object_killer:
        return touch_died;
    case object_food:
        object.active = 0;
        bike.food_eaten += 1;
        world.food_eaten += 1;
        push_event(world, 0.99, event_food, -1);
        // The effect comes from the level file: only 1..4 name a gravity direction.
        if (object.effect >= 1 && object.effect <= 4)
            bike.gravity = object.effect - 1;
        return touch_nothing;
    case object_exit:
    {
        int32_t food_total = world.collision ? world.collision->food_total : 0;
        return food_total <= world.food_eaten ? touch_finished : touch_nothing;
    }
    default:
        return touch_nothing;
    }
}

// first_touched_object for the bike's three points in one walk over the objects: the same
// answers, one pass instead of three.
void first_touched_objects(const physics_world& world, const vec2 (&points)[3],
                           const double (&radii)[3], int (&found)[3])
{
    found[0] = found[1] = found[2] = -1;
    const std::vector<level_object>& objects = world.lev->objects;
    double reach_squared[3];
    for (int k = 0; k < 3; ++k)
    {
        const double reach = radii[k] + object_reach;
        reach_squared[k] = reach * reach;
    }
    // An object farther than the largest reach beyond the points' bounding box, on either axis,
    // is out of every point's reach, and the test below would say so: rounding is monotonic, so
    // |p.x − o.x| ≥ o.x − max x holds for the rounded differences too, and one squared component
    // of at least reach² already fails it. A NaN anywhere makes a comparison false: no skip.
    double low_x = points[0].x, high_x = points[0].x, low_y = points[0].y, high_y = points[0].y;
    double reach_max = radii[0] + object_reach;
    for (int k = 1; k < 3; ++k)
    {
        low_x = points[k].x < low_x ? points[k].x : low_x;
        high_x = points[k].x > high_x ? points[k].x : high_x;
        low_y = points[k].y < low_y ? points[k].y : low_y;
        high_y = points[k].y > high_y ? points[k].y : high_y;
        const double reach = radii[k] + object_reach;
        reach_max = reach > reach_max ? reach : reach_max;
    }
    int missing = 3;
    for (size_t i = 0; i < objects.size() && missing > 0; ++i)
    {
        const level_object& o = objects[i];
        if (!o.active)
            continue;
        if (o.x - high_x >= reach_max || low_x - o.x >= reach_max || o.y - high_y >= reach_max
            || low_y - o.y >= reach_max)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            if (found[k] != -1)
                continue;
            double dx = points[k].x - o.x;
            double dy = points[k].y - o.y;
            if (dx * dx + dy * dy < reach_squared[k])
            {
                found[k] = int(i);
                --missing;
            }
        }
    }
}

// Queues a touch event for every point that reaches an object, looked up before anything changes.
// Taken food is deactivated at once and the scan runs again, so one step can take several food
// objects and find what lies behind them. Food reached by two points in one pass is queued once:
// taken twice it would count twice towards the exit.
static void touch_scan(physics_world& world, bike_state& bike)
{
    if (!world.lev)
        return;
    const vec2 points[3] = { bike.wheel1.pos, bike.wheel2.pos, bike.head };
    const double radii[3] = { bike.wheel1.radius, bike.wheel2.radius, head_radius };
    bool took_food;
    do
    {
        int touched[3];
        first_touched_objects(world, points, radii, touched);
        took_food = false;
        for (int index : touched)
        {
            if (index == -1)
                continue;
            assert(size_t(index) < world.lev->objects.size());
            level_object& object = world.lev->objects[size_t(index)];
            if (object.kind == object_food)
            {
                if (!object.active)
                    continue;
                object.active = 0;
                took_food = true;
            }
            push_event(world, 0, event_touch, index);
        }
    } while (took_food);
}

[[gnu::flatten]] void finish_step(physics_world& world, bike_state& bike)
{
    const double time = world.time;
    if (world.collision && find_contacts(*world.collision, bike.head, head_radius).count > 0)
    {
        // Events queued in this step stay queued: the next step of any bike drains them.
        bike.impact = 0;
        bike.engine_pitch = -1;
        bike.engine_on = 0;
        bike.sound.engine(bike, time);
        bike.dead = 1;
        world.on_outcome(outcome_died, 0);
        return;
    }

    touch_scan(world, bike);

    bike.impact = world.max_impact;

    double w = bike.facing == 1 ? bike.wheel1.spin : bike.wheel2.spin;
    double x = std::fabs(w) * 0.025;
    // Beyond 30 the pitch is held at its top: exp(−403) vanishes against 2, so it is exactly 2.
    if (x > 30)
        x = 403;
    bike.engine_pitch = 2 - pitch_decay(x);
    bike.engine_on = bike.throttle;
    bike.sound.engine(bike, time);

    // The conversion truncates towards zero.
    bike.time_cs = int32_t((seconds_per_time_unit * time) * 100);

    int32_t kind, object;
    double value;
    while (pop_event(world, kind, value, object))
    {
        if (object >= 0)
        {
            int result = apply_touch(world, object, bike);
            if (result == touch_finished)
                bike.finish_time = bike.time_cs;
            else if (result == touch_died)
                bike.dead = 1;
        }
        bike.sound.event(time, int8_t(kind), float(value), int16_t(object));
    }

    if (bike.finish_time > 0)
        world.on_outcome(outcome_finished, bike.finish_time);
    if (bike.dead)
        world.on_outcome(outcome_died, 0);
}
