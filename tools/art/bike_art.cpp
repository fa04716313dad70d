// tools/art/bike_art.cpp — the bike and rider, part by part, each in the frame its placement
// (level/bike_parts.h) gives it.
#include "tools/art/bike_art.h"

#include "level/bike_parts.h"
#include "tools/art/palette.h"
#include "tools/art/shapes.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

// Outline width of the bike and rider drawings, level units (about 3 to 5 pixels).
const double part_outline = 0.011;

// The part's placement for its own picture.
bike_part_placement own_placement(const bike_part& part)
{
    return placement(part, part.width, part.height);
}

// The pivot of the part's own picture, pixels from the top-left.
point own_pivot(const bike_part& part)
{
    bike_part_placement at = own_placement(part);
    return { double(at.pivot_x), double(at.pivot_y) };
}

// Pixels -> bike coordinates for a part drawn rigidly with the frame at facing 0 and angle 0:
// the game rotates the part by its base angle in the y-down screen frame after scaling it.
pixel_map rigid_part_map(const bike_part& part)
{
    bike_part_placement at = own_placement(part);
    double b = part.base_degrees * pi / 180;
    point xs = { at.scale_x * std::cos(b), -at.scale_x * std::sin(b) };
    point ys = { -at.scale_y * std::sin(b), -at.scale_y * std::cos(b) };
    return { -1 * (at.pivot_x * xs + at.pivot_y * ys), xs, ys };
}

// Pixels -> bone coordinates for a limb: x runs from the pivot joint (0) towards the far joint
// (the bone's length) along the picture's -x axis, y is the picture's -y axis in level units.
pixel_map bone_map(const bike_part& part)
{
    bike_part_placement at = own_placement(part);
    return { { at.pivot_x * at.scale_x, at.pivot_y * at.scale_y },
             { -at.scale_x, 0 },
             { 0, -at.scale_y } };
}

// A shape with the common dark outline around it, filled with `fill`.
void inked(canvas& c, const shape& s, const paint& fill, double outline = part_outline)
{
    c.fill(rounded(s, outline), ink);
    c.fill(s, fill);
}
void inked(canvas& c, const shape& s, colour fill, double outline = part_outline)
{
    inked(c, s, solid(fill), outline);
}

// A line of round dabs from a to b (springs, vents, fins).
void stripes(canvas& c, point a, point b, point across, int count, double radius, colour col)
{
    for (int i = 0; i < count; ++i)
    {
        point m = lerp(a, b, (i + 0.5) / count);
        c.fill(capsule(m - 0.5 * across, m + 0.5 * across, radius), col);
    }
}

// BIKE.PNG: frame, engine, tank, seat, tail, exhaust, rear shock, peg, headlight. Wheels at
// (±0.85, -0.6), fork top at (-0.417, 0.417) and swingarm pivot at (0.154, -0.423), front at -x.
// The picture's top and left edges pass close to the fork, so nothing is drawn beyond it.
canvas bike_frame_canvas()
{
    const bike_part& part = bike_parts[bike_slot_bike];
    canvas c(part.width, part.height, rigid_part_map(part));
    point pivot_bolt = { 0.154, -0.423 };

    // Rear shock absorber behind everything: yellow spring around a dark rod.
    point shock_top = { 0.31, 0.14 }, shock_bottom = { 0.40, -0.40 };
    inked(c, capsule(shock_top, shock_bottom, 0.02), metal_darker);
    {
        point along = shock_bottom - shock_top;
        point across = rotated((1 / length(along)) * along, pi / 2);
        inked(c, capsule(lerp(shock_top, shock_bottom, 0.18), lerp(shock_top, shock_bottom, 0.8),
                         0.045),
              spring_yellow);
        stripes(c, lerp(shock_top, shock_bottom, 0.18), lerp(shock_top, shock_bottom, 0.8),
                0.075 * across, 7, 0.007, hex(0xc4901a));
    }

    // Frame tubes.
    colour tube = metal_darker;
    shape tubes = unite({ capsule({ -0.37, 0.27 }, { 0.32, 0.19 }, 0.026),
                          capsule({ -0.37, 0.25 }, { -0.22, -0.30 }, 0.03),
                          capsule({ -0.22, -0.30 }, { -0.02, -0.43 }, 0.026),
                          capsule({ -0.02, -0.43 }, pivot_bolt, 0.026),
                          capsule({ 0.32, 0.19 }, pivot_bolt, 0.03),
                          capsule({ 0.26, 0.17 }, { 0.86, 0.15 }, 0.018),
                          capsule({ 0.25, -0.02 }, { 0.78, 0.14 }, 0.015) });
    inked(c, tubes, linear({ 0, 0.3 }, tint(tube, 0.25), { 0, -0.4 }, tube));

    // Engine: crankcase, cylinder leaning forward with fins, side cover.
    shape crankcase = rounded(polygon({ { -0.25, -0.08 }, { 0.08, -0.06 }, { 0.15, -0.2 },
                                        { 0.08, -0.38 }, { -0.16, -0.39 }, { -0.27, -0.26 } }),
                              0.025);
    inked(c, crankcase, linear({ 0, -0.05 }, metal, { 0, -0.4 }, metal_dark));
    point cylinder = { -0.15, 0.0 };
    shape head = rounded(rectangle(cylinder, 0.1, 0.075, 0.35), 0.015);
    inked(c, head, linear({ -0.2, 0.08 }, metal, { -0.1, -0.08 }, metal_dark));
    for (int i = 0; i < 4; ++i)
    {
        point m = cylinder + rotated({ -0.07 + 0.045 * i, 0 }, 0.35);
        point a = m + rotated({ 0, -0.062 }, 0.35), b = m + rotated({ 0, 0.062 }, 0.35);
        c.fill(capsule(a, b, 0.007), metal_darker);
    }
    inked(c, circle({ -0.03, -0.25 }, 0.085), radial({ -0.06, -0.22 }, 0.11, metal, metal_dark));
    c.fill(circle({ -0.03, -0.25 }, 0.03), metal_darker);

    // Exhaust: header pipe past the engine into the silencer under the tail.
    shape header = unite({ capsule({ -0.29, 0.0 }, { -0.25, -0.14 }, 0.022),
                           capsule({ -0.25, -0.14 }, { 0.1, -0.13 }, 0.022),
                           capsule({ 0.1, -0.13 }, { 0.46, 0.03 }, 0.022) });
    inked(c, header, linear({ 0, 0.02 }, metal, { 0, -0.02 }, metal_dark));
    shape silencer = capsule({ 0.46, 0.04 }, { 0.97, 0.11 }, 0.047);
    inked(c, silencer, linear({ 0.7, 0.14 }, metal, { 0.7, 0.0 }, metal_dark));
    c.fill(capsule({ 0.52, 0.085 }, { 0.9, 0.135 }, 0.01), with_alpha(plate_white, 0.6));
    c.fill(circle({ 0.97, 0.11 }, 0.022), metal_darker);

    // Radiator shroud with vents, then the tank over it.
    shape shroud = rounded(polygon({ { -0.42, 0.19 }, { -0.12, 0.15 }, { -0.06, -0.01 },
                                     { -0.3, -0.08 }, { -0.44, 0.07 } }),
                           0.02);
    inked(c, shroud, linear({ -0.3, 0.2 }, bike_red_light, { -0.2, -0.08 }, bike_red_dark));
    for (int i = 0; i < 3; ++i)
    {
        point a = { -0.36 + 0.07 * i, 0.1 }, b = { -0.3 + 0.07 * i, -0.02 };
        c.fill(capsule(a, b, 0.011), bike_red_dark);
    }
    shape tank = rounded(polygon({ { -0.38, 0.3 }, { -0.1, 0.35 }, { 0.17, 0.3 }, { 0.2, 0.19 },
                                   { -0.04, 0.11 }, { -0.33, 0.13 } }),
                         0.03);
    inked(c, tank, linear({ 0, 0.38 }, bike_red_light, { 0, 0.1 }, bike_red));
    c.fill(capsule({ -0.28, 0.3 }, { 0.06, 0.32 }, 0.014), with_alpha(plate_white, 0.55));
    c.fill(capsule({ -0.24, 0.2 }, { 0.1, 0.2 }, 0.022), with_alpha(plate_white, 0.9));

    // Side panel with its plate: a star, which reads the same when the bike turns round.
    shape panel = rounded(polygon({ { 0.22, 0.22 }, { 0.7, 0.2 }, { 0.63, -0.02 }, { 0.29, -0.03 } }),
                          0.025);
    inked(c, panel, linear({ 0, 0.24 }, bike_red, { 0, -0.04 }, bike_red_dark));
    inked(c, ellipse({ 0.46, 0.095 }, 0.125, 0.075), plate_white, 0.008);
    std::vector<point> star;
    for (int i = 0; i < 10; ++i)
        star.push_back(point{ 0.46, 0.092 } + polar(i % 2 ? 0.026 : 0.062, pi / 2 + i * pi / 5));
    inked(c, polygon(star), bike_red, 0.007);

    // Seat, then the tail sweeping up over the rear wheel.
    shape tail = rounded(polygon({ { 0.62, 0.23 }, { 1.17, 0.15 }, { 1.18, 0.11 }, { 0.96, 0.07 },
                                   { 0.62, 0.11 } }),
                         0.02);
    inked(c, tail, linear({ 0, 0.26 }, bike_red_light, { 0, 0.06 }, bike_red_dark));
    shape seat = rounded(polygon({ { 0.06, 0.28 }, { 0.42, 0.27 }, { 0.9, 0.25 }, { 0.91, 0.215 },
                                   { 0.42, 0.215 }, { 0.1, 0.225 } }),
                         0.024);
    inked(c, seat, linear({ 0, 0.31 }, rubber_light, { 0, 0.2 }, rubber));
    c.fill(capsule({ 0.2, 0.285 }, { 0.8, 0.265 }, 0.008), with_alpha(metal, 0.45));

    // Foot peg, swingarm pivot bolt and the headlight plate in front of the fork.
    inked(c, capsule({ 0.03, -0.472 }, { 0.13, -0.476 }, 0.017), rubber_light);
    inked(c, circle(pivot_bolt, 0.032), metal);
    c.fill(circle(pivot_bolt, 0.013), metal_darker);
    shape plate = rounded(polygon({ { -0.565, 0.19 }, { -0.47, 0.26 }, { -0.44, 0.09 },
                                    { -0.53, 0.05 } }),
                          0.02);
    inked(c, plate, linear({ -0.5, 0.28 }, plate_white, { -0.5, 0.03 }, helmet_shade));
    inked(c, circle({ -0.505, 0.15 }, 0.045), radial({ -0.52, 0.17 }, 0.06, hex(0xfff6c8), sun_yellow),
          0.008);
    return c;
}

// SUSP1.PNG, the fork: from its top (the pivot, x = 237) to the front hub at x = 237 - 223.8,
// a distance that the pose keeps whatever the fork's stretch. Only 10 pixels above the axis.
canvas fork_canvas()
{
    const bike_part& part = bike_parts[bike_slot_susp1];
    // Units: x = pixels along the fork from the top, y = pixels across.
    canvas c(part.width, part.height,
             { { double(part.pivot_x), double(-part.pivot_y) }, { -1, 0 }, { 0, 1 } });
    double hub = 223.8;
    double o = 2.2;  // outline in pixels, so that the widest piece stays inside 9 pixels
    inked(c, capsule({ -8, 0 }, { hub * 0.62, 0 }, 4.6), linear({ 0, -4 }, metal, { 0, 4 }, metal_dark), o);
    inked(c, capsule({ hub * 0.5, 0 }, { hub, 0 }, 6.4),
          linear({ 0, -6 }, metal_dark, { 0, 6 }, metal_darker), o);
    c.fill(capsule({ hub * 0.53, -2.8 }, { hub * 0.95, -2.8 }, 1.2), with_alpha(metal, 0.6));
    inked(c, circle({ hub, 0 }, 6.4), metal, o);
    c.fill(circle({ hub, 0 }, 2.6), metal_darker);
    // Triple clamp and bar clamp at the top.
    inked(c, rounded(rectangle({ 4, 0 }, 8, 5), 1.5), metal_dark, o);
    return c;
}

// SUSP2.PNG, the swingarm: from the pivot (x = 0, the frame's pivot bolt) to the rear hub about
// 210 pixels along; nothing can be drawn behind x = 0.
canvas swingarm_canvas()
{
    const bike_part& part = bike_parts[bike_slot_susp2];
    canvas c(part.width, part.height, { { 0, double(-part.pivot_y) }, { 1, 0 }, { 0, 1 } });
    double hub = 210;
    double o = part_outline / part.scale_y;
    // The frame's pivot bolt covers the first pixels.
    shape arm = tapered({ 13, 0 }, 8.5, { hub, 0 }, 6.5);
    inked(c, arm, linear({ 0, -8 }, metal, { 0, 8 }, metal_dark), o);
    c.fill(capsule({ 20, -3.5 }, { hub - 16, -2.5 }, 1.4), with_alpha(plate_white, 0.5));
    inked(c, circle({ hub, 0 }, 9.5), metal_darker, o);
    c.fill(circle({ hub, 0 }, 4), metal);
    return c;
}

// WHEEL.PNG: knobbly tyre, silver rim, five red spokes so that rolling shows.
canvas wheel_canvas()
{
    const bike_part& part = bike_parts[bike_slot_wheel];
    canvas c(part.width, part.height, centred_map(own_pivot(part), own_placement(part).scale_x));
    double tyre = 0.296 - 0.012;
    c.fill(circle({ 0, 0 }, tyre + 0.011), ink);
    // Tread knobs around the tyre.
    for (int i = 0; i < 24; ++i)
    {
        double a = i * 2 * pi / 24;
        c.fill(rounded(rectangle(polar(tyre - 0.01, a), 0.012, 0.018, a), 0.008), ink);
    }
    c.fill(circle({ 0, 0 }, tyre), radial({ 0, 0 }, tyre, rubber, rubber_light));
    for (int i = 0; i < 24; ++i)
    {
        double a = (i + 0.5) * 2 * pi / 24;
        c.fill(capsule(polar(tyre - 0.035, a), polar(tyre - 0.01, a), 0.006), rubber);
    }
    double rim = 0.218;
    c.fill(circle({ 0, 0 }, rim + 0.01), ink);
    c.fill(cut(circle({ 0, 0 }, rim), circle({ 0, 0 }, rim - 0.03)),
           radial({ 0, 0 }, rim, metal_dark, metal));
    c.fill(band(circle({ 0, 0 }, rim - 0.03), 0.005), ink);
    for (int i = 0; i < 5; ++i)
    {
        double a = pi / 2 + i * 2 * pi / 5;
        shape spoke = tapered(polar(0.03, a), 0.03, polar(rim - 0.03, a), 0.016);
        inked(c, spoke, linear(polar(0.05, a), bike_red_light, polar(rim, a), bike_red));
    }
    inked(c, circle({ 0, 0 }, 0.055), radial({ -0.015, 0.015 }, 0.06, metal, metal_dark));
    c.fill(circle({ 0, 0 }, 0.02), metal_darker);
    return c;
}

}

void draw_helmet(canvas& c, colour glass, double outline)
{
    shape dome = circle({ 0.01, 0.012 }, 0.118);
    shape chin = rounded(polygon({ { -0.1, -0.01 }, { -0.115, -0.08 }, { -0.035, -0.115 },
                                   { 0.08, -0.09 } }),
                         0.02);
    shape peak = rounded(polygon({ { -0.03, 0.115 }, { -0.128, 0.088 }, { -0.125, 0.064 },
                                   { 0.0, 0.07 } }),
                         0.012);
    shape shell = unite(dome, chin);
    c.fill(rounded(unite(shell, peak), outline), ink);
    c.fill(shell, radial({ -0.02, 0.06 }, 0.17, helmet_white, helmet_shade));
    // Red stripe over the crown, blue chin trim.
    c.fill(intersect(band(circle({ 0.03, -0.02 }, 0.11), 0.018), dome), bike_red);
    c.fill(intersect(band(polygon({ { -0.14, -0.05 }, { 0.1, -0.13 }, { 0.2, -0.3 }, { -0.2, -0.3 } }),
                          0.012),
                     shell),
           suit_blue);
    c.fill(peak, linear({ 0, 0.11 }, bike_red_light, { 0, 0.06 }, bike_red));
    // Goggles: strap, then the glass with a glint.
    c.fill(capsule({ -0.06, 0.02 }, { 0.12, 0.035 }, 0.016), ink);
    shape lens = rounded(polygon({ { -0.115, 0.045 }, { -0.04, 0.05 }, { -0.04, -0.005 },
                                   { -0.11, -0.01 } }),
                         0.014);
    c.fill(rounded(lens, outline), ink);
    c.fill(lens, linear({ -0.1, 0.06 }, tint(glass, 0.35), { -0.05, -0.02 }, glass));
    c.fill(capsule({ -0.105, 0.04 }, { -0.085, 0.045 }, 0.006), with_alpha(plate_white, 0.85));
}

namespace {

// HEAD.PNG: the helmet with the rider's own dark glass.
canvas head_canvas()
{
    const bike_part& part = bike_parts[bike_slot_head];
    canvas c(part.width, part.height, centred_map(own_pivot(part), own_placement(part).scale_x));
    draw_helmet(c, visor_glass, part_outline);
    return c;
}

// BODY.PNG: the torso from the neck to the hip, in bike coordinates about the head point (the
// pose puts the pivot there). Shoulder at (0.1, -0.26), hip at (0.458, -0.631).
canvas body_canvas()
{
    const bike_part& part = bike_parts[bike_slot_body];
    canvas c(part.width, part.height, rigid_part_map(part));
    // The spine runs behind the shoulder-hip line: towards the belly the picture ends 0.26
    // units from the head.
    point chest = { 0.094, -0.217 }, pelvis = { 0.459, -0.577 };
    shape torso = tapered(chest, 0.125, pelvis, 0.085);
    point spine = pelvis - chest;
    point belly_side = rotated((1 / length(spine)) * spine, -pi / 2);
    inked(c, torso, linear(chest - 0.12 * belly_side, suit_blue_light, chest + 0.13 * belly_side,
                           suit_blue_dark));
    // Pants from the belt down, a white racing stripe along the back.
    shape pants = intersect(torso, half_plane(chest + 0.74 * spine, spine));
    c.fill(pants, suit_blue_dark);
    c.fill(intersect(band(half_plane(chest + 0.74 * spine, spine), 0.01), torso), ink);
    c.fill(intersect(capsule(chest - 0.075 * belly_side, pelvis - 0.05 * belly_side, 0.017), torso),
           plate_white);
    return c;
}

// The limbs, along their bones: x from the pivot joint to the far joint, y positive on the
// side named for each.

// THIGH.PNG: hip (0) to knee (0.71); +y is the top of the thigh.
canvas thigh_canvas()
{
    const bike_part& part = bike_parts[bike_slot_thigh];
    canvas c(part.width, part.height, bone_map(part));
    shape thigh = tapered({ 0, 0 }, 0.064, { 0.71, 0 }, 0.05);
    inked(c, thigh, linear({ 0, 0.06 }, suit_blue_light, { 0, -0.06 }, suit_blue_dark));
    c.fill(intersect(capsule({ 0.04, 0.004 }, { 0.62, 0.004 }, 0.011), thigh), plate_white);
    return c;
}

// LEG.PNG: knee (0) to foot (0.5); +y is the front: knee guard, shin and the boot's toe.
canvas leg_canvas()
{
    const bike_part& part = bike_parts[bike_slot_leg];
    canvas c(part.width, part.height, bone_map(part));
    shape shin = tapered({ 0, 0 }, 0.05, { 0.4, 0 }, 0.04);
    inked(c, shin, linear({ 0, 0.05 }, suit_blue_light, { 0, -0.05 }, suit_blue_dark));
    shape boot = rounded(polygon({ { 0.27, 0.052 }, { 0.41, 0.058 }, { 0.45, 0.1 }, { 0.49, 0.105 },
                                   { 0.49, -0.058 }, { 0.43, -0.062 }, { 0.27, -0.05 } }),
                         0.012);
    inked(c, boot, linear({ 0.3, 0.05 }, rubber_light, { 0.45, -0.05 }, rubber));
    c.fill(intersect(boot, half_plane({ 0.475, 0 }, { 1, 0 })), ink);
    for (int i = 0; i < 2; ++i)
        c.fill(capsule({ 0.32 + 0.06 * i, 0.05 }, { 0.32 + 0.06 * i, -0.045 }, 0.008), metal_dark);
    shape guard = rounded(polygon({ { -0.03, 0.0 }, { 0.0, 0.05 }, { 0.22, 0.042 }, { 0.24, 0.0 },
                                    { 0.02, -0.025 } }),
                          0.02);
    inked(c, guard, linear({ 0, 0.07 }, helmet_white, { 0, -0.03 }, helmet_shade));
    c.fill(capsule({ 0.03, 0.03 }, { 0.2, 0.028 }, 0.009), bike_red);
    return c;
}

// UP_ARM.PNG: shoulder (0) to elbow (0.57); the forearm covers the elbow end.
canvas upper_arm_canvas()
{
    const bike_part& part = bike_parts[bike_slot_upper_arm];
    canvas c(part.width, part.height, bone_map(part));
    shape arm = tapered({ 0, 0 }, 0.06, { 0.55, 0 }, 0.042);
    inked(c, arm, linear({ 0, -0.06 }, suit_blue_light, { 0, 0.06 }, suit_blue_dark));
    c.fill(intersect(capsule({ 0.0, -0.02 }, { 0.5, -0.015 }, 0.01), arm), plate_white);
    return c;
}

// FORARM.PNG: elbow (0) to hand (0.39); +y is the back of the hand.
canvas forearm_canvas()
{
    const bike_part& part = bike_parts[bike_slot_forearm];
    canvas c(part.width, part.height, bone_map(part));
    shape sleeve = tapered({ 0, 0 }, 0.042, { 0.3, 0 }, 0.032);
    inked(c, sleeve, linear({ 0, 0.04 }, suit_blue_light, { 0, -0.04 }, suit_blue_dark));
    shape glove = unite(rounded(rectangle({ 0.31, 0 }, 0.025, 0.033), 0.006),
                        ellipse({ 0.375, 0.0 }, 0.035, 0.04));
    inked(c, glove, linear({ 0, 0.04 }, rubber_light, { 0, -0.04 }, glove_dark));
    c.fill(capsule({ 0.36, 0.022 }, { 0.39, 0.022 }, 0.009), bike_red);
    return c;
}

}

std::vector<canvas> bike_part_canvases()
{
    std::vector<canvas> parts;
    parts.push_back(bike_frame_canvas());
    parts.push_back(fork_canvas());
    parts.push_back(swingarm_canvas());
    parts.push_back(wheel_canvas());
    parts.push_back(head_canvas());
    parts.push_back(body_canvas());
    parts.push_back(forearm_canvas());
    parts.push_back(upper_arm_canvas());
    parts.push_back(thigh_canvas());
    parts.push_back(leg_canvas());
    return parts;
}

}
