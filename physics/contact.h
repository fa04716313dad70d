// physics/contact.h — moving one body by one step: free motion, or a wheel against the ground
// (depenetration, removal of the inward normal velocity, rolling about a contact, wedging).
#pragma once

#include "physics/physics_world.h"

constexpr double contact_skin = 0.005;               // push out to radius − this
constexpr double approach_speed = -0.01;             // normal velocity at or below: moving in
constexpr double impact_speed = 1.5;                 // normal speed removed above this is an impact
constexpr double impact_scale = 0.125, impact_max = 0.99;

// Moves `body` by world.step under `force` and `torque`. With contact (the wheels), the body first
// asks the collision world for up to two ground contacts within its radius.
void integrate(physics_world& world, rigid_body& body, vec2 force, double torque, bool with_contact);

// Moves the centre out to radius − 0.005 from c when it is closer. A contact at the centre itself
// gives no direction and is left alone.
void push_out(rigid_body& body, vec2 c);

// True when the contact holds the body (it moves in, or the force presses it in): the normal
// velocity is then removed, and a removed speed above 1.5 queues an impact event. A contact at the
// centre itself never holds.
bool contact_impulse(physics_world& world, rigid_body& body, vec2 c, vec2 force);

// Whether contact p is kept against the other contact q, judged by where the body's motion (spin
// about q) or the applied force and torque carry it.
bool keeps_contact_by_motion(vec2 p, vec2 q, const rigid_body& body);
bool keeps_contact_by_force(vec2 p, vec2 q, const rigid_body& body, vec2 force, double torque);
