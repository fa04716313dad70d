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
static void roll_about(rigid_body& body, vec2 c, vec2 force, double torque, double dt)
{
    const double r = body.radius;
    vec2 offset = body.pos - c;
    double L = length(offset);
    vec2 u = offset / L;
    vec2 t = perp(u);
    body.spin = dot(body.velocity, t) / r;
    double T = r * dot(force, t) + torque;
    body.spin += T / (body.mass * (L * L) + body.inertia) * dt;
    body.angle += body.spin * dt;
    body.velocity = t * (body.spin * r);
    body.pos += body.velocity * dt;
}

void push_out(rigid_body& body, vec2 c)
{
    vec2 offset = body.pos - c;
    double dist = length(offset);
    double target = body.radius - contact_skin;
    if (dist < target && dist > 0)
        body.pos = c + (offset / dist) * target;
}

bool contact_impulse(physics_world& world, rigid_body& body, vec2 c, vec2 force)
{
    vec2 offset = body.pos - c;
    double dist = length(offset);
    if (!(dist > 0))
        return false;
    vec2 u = offset / dist;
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

// Contact p stays when turning about the other contact q (by the motion, or by the force and
// torque) carries the body towards p rather than away:
//   ((p − q)·t) (L (t·v) + ω) ≥ 0,   L = |pos − q|, t = perp((pos − q)/L)
// A centre exactly on q gives no sense of turning: p stays.
bool keeps_contact_by_motion(vec2 p, vec2 q, const rigid_body& body)
{
    vec2 offset = body.pos - q;
    double L = length(offset);
    if (!(L > 0))
        return true;
    vec2 t = perp(offset / L);
    return dot(p - q, t) * (L * dot(t, body.velocity) + body.spin) >= 0;
}

bool keeps_contact_by_force(vec2 p, vec2 q, const rigid_body& body, vec2 force, double torque)
{
    vec2 offset = body.pos - q;
    double L = length(offset);
    if (!(L > 0))
        return true;
    vec2 t = perp(offset / L);
    return dot(p - q, t) * (L * dot(t, force) + torque) >= 0;
}

// One remaining contact: it holds the wheel (roll about it) or lets it fly.
static void integrate_one_contact(physics_world& world, rigid_body& body, vec2 c, vec2 force,
                                  double torque)
{
    if (contact_impulse(world, body, c, force))
        roll_about(body, c, force, torque, world.step);
    else
        move_freely(body, force, torque, world.step);
}

void integrate(physics_world& world, rigid_body& body, vec2 force, double torque, bool with_contact)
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
    push_out(body, c1);
    if (contacts.count == 1)
    {
        integrate_one_contact(world, body, c1, force, torque);
        return;
    }
    push_out(body, c2);

    bool keep1 = true, keep2 = true;
    double speed = length(body.velocity);
    if (speed > 1)
    {
        if (!keeps_contact_by_motion(c1, c2, body))
            keep1 = false;
        else if (!keeps_contact_by_motion(c2, c1, body))
            keep2 = false;
    }
    else if (speed < 1)
    {
        if (!keeps_contact_by_force(c1, c2, body, force, torque))
            keep1 = false;
        else if (!keeps_contact_by_force(c2, c1, body, force, torque))
            keep2 = false;
    }
    if (!keep1)
    {
        integrate_one_contact(world, body, c2, force, torque);
        return;
    }
    if (!keep2)
    {
        integrate_one_contact(world, body, c1, force, torque);
        return;
    }

    bool holds2 = contact_impulse(world, body, c2, force);
    bool holds1 = contact_impulse(world, body, c1, force);
    if (holds1 && holds2)
    {
        // Wedged: pressed into both sides, the wheel stops where it is for this step.
        body.velocity = { 0, 0 };
        body.spin = 0;
    }
    else if (holds1)
        roll_about(body, c1, force, torque, dt);
    else if (holds2)
        roll_about(body, c2, force, torque, dt);
    else
        move_freely(body, force, torque, dt);
}
