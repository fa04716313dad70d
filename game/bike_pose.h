// game/bike_pose.h — the bike and its rider as eleven textured sprites: the physics gives the frame,
// the wheels and the head point; the suspension parts, the limbs and the arm's swing after a
// rotation kick are derived here.
// World units with y up; sprites are placed at (x, -y) under the scene's world transform, so every
// sprite angle (degrees, as handed to rotate) already carries that flip.
#pragma once

#include "level/asset_set.h"

namespace ovk { class texture; }
struct bike_state;

// One drawn part.
struct bike_sprite
{
    ovk::texture* texture = nullptr;    // not owned; null is never drawn
    float scale_x = 0, scale_y = 0;     // world units per texture pixel
    float base_angle = 0;               // degrees, applied after the facing mirror
    float x = 0, y = 0;                 // world position of the texture's pivot
    float angle = 0;                    // degrees, set every frame
    float stretch_x = 1, stretch_y = 1; // per-frame multipliers of the scale
};

struct bike_pose
{
    bike_sprite bike;                   // x, y: frame position; angle: frame angle in degrees
    bike_sprite wheel1, wheel2;
    bike_sprite susp1, susp2;
    float rotation = 0;                 // frame angle, radians, reduced by fmod 2π (keeps its sign)
    double head_point[2] = {};          // the rider's head from the physics
    bike_sprite head, body;
    bike_sprite upper_arm, forearm, thigh, leg;
    float turn = 1;                     // 0..1 turn-around animation; 1 when none runs
    float swing = 1;                    // 0..1 arm swing after a kick; 1 when none runs
    bool facing = false;
    bool swing_side = false;            // the last kick was clockwise
};

// Gives every sprite its texture and its part's scales and base angle (level/bike_parts.h). The
// wheel and head scales follow their textures' widths; a missing texture (or one of width 0) gets
// scale 0 there.
void init(bike_pose& pose, const bike_texture_set& textures);

// Copies the frame, wheels, head point, facing and the turn and swing clocks from the physics.
void update(bike_pose& pose, const bike_state& bike);

// Derives the frame angle and suspension parts (`with_bike`) and the head, body and limbs
// (`with_rider`). Pure arithmetic: no GL.
void solve(bike_pose& pose, bool with_bike, bool with_rider);

// Draws under the caller's transform and colour; the rider is squashed with the bike during a
// turn. Leaves the matrix stack as it found it.
void draw(const bike_pose& pose, bool with_bike, bool with_rider);
