// game/bike_pose.cpp — physics state to sprites: suspension parts, two-bone leg and arm, arm swing,
// and the drawing with the turn-around squash.
#include "game/bike_pose.h"

#include "framework/draw.h"
#include "framework/texture.h"
#include "level/bike_parts.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace {

const double radians_per_degree = 0.017453292519943295;    // π/180
const double two_pi = 6.283185307179586;

// Points and angles are kept in single precision; every trig function and square root runs in
// double on a float argument, the expression around it stays in double and is narrowed once when
// stored. All lengths and angle offsets are single-precision constants.
struct point
{
    float x, y;
};

float degrees(double radians) { return float(radians / radians_per_degree); }

// base + length · (cos a, sin a); a negative length points the other way.
point along(point base, float length, float a)
{
    return { float(base.x + length * std::cos(double(a))), float(base.y + length * std::sin(double(a))) };
}

float distance(point a, point b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    return float(std::sqrt(double(dx * dx + dy * dy)));
}

// Angle of a triangle by the law of cosines, in degrees. A target closer than the difference of the
// two bones has no triangle: the cosine leaves [-1, 1] and the limb folds flat instead of NaN.
float acos_degrees(float cosine)
{
    return degrees(std::acos(std::clamp(double(cosine), -1.0, 1.0)));
}

struct limb_constants
{
    float first, second;            // bone lengths
    float reach;                    // first + second
    float first_squared;            // the single-precision square of `first`
    float second_squared;
    float twice_first;
    float sum_of_squares;
    float twice_product;
    float sign;                     // -1: the arc cosines are negated (the knee bends the other way)
};

// 0.50409996509552 and 0.15209998190402985 are the float squares of 0.71 and 0.39, not the floats
// nearest to 0.5041 and 0.1521.
const limb_constants leg_limb = { 0.71f, 0.5f, 1.21f, 0.50409996509552f, 0.25f, 1.42f,
                                  0.75409996509552f, 0.71f, -1.0f };
const limb_constants arm_limb = { 0.57f, 0.39f, 0.96f, 0.3249f, 0.15209998190402985f, 1.14f,
                                  0.477f, 0.4446f, 1.0f };

// Two-bone solver from `root` to `target`. Bone angles are measured so that a bone drawn at angle α
// runs along -(sin α, cos α) from its joint; the second sprite's base angle is turned by 180, so
// its bone runs along +(sin α, cos α). Out of reach the limb goes straight and both bones stretch.
// The first bone's sprite gets `first_stretch_y` (the upper arm's is mirrored), the second's 1.
void solve_limb(const limb_constants& c, point root, point target, bool facing, bike_sprite& first,
                bike_sprite& second, float first_stretch_y)
{
    float dir = degrees(std::atan2(double(root.x - target.x), double(root.y - target.y)));
    float v = distance(root, target);
    float a, b, k;
    point joint;
    if (v < c.reach)
    {
        a = c.sign * acos_degrees((v * v + c.first_squared - c.second_squared) / (v * c.twice_first));
        b = c.sign * acos_degrees((c.sum_of_squares - v * v) / c.twice_product);
        if (facing)
        {
            a = -a;
            b = -b;
        }
        float gamma = float((90.0f - dir + a) * radians_per_degree);
        joint = along(root, -c.first, gamma);
        k = 1;
    }
    else
    {
        float gamma = float((90.0f - dir) * radians_per_degree);
        joint = along(root, -(v / c.reach * c.first), gamma);
        k = v / c.reach;
        a = 0;
        b = 180;
    }
    first.x = root.x;
    first.y = root.y;
    first.angle = dir - a;
    first.stretch_x = k;
    first.stretch_y = first_stretch_y;
    second.x = joint.x;
    second.y = joint.y;
    second.angle = dir - a - b;
    second.stretch_x = k;
    second.stretch_y = 1;
}

// The sprite for slot `slot` of the set, placed as its part says; narrowed to float once here.
void set_up(bike_sprite& s, const bike_texture_set& textures, bike_texture_slot slot)
{
    const bike_part& part = bike_parts[slot];
    ovk::texture* t = textures[slot];
    bike_part_placement at = placement(part, t ? t->width : 0, t ? t->height : 0);
    s = {};
    s.texture = t;
    s.scale_x = float(at.scale_x);
    s.scale_y = float(at.scale_y);
    s.base_angle = float(part.base_degrees);
}

void draw_part(const bike_sprite& s, bool mirror)
{
    if (!s.texture)
        return;
    ovk::push_translate(s.x, -s.y);
    ovk::rotate(s.angle);
    if (mirror)
        ovk::scale(-1.0f, 1.0f);
    ovk::rotate(s.base_angle);
    ovk::scale(s.scale_x * s.stretch_x, s.scale_y * s.stretch_y);
    ovk::draw_texture(*s.texture);
}

// Squeezes everything drawn next along the frame's axis, about the frame's position.
void push_squash(const bike_pose& pose, float q)
{
    ovk::push_matrix();
    ovk::translate(pose.bike.x, -pose.bike.y);
    ovk::rotate(pose.bike.angle);
    ovk::scale(q, 1.0f);
    ovk::rotate(-pose.bike.angle);
    ovk::translate(-pose.bike.x, pose.bike.y);
}

}

void init(bike_pose& pose, const bike_texture_set& t)
{
    pose = {};
    set_up(pose.bike, t, bike_slot_bike);
    set_up(pose.wheel1, t, bike_slot_wheel);
    set_up(pose.wheel2, t, bike_slot_wheel);
    set_up(pose.susp1, t, bike_slot_susp1);
    set_up(pose.susp2, t, bike_slot_susp2);
    set_up(pose.head, t, bike_slot_head);
    set_up(pose.body, t, bike_slot_body);
    set_up(pose.upper_arm, t, bike_slot_upper_arm);
    set_up(pose.forearm, t, bike_slot_forearm);
    set_up(pose.thigh, t, bike_slot_thigh);
    set_up(pose.leg, t, bike_slot_leg);
}

void update(bike_pose& pose, const bike_state& bike)
{
    pose.bike.x = float(bike.frame.pos.x);
    pose.bike.y = float(bike.frame.pos.y);
    pose.rotation = float(std::fmod(bike.frame.angle, two_pi));
    pose.wheel1.x = float(bike.wheel1.pos.x);
    pose.wheel1.y = float(bike.wheel1.pos.y);
    pose.wheel1.angle = -degrees(bike.wheel1.angle);
    pose.wheel2.x = float(bike.wheel2.pos.x);
    pose.wheel2.y = float(bike.wheel2.pos.y);
    pose.wheel2.angle = -degrees(bike.wheel2.angle);
    pose.head_point[0] = bike.head.x;
    pose.head_point[1] = bike.head.y;
    pose.facing = bike.facing != 0;
    pose.turn = float(bike.turn_anim.progress);
    pose.swing_side = bike.last_kick_cw != 0;
    pose.swing = float(1 - bike.kick_fade);
}

// Puts a suspension part at its frame anchor, turned towards its wheel and mirrored vertically;
// returns the anchor-to-wheel distance, from which each part sets its own stretch.
static float hang_suspension(bike_sprite& part, point anchor, point target)
{
    part.x = anchor.x;
    part.y = anchor.y;
    part.angle = degrees(std::atan2(double(target.x - anchor.x), double(target.y - anchor.y))) + 270.0f;
    part.stretch_y = -1;
    return distance(anchor, target);
}

void solve(bike_pose& pose, bool with_bike, bool with_rider)
{
    // The pose formulas' own letters: r the frame's rotation in radians and R in degrees, F the
    // frame's position, s the sign that turning round flips.
    const bool facing = pose.facing;
    const float r = pose.rotation;
    const float R = degrees(r);
    const point F = { pose.bike.x, pose.bike.y };
    // The upper sign of the ∓ / ± pairs holds when facing.
    const float s = facing ? -1.0f : 1.0f;

    if (with_bike)
    {
        pose.bike.angle = -R;

        // Each suspension part hangs from an anchor on the frame and is stretched to reach its wheel;
        // turning round swaps which wheel each part reaches. The anchors lie 225° (3.9269907 rad)
        // and 70° (1.2217305 rad) round from the frame's angle.
        point anchor1 = facing ? along(F, -0.59f, r + 3.9269907f) : along(F, 0.59f, r - 3.9269907f);
        point target1 = facing ? point{ pose.wheel2.x, pose.wheel2.y } : point{ pose.wheel1.x, pose.wheel1.y };
        float len1 = hang_suspension(pose.susp1, anchor1, target1);
        pose.susp1.stretch_x = (facing ? 1.0f : -1.0f) * len1 * 1.09f;

        point anchor2 = facing ? along(F, -0.45f, r + 1.2217305f) : along(F, 0.45f, r - 1.2217305f);
        point target2 = facing ? point{ pose.wheel1.x, pose.wheel1.y } : point{ pose.wheel2.x, pose.wheel2.y };
        float len2 = hang_suspension(pose.susp2, anchor2, target2);
        pose.susp2.stretch_x = (facing ? -1.0f : 1.0f) * (len2 * 1.11f + 0.08f);
    }

    if (!with_rider)
        return;

    const point h = { float(pose.head_point[0]), float(pose.head_point[1]) };
    pose.head.x = h.x;
    pose.head.y = h.y;
    pose.head.angle = pose.bike.angle;
    pose.body.x = h.x;
    pose.body.y = h.y;
    pose.body.angle = pose.bike.angle;

    point hip = along(h, s * 0.78f, r - s * 0.9424778f);
    point foot = along(F, s * 0.48f, r - s * 1.3962634f);
    solve_limb(leg_limb, hip, foot, facing, pose.thigh, pose.leg, 1);

    point shoulder = along(h, s * 0.28f, r - s * 1.2042772f);
    point grip = along(F, s * 0.62f, r - s * 3.822271f);
    float dist = distance(shoulder, grip);

    float theta;
    if (facing)
    {
        float psi = degrees(std::atan2(double(grip.x - shoulder.x), double(shoulder.y - grip.y)));
        theta = psi - R + 90.0f;
    }
    else
    {
        float psi = degrees(std::atan2(double(shoulder.y - grip.y), double(shoulder.x - grip.x)));
        theta = 180.0f - (psi - R);
    }

    // After a kick the hand leaves the grip, swings out and comes back: w rises from 0 to 1 over
    // the first T of the swing and falls back to 0 over the rest.
    float M, L, T;
    if (facing == pose.swing_side)
    {
        M = 0.74f;
        L = 160.0f;
        T = 0.25f;
    }
    else
    {
        M = 1.0f;
        L = -60.0f;
        T = 0.18f;
    }
    const float p = pose.swing;
    float w;
    if (p == 1.0f)
        w = 0;
    else if (p < T)
        w = p / T;
    else
        w = 1.0f - (p - T) / (1.0f - T);
    theta = theta + L * w;
    float Q = dist + w * (M - dist);

    point hand;
    if (facing)
    {
        float c = float(r + theta * radians_per_degree);
        hand = along(shoulder, -Q, c);
    }
    else
    {
        float c = float(r - theta * radians_per_degree);
        hand = along(shoulder, Q, c);
    }
    solve_limb(arm_limb, shoulder, hand, facing, pose.upper_arm, pose.forearm, -1);
}

void draw(const bike_pose& pose, bool with_bike, bool with_rider)
{
    // -1 at the start of a turn, 0 half-way (the bike seen edge-on), 1 at its end.
    const float q = float(std::sin(double(float((2.0f * pose.turn - 1.0f) * 90.0f * radians_per_degree))));
    const bool mirror = pose.facing;

    if (with_bike)
    {
        if (pose.turn >= 1)
        {
            draw_part(pose.wheel1, false);
            draw_part(pose.wheel2, false);
        }
        push_squash(pose, q);
        draw_part(pose.susp1, mirror);
        if (pose.turn < 1)
        {
            ovk::pop_matrix();
            draw_part(pose.wheel1, false);
            draw_part(pose.wheel2, false);
            push_squash(pose, q);
        }
        draw_part(pose.susp2, mirror);
        draw_part(pose.bike, mirror);
    }
    if (with_rider)
    {
        draw_part(pose.head, mirror);
        draw_part(pose.thigh, mirror);
        draw_part(pose.leg, mirror);
        draw_part(pose.body, mirror);
        draw_part(pose.upper_arm, mirror);
        draw_part(pose.forearm, mirror);
    }
    if (with_bike)
        ovk::pop_matrix();
}
