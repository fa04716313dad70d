// physics/outcome.h — the end of every step: the head against the ground, the bike's points
// against the level's objects, the event queue, and the run's outcome.
#pragma once

#include "physics/physics_world.h"

// apply_touch results.
constexpr int touch_died = 0;
constexpr int touch_finished = 1;
constexpr int touch_nothing = 2;

// Head against the ground, touch scan, engine values, time_cs, the queue drained through
// apply_touch and the sound listener, then on_outcome: finish (0) before death (1).
void finish_step(physics_world& world, bike_state& bike);

// Index of the first active object (sorted order) closer than radius + 0.4 to `point`, or −1.
int first_touched_object(const physics_world& world, vec2 point, double radius);
// The same for three points (the wheels and the head) in one walk over the objects, which skips
// objects beyond every point's reach by their bounding box: found[k] is always what
// first_touched_object(world, points[k], radii[k]) gives. `world.lev` must be set.
void first_touched_objects(const physics_world& world, const vec2 (&points)[3],
                           const double (&radii)[3], int (&found)[3]);

// Applies a touch of object `index`: touch_died for a killer, touch_finished for the exit once all
// food is taken, touch_nothing otherwise. Food is taken here; an `effect` of 1..4 turns this bike's
// gravity, any other effect leaves it. An index outside the list prints "internal error".
int apply_touch(physics_world& world, int index, bike_state& bike);

// Appends to the queue; a full queue (200) drops the event.
void push_event(physics_world& world, double value, int32_t kind, int32_t object);
// Takes the oldest event; false when the queue is empty.
bool pop_event(physics_world& world, int32_t& kind, double& value, int32_t& object);
