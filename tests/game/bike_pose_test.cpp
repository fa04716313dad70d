// Bike and rider pose: what the physics state becomes, the suspension parts, the two-bone limbs
// and the arm swing. Pure geometry, no GL.
#include "game/bike_pose.h"

#include "physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double deg = 0.017453292519943295;
const double tolerance = 2e-5;      // float storage of every point and angle

struct xy
{
    double x, y;
};

xy along(xy base, double length, double angle)
{
    return { base.x + length * std::cos(angle), base.y + length * std::sin(angle) };
}
double dist(xy a, xy b) { return std::hypot(a.x - b.x, a.y - b.y); }
xy at(const bike_sprite& s) { return { s.x, s.y }; }

// Where a limb's second bone ends. A first bone drawn at angle α runs from its joint along
// -(sin α, cos α); the second (turned by its base angle) along +(sin α, cos α), stretched by k.
xy limb_end(const bike_sprite& second, double bone)
{
    double a = second.angle * deg;
    return { second.x + bone * second.stretch_x * std::sin(a), second.y + bone * second.stretch_x * std::cos(a) };
}

// Points the rider is built from, as the drawing defines them (s = -1 when facing).
struct rider_points
{
    xy hip, foot, shoulder, grip;
};
rider_points rider_at(xy F, xy h, double r, bool facing)
{
    double s = facing ? -1 : 1;
    return { along(h, s * 0.78, r - s * 0.9424778), along(F, s * 0.48, r - s * 1.3962634),
             along(h, s * 0.28, r - s * 1.2042772), along(F, s * 0.62, r - s * 3.822271) };
}

// A bike at F turned by r whose head is placed so that the hip lies `leg_reach` from the foot (in
// direction `leg_dir`), at rest: no turn, no swing.
bike_state bike_with_leg(xy F, double r, bool facing, double leg_reach, double leg_dir)
{
    rider_points base = rider_at(F, { 0, 0 }, r, facing);      // hip offset from a head at 0
    xy hip = along(base.foot, leg_reach, leg_dir);
    bike_state b = {};
    b.frame.pos = { F.x, F.y };
    b.frame.angle = r;
    b.head = { hip.x - base.hip.x, hip.y - base.hip.y };
    b.facing = facing;
    b.turn_anim.progress = 1;
    b.kick_fade = 0;
    return b;
}

bike_pose solved(const bike_state& b)
{
    bike_pose pose;
    init(pose, {});
    update(pose, b);
    solve(pose, true, true);
    return pose;
}

// Positive when `joint` lies to the left of the line from `root` to `end`.
double bend_side(xy root, xy joint, xy end)
{
    return (end.x - root.x) * (joint.y - root.y) - (end.y - root.y) * (joint.x - root.x);
}

}

TEST(BikePose, UpdateCopiesThePhysicsState)
{
    bike_state b = {};
    b.frame.pos = { 10.25, -3.5 };
    b.frame.angle = -7;                 // fmod keeps the sign: -7 + 2π
    b.wheel1.pos = { 9, -4 };
    b.wheel1.angle = 1;
    b.wheel2.pos = { 11, -4 };
    b.wheel2.angle = -0.5;
    b.head = { 10.5, -2 };
    b.facing = 1;
    b.turn_anim.progress = 0.25;
    b.last_kick_cw = 1;
    b.kick_fade = 0.75;

    bike_pose pose;
    update(pose, b);
    EXPECT_EQ(pose.bike.x, 10.25f);
    EXPECT_EQ(pose.bike.y, -3.5f);
    EXPECT_EQ(pose.rotation, float(std::fmod(-7.0, 6.283185307179586)));
    EXPECT_LT(pose.rotation, 0);
    EXPECT_EQ(pose.wheel1.angle, -float(1 / deg));
    EXPECT_EQ(pose.wheel2.angle, float(0.5 / deg));
    EXPECT_EQ(pose.wheel2.x, 11.0f);
    EXPECT_EQ(pose.head_point[0], 10.5);
    EXPECT_TRUE(pose.facing);
    EXPECT_TRUE(pose.swing_side);
    EXPECT_EQ(pose.turn, 0.25f);
    EXPECT_EQ(pose.swing, 0.25f);
}

TEST(BikePose, SuspensionHangsFromTheFrameAndReachesItsWheel)
{
    for (bool facing : { false, true })
    {
        SCOPED_TRACE(facing ? "facing" : "not facing");
        bike_state b = bike_with_leg({ 2, 1 }, 0.4, facing, 1.0, 2.0);
        b.wheel1.pos = { 1.1, 0.4 };
        b.wheel2.pos = { 2.9, 0.6 };
        bike_pose pose = solved(b);
        const double r = pose.rotation;
        const xy F = { 2, 1 };

        xy anchor1 = facing ? along(F, -0.59, r + 3.9269907) : along(F, 0.59, r - 3.9269907);
        xy anchor2 = facing ? along(F, -0.45, r + 1.2217305) : along(F, 0.45, r - 1.2217305);
        // Facing over swaps the wheel each part reaches.
        xy target1 = facing ? xy{ 2.9, 0.6 } : xy{ 1.1, 0.4 };
        xy target2 = facing ? xy{ 1.1, 0.4 } : xy{ 2.9, 0.6 };

        EXPECT_NEAR(pose.susp1.x, anchor1.x, tolerance);
        EXPECT_NEAR(pose.susp1.y, anchor1.y, tolerance);
        EXPECT_NEAR(pose.susp1.stretch_x, (facing ? 1 : -1) * dist(anchor1, target1) * 1.09, tolerance);
        EXPECT_EQ(pose.susp1.stretch_y, -1);
        EXPECT_NEAR(pose.susp1.angle, std::atan2(target1.x - anchor1.x, target1.y - anchor1.y) / deg + 270, 1e-3);

        EXPECT_NEAR(pose.susp2.x, anchor2.x, tolerance);
        EXPECT_NEAR(pose.susp2.y, anchor2.y, tolerance);
        EXPECT_NEAR(pose.susp2.stretch_x, (facing ? -1 : 1) * (dist(anchor2, target2) * 1.11 + 0.08), tolerance);
        EXPECT_NEAR(pose.susp2.angle, std::atan2(target2.x - anchor2.x, target2.y - anchor2.y) / deg + 270, 1e-3);
        EXPECT_NEAR(pose.bike.angle, -r / deg, 1e-4);
    }
}

TEST(BikePose, LegReachesTheFootBentWithinReachStraightBeyond)
{
    struct leg_case
    {
        bool facing;
        double reach;
        bool straight;
    };
    const leg_case cases[] = {
        { false, 0.9, false }, { true, 0.9, false },
        { false, 1.2, false }, { true, 1.2, false },    // just inside 1.21
        { false, 1.21, true },                          // at reach: straight, unstretched
        { false, 1.5, true }, { true, 1.5, true },      // beyond: straight and stretched
    };
    for (const leg_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << ", reach " << c.reach);
        const xy F = { 3, -1 };
        bike_pose pose = solved(bike_with_leg(F, 0.3, c.facing, c.reach, 1.9));
        rider_points p = rider_at(F, { pose.head_point[0], pose.head_point[1] }, pose.rotation, c.facing);

        EXPECT_NEAR(pose.thigh.x, p.hip.x, tolerance);
        EXPECT_NEAR(pose.thigh.y, p.hip.y, tolerance);
        xy foot = limb_end(pose.leg, 0.5);
        EXPECT_NEAR(foot.x, p.foot.x, 1e-4);
        EXPECT_NEAR(foot.y, p.foot.y, 1e-4);
        EXPECT_EQ(pose.thigh.stretch_y, 1);
        EXPECT_EQ(pose.leg.stretch_y, 1);
        if (c.straight)
        {
            EXPECT_NEAR(pose.thigh.stretch_x, c.reach / 1.21, 1e-5);
            EXPECT_EQ(pose.leg.stretch_x, pose.thigh.stretch_x);
            EXPECT_EQ(pose.leg.angle, pose.thigh.angle - 180);
        }
        else
        {
            EXPECT_EQ(pose.thigh.stretch_x, 1);
            EXPECT_NEAR(dist(p.hip, at(pose.leg)), 0.71, 1e-5);
        }
    }
}

TEST(BikePose, HandOnTheGripWithoutSwingAndElbowBendsAgainstTheKnee)
{
    for (bool facing : { false, true })
    {
        SCOPED_TRACE(facing ? "facing" : "not facing");
        const xy F = { -2, 5 };
        bike_pose pose = solved(bike_with_leg(F, -0.2, facing, 1.0, 1.7));
        rider_points p = rider_at(F, { pose.head_point[0], pose.head_point[1] }, pose.rotation, facing);
        ASSERT_LT(dist(p.shoulder, p.grip), 0.96);

        EXPECT_NEAR(pose.upper_arm.x, p.shoulder.x, tolerance);
        EXPECT_NEAR(pose.upper_arm.y, p.shoulder.y, tolerance);
        xy hand = limb_end(pose.forearm, 0.39);
        EXPECT_NEAR(hand.x, p.grip.x, 1e-4);
        EXPECT_NEAR(hand.y, p.grip.y, 1e-4);
        EXPECT_EQ(pose.upper_arm.stretch_x, 1);
        EXPECT_EQ(pose.upper_arm.stretch_y, -1);
        EXPECT_EQ(pose.forearm.stretch_y, 1);
        EXPECT_NEAR(dist(p.shoulder, at(pose.forearm)), 0.57, 1e-5);

        // The leg's arc cosines are negated where the arm's are not.
        double knee = bend_side(p.hip, at(pose.leg), p.foot);
        double elbow = bend_side(p.shoulder, at(pose.forearm), p.grip);
        EXPECT_LT(knee * elbow, 0);
    }
}

TEST(BikePose, ArmStretchesStraightWhenTheGripIsOutOfReach)
{
    for (bool facing : { false, true })
    {
        SCOPED_TRACE(facing ? "facing" : "not facing");
        const xy F = { 0, 0 };
        // Head far above the frame: the grip is more than 0.96 from the shoulder.
        bike_state b = bike_with_leg(F, 0.1, facing, 1.0, 1.6);
        b.head.y += 1.5;
        bike_pose pose = solved(b);
        rider_points p = rider_at(F, { pose.head_point[0], pose.head_point[1] }, pose.rotation, facing);
        double d = dist(p.shoulder, p.grip);
        ASSERT_GT(d, 0.96);

        EXPECT_NEAR(pose.upper_arm.stretch_x, d / 0.96, 1e-5);
        EXPECT_EQ(pose.forearm.angle, pose.upper_arm.angle - 180);
        xy hand = limb_end(pose.forearm, 0.39);
        EXPECT_NEAR(hand.x, p.grip.x, 1e-4);
        EXPECT_NEAR(hand.y, p.grip.y, 1e-4);
    }
}

TEST(BikePose, ArmSwingsOutAndBackAfterAKick)
{
    // w rises to 1 at T and falls back to 0 at the end; the hand's distance from the shoulder
    // moves from the grip's distance to M and back.
    struct swing_case
    {
        bool same_side;         // facing equals the side of the kick: M 0.74, T 0.25; else M 1, T 0.18
        float swing;
        double w;
    };
    const swing_case cases[] = {
        { true, 1.0f, 0 },      { true, 0.0f, 0 },      { true, 0.125f, 0.5 },
        { true, 0.25f, 1 },     { true, 0.625f, 0.5 },  { false, 0.09f, 0.5 },
        { false, 0.18f, 1 },    { false, 0.59f, 0.5 },
    };
    for (bool facing : { false, true })
        for (const swing_case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "facing " << facing << ", same side " << c.same_side
                                            << ", swing " << c.swing);
            const xy F = { 1, 1 };
            bike_state b = bike_with_leg(F, 0.25, facing, 1.0, 1.8);
            b.last_kick_cw = c.same_side ? facing : !facing;
            b.kick_fade = 1 - double(c.swing);
            bike_pose pose = solved(b);
            ASSERT_EQ(pose.swing, c.swing);
            rider_points p = rider_at(F, { pose.head_point[0], pose.head_point[1] }, pose.rotation, facing);

            double d = dist(p.shoulder, p.grip);
            double M = c.same_side ? 0.74 : 1.0;
            double reach = d + c.w * (M - d);
            EXPECT_NEAR(dist(p.shoulder, limb_end(pose.forearm, 0.39)), reach, 1e-4);
            if (c.w == 0)
            {
                EXPECT_NEAR(dist(limb_end(pose.forearm, 0.39), p.grip), 0, 1e-4);
            }
        }
}

TEST(BikePose, TargetCloserThanTheBonesAllowFoldsInsteadOfNaN)
{
    // Hip on top of the foot: no triangle exists; the angles must stay numbers.
    bike_pose pose = solved(bike_with_leg({ 0, 0 }, 0, false, 0.0, 0));
    EXPECT_TRUE(std::isfinite(pose.thigh.angle));
    EXPECT_TRUE(std::isfinite(pose.leg.angle));
    EXPECT_TRUE(std::isfinite(pose.leg.x));
}
