// tools/preview_pose.cpp — composites the ten bike and rider pictures with the game's pose
// transforms (sprite pivots, scales, base angles, suspension stretch, two-bone limbs, facing
// flip, turn squash) into one PNG of several poses, to check by eye that the rider sits on the
// bike with hands on the bars and feet on the pegs.
// Usage: preview_pose [out.png [first_panel [panel_count]]]
#include "framework/png_image.h"
#include "tools/bike_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const double degree = 0.017453292519943295;  // π/180

struct affine
{
    // x' = a x + b y + c, y' = d x + e y + f
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};
affine operator*(const affine& m, const affine& n)
{
    return { m.a * n.a + m.b * n.d, m.a * n.b + m.b * n.e, m.a * n.c + m.b * n.f + m.c,
             m.d * n.a + m.e * n.d, m.d * n.b + m.e * n.e, m.d * n.c + m.e * n.f + m.f };
}
affine translation(double x, double y) { return { 1, 0, x, 0, 1, y }; }
affine scaling(double x, double y) { return { x, 0, 0, 0, y, 0 }; }
// As glRotatef about z: counter-clockwise in a y-up frame, clockwise on a y-down screen.
affine rotation(double degrees)
{
    double r = float(degrees) * degree;
    double c = std::cos(r), s = std::sin(r);
    return { c, -s, 0, s, c, 0 };
}
affine inverse(const affine& m)
{
    double det = m.a * m.e - m.b * m.d;
    affine r = { m.e / det, -m.b / det, 0, -m.d / det, m.a / det, 0 };
    r.c = -(r.a * m.c + r.b * m.f);
    r.f = -(r.d * m.c + r.e * m.f);
    return r;
}

struct sprite
{
    int slot = 0;
    float scale_x = 0, scale_y = 0, base_angle = 0;
    float x = 0, y = 0, angle = 0;
    float stretch_x = 1, stretch_y = 1;
};

// The physical state the pose reads.
struct bike_input
{
    double frame_x, frame_y, frame_angle;
    double wheel1_x, wheel1_y, wheel1_angle;
    double wheel2_x, wheel2_y, wheel2_angle;
    double head_x, head_y;
    bool facing;
    double turn_progress;  // 1 when no turn runs
    double kick_fade;      // 0 when no swing runs
    bool last_kick_cw;
};

struct pose
{
    sprite bike, wheel1, wheel2, susp1, susp2;
    float rotation = 0;
    double head_x = 0, head_y = 0;
    sprite head, body, upper_arm, forearm, thigh, leg;
    float turn = 1, swing = 1;
    bool facing = false, swing_side = false;
};

struct panel
{
    int width, height;
    std::vector<float> rgb;
};

sprite make_sprite(int slot)
{
    const art::bike_part& p = art::bike_parts[slot];
    sprite s;
    s.slot = slot;
    s.scale_x = float(p.scale_x);
    s.scale_y = float(p.scale_y);
    s.base_angle = float(p.base_degrees);
    return s;
}

void init(pose& p)
{
    p.bike = make_sprite(0);
    p.susp1 = make_sprite(1);
    p.susp2 = make_sprite(2);
    p.wheel1 = make_sprite(3);
    p.wheel2 = make_sprite(3);
    p.head = make_sprite(4);
    p.body = make_sprite(5);
    p.forearm = make_sprite(6);
    p.upper_arm = make_sprite(7);
    p.thigh = make_sprite(8);
    p.leg = make_sprite(9);
}

void update(pose& p, const bike_input& b)
{
    p.bike.x = float(b.frame_x);
    p.bike.y = float(b.frame_y);
    p.rotation = float(std::fmod(b.frame_angle, 6.283185307179586));
    p.wheel1.x = float(b.wheel1_x);
    p.wheel1.y = float(b.wheel1_y);
    p.wheel1.angle = float(-(b.wheel1_angle / degree));
    p.wheel2.x = float(b.wheel2_x);
    p.wheel2.y = float(b.wheel2_y);
    p.wheel2.angle = float(-(b.wheel2_angle / degree));
    p.head_x = b.head_x;
    p.head_y = b.head_y;
    p.facing = b.facing;
    p.turn = float(b.turn_progress);
    p.swing_side = b.last_kick_cw;
    p.swing = float(1 - b.kick_fade);
}

struct pt
{
    float x, y;
};
pt offset(pt base, double sign, double k, double angle)
{
    return { float(base.x + sign * k * std::cos(angle)), float(base.y + sign * k * std::sin(angle)) };
}

void solve(pose& p)
{
    double r = p.rotation;
    float R = float(p.rotation / degree);
    pt F = { p.bike.x, p.bike.y };
    p.bike.angle = -R;
    bool f = p.facing;

    // Suspension: the fork reaches the front wheel, the swingarm the rear one.
    {
        pt anchor = f ? offset(F, -1, 0.59, r + 3.9269907) : offset(F, 1, 0.59, r - 3.9269907);
        pt target = f ? pt{ p.wheel2.x, p.wheel2.y } : pt{ p.wheel1.x, p.wheel1.y };
        double dx = double(target.x) - anchor.x, dy = double(target.y) - anchor.y;
        double len = std::sqrt(dx * dx + dy * dy);
        p.susp1.x = anchor.x;
        p.susp1.y = anchor.y;
        p.susp1.angle = float(std::atan2(dx, dy) / degree + 270);
        p.susp1.stretch_x = float((f ? 1 : -1) * len * 1.09);
        p.susp1.stretch_y = -1;
    }
    {
        pt anchor = f ? offset(F, -1, 0.45, r + 1.2217305) : offset(F, 1, 0.45, r - 1.2217305);
        pt target = f ? pt{ p.wheel1.x, p.wheel1.y } : pt{ p.wheel2.x, p.wheel2.y };
        double dx = double(target.x) - anchor.x, dy = double(target.y) - anchor.y;
        double len = std::sqrt(dx * dx + dy * dy);
        p.susp2.x = anchor.x;
        p.susp2.y = anchor.y;
        p.susp2.angle = float(std::atan2(dx, dy) / degree + 270);
        p.susp2.stretch_x = float((f ? -1 : 1) * (len * 1.11 + 0.08));
        p.susp2.stretch_y = -1;
    }

    // Rider. Upper signs apply when facing.
    pt h = { float(p.head_x), float(p.head_y) };
    double sgn = f ? -1 : 1;
    double turn_sign = f ? 1 : -1;
    p.head.x = p.body.x = h.x;
    p.head.y = p.body.y = h.y;
    p.head.angle = p.body.angle = p.bike.angle;

    pt hip = offset(h, sgn, 0.78, r + turn_sign * 0.9424778);
    pt foot = offset(F, sgn, 0.48, r + turn_sign * 1.3962634);
    {
        double phi = std::atan2(double(hip.x) - foot.x, double(hip.y) - foot.y) / degree;
        double vx = double(foot.x) - hip.x, vy = double(foot.y) - hip.y;
        double v = std::sqrt(vx * vx + vy * vy);
        double a, b, k;
        pt knee;
        if (v < 1.21)
        {
            a = -std::acos((v * v + 0.50409996509552 - 0.25) / (v * 1.42)) / degree;
            b = -std::acos((0.75409996509552 - v * v) / 0.71) / degree;
            if (f) a = -a, b = -b;
            double g = (90 - phi + a) * degree;
            knee = { float(hip.x - 0.71 * std::cos(g)), float(hip.y - 0.71 * std::sin(g)) };
            k = 1;
        }
        else
        {
            double g = (90 - phi) * degree;
            knee = { float(hip.x - (v / 1.21 * 0.71) * std::cos(g)),
                     float(hip.y - (v / 1.21 * 0.71) * std::sin(g)) };
            k = v / 1.21;
            a = 0;
            b = 180;
        }
        p.thigh.x = hip.x;
        p.thigh.y = hip.y;
        p.thigh.angle = float(phi - a);
        p.thigh.stretch_x = float(k);
        p.thigh.stretch_y = 1;
        p.leg.x = knee.x;
        p.leg.y = knee.y;
        p.leg.angle = float(phi - a - b);
        p.leg.stretch_x = float(k);
        p.leg.stretch_y = 1;
    }

    pt shoulder = offset(h, sgn, 0.28, r + turn_sign * 1.2042772);
    pt grip = offset(F, sgn, 0.62, r + turn_sign * 3.822271);
    double gx = double(grip.x) - shoulder.x, gy = double(grip.y) - shoulder.y;
    double dist = std::sqrt(gx * gx + gy * gy);
    double psi = f ? std::atan2(double(grip.x) - shoulder.x, double(shoulder.y) - grip.y) / degree
                   : std::atan2(double(shoulder.y) - grip.y, double(shoulder.x) - grip.x) / degree;
    double theta = psi - R;
    theta = f ? theta + 90 : 180 - theta;
    double M, L, T;
    if (p.facing == p.swing_side)
        M = 0.74, L = 160, T = 0.25;
    else
        M = 1, L = -60, T = 0.18;
    double s = p.swing;
    double w = s == 1 ? 0 : (s < T ? s / T : 1 - (s - T) / (1 - T));
    theta += L * w;
    double Q = dist + w * (M - dist);
    pt hand;
    if (f)
    {
        double c = r + theta * degree;
        hand = { float(shoulder.x - Q * std::cos(c)), float(shoulder.y - Q * std::sin(c)) };
    }
    else
    {
        double c = r - theta * degree;
        hand = { float(shoulder.x + Q * std::cos(c)), float(shoulder.y + Q * std::sin(c)) };
    }
    {
        double chi = std::atan2(double(shoulder.x) - hand.x, double(shoulder.y) - hand.y) / degree;
        double wx = double(hand.x) - shoulder.x, wy = double(hand.y) - shoulder.y;
        double W = std::sqrt(wx * wx + wy * wy);
        double a, b, k;
        pt elbow;
        if (W < 0.96)
        {
            a = std::acos((W * W + 0.3249 - 0.15209998190402985) / (W * 1.14)) / degree;
            b = std::acos((0.477 - W * W) / 0.4446) / degree;
            if (f) a = -a, b = -b;
            double g = (90 - chi + a) * degree;
            elbow = { float(shoulder.x - 0.57 * std::cos(g)), float(shoulder.y - 0.57 * std::sin(g)) };
            k = 1;
        }
        else
        {
            double g = (90 - chi) * degree;
            elbow = { float(shoulder.x - (W / 0.96 * 0.57) * std::cos(g)),
                      float(shoulder.y - (W / 0.96 * 0.57) * std::sin(g)) };
            k = W / 0.96;
            a = 0;
            b = 180;
        }
        p.upper_arm.x = shoulder.x;
        p.upper_arm.y = shoulder.y;
        p.upper_arm.angle = float(chi - a);
        p.upper_arm.stretch_x = float(k);
        p.upper_arm.stretch_y = -1;
        p.forearm.x = elbow.x;
        p.forearm.y = elbow.y;
        p.forearm.angle = float(chi - a - b);
        p.forearm.stretch_x = float(k);
        p.forearm.stretch_y = 1;
    }
}

// Draws one texture quad under matrix m (texture pixels -> panel pixels) with nearest sampling,
// as the game's textures do.
void draw_quad(panel& out, const art::picture& pic, const art::bike_part& part, const affine& m)
{
    affine inv = inverse(m);
    double xs[4], ys[4];
    int k = 0;
    for (double u : { 0.0, double(pic.width) })
        for (double v : { 0.0, double(pic.height) })
        {
            xs[k] = m.a * u + m.b * v + m.c;
            ys[k] = m.d * u + m.e * v + m.f;
            ++k;
        }
    int x0 = std::max(0, int(std::floor(*std::min_element(xs, xs + 4))));
    int x1 = std::min(out.width - 1, int(std::ceil(*std::max_element(xs, xs + 4))));
    int y0 = std::max(0, int(std::floor(*std::min_element(ys, ys + 4))));
    int y1 = std::min(out.height - 1, int(std::ceil(*std::max_element(ys, ys + 4))));
    (void)part;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            double px = x + 0.5, py = y + 0.5;
            double u = inv.a * px + inv.b * py + inv.c, v = inv.d * px + inv.e * py + inv.f;
            if (u < 0 || v < 0 || u >= pic.width || v >= pic.height) continue;
            const uint8_t* t = &pic.bytes[(size_t(v) * pic.width + size_t(u)) * 4];
            float a = t[3] / 255.0f;
            float* o = &out.rgb[(size_t(y) * out.width + x) * 3];
            for (int c = 0; c < 3; ++c) o[c] = t[c] / 255.0f * a + o[c] * (1 - a);
        }
}

struct renderer
{
    panel* out;
    const std::vector<art::picture>* pictures;
    affine view;                  // drawing units (x right, y down) -> panel pixels
    std::vector<affine> stack;
    affine current;

    void push() { stack.push_back(current); }
    void pop()
    {
        current = stack.back();
        stack.pop_back();
    }

    void part(const sprite& s, bool flip)
    {
        const art::bike_part& bp = art::bike_parts[s.slot];
        const art::picture& pic = (*pictures)[s.slot];
        int pivot_x = int(bp.pivot.x), pivot_y = int(bp.pivot.y);
        affine m = current * translation(s.x, -s.y) * rotation(s.angle);
        if (flip) m = m * scaling(-1, 1);
        m = m * rotation(s.base_angle) *
            scaling(float(s.scale_x * s.stretch_x), float(s.scale_y * s.stretch_y)) *
            translation(-pivot_x, -pivot_y);
        draw_quad(*out, pic, bp, view * m);
    }

    void squash(const pose& p, float q)
    {
        current = current * translation(p.bike.x, -p.bike.y) * rotation(p.bike.angle) *
                  scaling(q, 1) * rotation(-p.bike.angle) * translation(-p.bike.x, p.bike.y);
    }

    void draw(const pose& p)
    {
        float q = float(std::sin(float((2 * p.turn - 1) * 90 * degree)));
        if (p.turn >= 1)
        {
            part(p.wheel1, false);
            part(p.wheel2, false);
        }
        push();
        squash(p, q);
        part(p.susp1, p.facing);
        if (p.turn < 1)
        {
            pop();
            part(p.wheel1, false);
            part(p.wheel2, false);
            push();
            squash(p, q);
        }
        part(p.susp2, p.facing);
        part(p.bike, p.facing);
        for (const sprite* s : { &p.head, &p.thigh, &p.leg, &p.body, &p.upper_arm, &p.forearm })
            part(*s, p.facing);
        pop();
    }
};

// A bike at rest at frame position (x, y), turned by `angle`, with the rider where the first step
// leaves it; `sag` moves both wheels towards the frame along its normal.
bike_input resting_bike(double x, double y, double angle, bool facing, double sag)
{
    double c = std::cos(angle), s = std::sin(angle);
    auto at = [&](double along, double up) {
        return std::pair<double, double>{ x + along * c - up * s, y + along * s + up * c };
    };
    bike_input b = {};
    b.frame_x = x, b.frame_y = y, b.frame_angle = angle;
    auto w1 = at(-0.8500000000000001, -0.6000000000000001 + sag);
    auto w2 = at(0.8500000000000001, -0.6000000000000001 + sag);
    b.wheel1_x = w1.first, b.wheel1_y = w1.second;
    b.wheel2_x = w2.first, b.wheel2_y = w2.second;
    b.wheel1_angle = 0.3, b.wheel2_angle = 1.1;
    double side = facing ? -1 : 1;
    auto rider = at(side * 0.18384776310850234, 0.3394112549695428);
    b.head_x = rider.first + (facing ? 0.09 : -0.09) * c - 0.63 * s;
    b.head_y = rider.second + (facing ? 0.09 : -0.09) * s + 0.63 * c;
    b.facing = facing;
    b.turn_progress = 1;
    b.kick_fade = 0;
    return b;
}

void render(panel& out, const std::vector<art::picture>& pictures, const bike_input& b,
            double pixels_per_unit, double look_x, double look_y)
{
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            float* o = &out.rgb[(size_t(y) * out.width + x) * 3];
            float t = float(y) / out.height;
            o[0] = 0.72f + 0.1f * t, o[1] = 0.85f + 0.05f * t, o[2] = 0.95f;
        }
    pose p;
    init(p);
    update(p, b);
    solve(p);
    renderer r;
    r.out = &out;
    r.pictures = &pictures;
    r.view = translation(out.width / 2.0, out.height / 2.0) * scaling(pixels_per_unit, pixels_per_unit) *
             translation(-(b.frame_x + look_x), b.frame_y + look_y);
    r.draw(p);
}

}

int main(int argc, char** argv)
{
    const char* out_path = argc > 1 ? argv[1] : "/tmp/preview_pose.png";
    std::vector<art::picture> pictures;
    for (const art::canvas& c : art::bike_part_canvases())
    {
        art::picture pic = art::finish(c, true);
        // A part whose drawing reaches the picture's edge is cut off there in the game.
        int touching = 0, x0 = pic.width, y0 = pic.height, x1 = -1, y1 = -1;
        int ink_x0 = pic.width, ink_y0 = pic.height, ink_x1 = -1, ink_y1 = -1;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
            {
                if (pic.bytes[(size_t(y) * pic.width + x) * 4 + 3] == 0) continue;
                ink_x0 = std::min(ink_x0, x), ink_y0 = std::min(ink_y0, y);
                ink_x1 = std::max(ink_x1, x), ink_y1 = std::max(ink_y1, y);
                if (x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1)
                {
                    ++touching;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        std::printf("%-11s %3d x %3d  drawn (%d,%d)-(%d,%d)  edge pixels drawn: %d", art::bike_parts[pictures.size()].file,
                    pic.width, pic.height, ink_x0, ink_y0, ink_x1, ink_y1, touching);
        if (touching) std::printf(" in (%d,%d)-(%d,%d)", x0, y0, x1, y1);
        std::printf("\n");
        pictures.push_back(std::move(pic));
    }

    struct shot
    {
        bike_input bike;
        double zoom;
        double look_x = 0, look_y = 0.2;  // panel centre relative to the frame
    };
    bike_input swinging = resting_bike(0, 0, 0, false, 0);
    swinging.kick_fade = 0.8;
    bike_input swinging_other = resting_bike(0, 0, 0, true, 0);
    swinging_other.kick_fade = 0.8;
    swinging_other.last_kick_cw = false;
    bike_input stretched = resting_bike(0, 0, 0, false, 0);
    stretched.head_y += 0.35;
    bike_input turning = resting_bike(0, 0, 0, false, 0);
    turning.turn_progress = 0.25;
    const shot shots[] = {
        { resting_bike(0, 0, 0, false, 0), 170 },  { resting_bike(0, 0, 0, true, 0), 170 },
        { resting_bike(0, 0, 0.45, false, 0.12), 150 }, { resting_bike(0, 0, -0.5, true, 0.1), 150 },
        { swinging, 150 },                          { swinging_other, 150 },
        { stretched, 150 },                         { turning, 150 },
        { resting_bike(0, 0, 0, false, 0), 72 },    { resting_bike(0, 0, 0, true, 0), 72 },
        { resting_bike(0, 0, 0, false, 0), 420, 0.25, 0.55 },
        { resting_bike(0, 0, 0, false, 0), 420, -0.45, 0.1 },
    };
    size_t first = argc > 2 ? size_t(std::atoi(argv[2])) : 0;
    size_t count = argc > 3 ? size_t(std::atoi(argv[3])) : std::size(shots);
    first = std::min(first, std::size(shots) - 1);
    count = std::min(count, std::size(shots) - first);
    const int pw = 520, ph = 420, columns = count > 1 ? 2 : 1;
    int rows = int(count + columns - 1) / columns;
    std::vector<uint8_t> image(size_t(pw * columns) * ph * rows * 3, 40);
    for (size_t i = 0; i < count; ++i)
    {
        const shot& sh = shots[first + i];
        panel p{ pw, ph, std::vector<float>(size_t(pw) * ph * 3) };
        render(p, pictures, sh.bike, sh.zoom, sh.look_x, sh.look_y);
        int ox = int(i % columns) * pw, oy = int(i / columns) * ph;
        for (int y = 0; y < ph - 2; ++y)
            for (int x = 0; x < pw - 2; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float v = p.rgb[(size_t(y) * pw + x) * 3 + c];
                    image[((size_t(oy + y) * pw * columns) + ox + x) * 3 + c] =
                        uint8_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255));
                }
    }
    if (!ovk::write_png(out_path, image.data(), pw * columns, ph * rows, false))
    {
        std::printf("cannot write %s\n", out_path);
        return 1;
    }
    std::printf("wrote %s\n", out_path);
    return 0;
}
