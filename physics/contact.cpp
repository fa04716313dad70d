// physics/contact.cpp — one body moved by one step: free motion for the frame, and for a wheel
// free motion, rolling about a ground contact, or a stop when wedged between two.
#include "physics/contact.h"

#include "physics/outcome.h"

// Free motion, angular before linear, each position from its new velocity:
//   ω += (τ / I) dt,  θ += ω dt,  v += F (1/m) dt,  p += v dt
static void move_freely(rigid_body& body, vec2 force, double torque, double dt)
{
    body.spin += (torque / body.inertia) * dt;
    body.angle += body.spin * dt;
    body.velocity += force * (1 / body.mass) * dt;
    body.pos += body.velocity * dt;
}

// Rolling without sliding about contact c, u the normal from c to the centre, t = perp(u):
//   ω = (v·t) / r,  ω += (r (F·t) + τ) / (m L² + I) dt   (the inertia about the contact point)
//   θ += ω dt,  v = t (ω r),  p += v dt
// On flat ground t points towards −x, so positive spin rolls towards −x.
// `offset` = pos − c and L = |offset| as the contact's impulse computed them.
static void roll_about(rigid_body& body, vec2 offset, double L, vec2 force, double torque, double dt)
{
    const double r = body.radius;
    vec2 u = offset / L;
    vec2 t = perp(u);
    body.spin = dot(body.velocity, t) / r;
    double T = r * dot(force, t) + torque;
    body.spin += T / (body.mass * (L * L) + body.inertia) * dt;
    body.angle += body.spin * dt;
    body.velocity = t * (body.spin * r);
    body.pos += body.velocity * dt;
}

// The centre's offset from a contact point and its length: push-out, the keep tests, the impulse
// and rolling all need them, and they change only when the centre moves.
struct contact_offset
{
    vec2 offset;        // pos − c
    double dist;        // |pos − c|
};

static contact_offset offset_from(const rigid_body& body, vec2 c)
{
    vec2 offset = body.pos - c;
    return { offset, length(offset) };
}

// push_out on a known offset; true when the centre moved (every offset is then stale).
static bool push_out_from(rigid_body& body, vec2 c, const contact_offset& o)
{
    double target = body.radius - contact_skin;
    if (o.dist < target && o.dist > 0)
    {
        body.pos = c + (o.offset / o.dist) * target;
        return true;
    }
    return false;
}

void push_out(rigid_body& body, vec2 c)
{
    (void)push_out_from(body, c, offset_from(body, c));
}

static bool impulse_at(physics_world& world, rigid_body& body, const contact_offset& o, vec2 force)
{
    if (!(o.dist > 0))
        return false;
    vec2 u = o.offset / o.dist;
    double v_n = dot(body.velocity, u);
    if (v_n <= approach_speed || dot(force, u) <= 0)
    {
        body.velocity -= v_n * u;
        double speed = v_n < 0 ? -v_n : v_n;
        if (speed > impact_speed)
        {
            double value = speed * impact_scale;
            push_event(world, value < impact_max ? value : impact_max, event_impact, -1);
        }
        return true;
    }
    return false;
}

bool contact_impulse(physics_world& world, rigid_body& body, vec2 c, vec2 force)
{
    return impulse_at(world, body, offset_from(body, c), force);
}

// Contact p stays when turning about the other contact q (by the motion, or by the force and
// torque) carries the body towards p rather than away:
//   ((p − q)·t) (L (t·v) + ω) ≥ 0,   L = |pos − q|, t = perp((pos − q)/L)
// A centre exactly on q gives no sense of turning: p stays. `oq` is the centre's offset from q.
static bool keeps_by_turn(vec2 p, vec2 q, const contact_offset& oq, vec2 push, double turn)
{
    const double L = oq.dist;
    if (!(L > 0))
        return true;
    vec2 t = perp(oq.offset / L);
    return dot(p - q, t) * (L * dot(t, push) + turn) >= 0;
}

bool keeps_contact_by_motion(vec2 p, vec2 q, const rigid_body& body)
{
    return keeps_by_turn(p, q, offset_from(body, q), body.velocity, body.spin);
}

bool keeps_contact_by_force(vec2 p, vec2 q, const rigid_body& body, vec2 force, double torque)
{
    return keeps_by_turn(p, q, offset_from(body, q), force, torque);
}

// One remaining contact: it holds the wheel (roll about it) or lets it fly.
static void integrate_one_contact(physics_world& world, rigid_body& body, const contact_offset& o,
                                  vec2 force, double torque)
{
    if (impulse_at(world, body, o, force))
        roll_about(body, o.offset, o.dist, force, torque, world.step);
    else
        move_freely(body, force, torque, world.step);
}

[[gnu::flatten]] void integrate(physics_world& world, rigid_body& body, vec2 force, double torque,
                                bool with_contact)
{
    const double dt = world.step;
    if (!with_contact || !world.collision)
    {
        move_freely(body, force, torque, dt);
        return;
    }
    contact_result contacts = find_contacts(*world.collision, body.pos, body.radius);
    if (contacts.count == 0)
    {
        move_freely(body, force, torque, dt);
        return;
    }
    const vec2 c1 = contacts.contact1, c2 = contacts.contact2;
    contact_offset o1 = offset_from(body, c1);
    bool moved = push_out_from(body, c1, o1);
    if (contacts.count == 1)
    {
        if (moved)
            o1 = offset_from(body, c1);
        integrate_one_contact(world, body, o1, force, torque);
        return;
    }
    contact_offset o2 = offset_from(body, c2);
    if (push_out_from(body, c2, o2))
    {
        moved = true;
        o2 = offset_from(body, c2);
    }
    if (moved)
        o1 = offset_from(body, c1);

    bool keep1 = true, keep2 = true;
    double speed = length(body.velocity);
    if (speed > 1)
    {
        if (!keeps_by_turn(c1, c2, o2, body.velocity, body.spin))
            keep1 = false;
        else if (!keeps_by_turn(c2, c1, o1, body.velocity, body.spin))
            keep2 = false;
    }
    else if (speed < 1)
    {
        if (!keeps_by_turn(c1, c2, o2, force, torque))
            keep1 = false;
        else if (!keeps_by_turn(c2, c1, o1, force, torque))
            keep2 = false;
    }
    if (!keep1)
    {
        integrate_one_contact(world, body, o2, force, torque);
        return;
    }
    if (!keep2)
    {
        integrate_one_contact(world, body, o1, force, torque);
        return;
    }

    bool holds2 = impulse_at(world, body, o2, force);
    bool holds1 = impulse_at(world, body, o1, force);
    if (holds1 && holds2)
    {
        // Wedged: pressed into both sides, the wheel stops where it is for this step.
        body.velocity = { 0, 0 };
        body.spin = 0;
    }
    else if (holds1)
        roll_about(body, o1.offset, o1.dist, force, torque, dt);
    else if (holds2)
        roll_about(body, o2.offset, o2.dist, force, torque, dt);
    else
        move_freely(body, force, torque, dt);
}
