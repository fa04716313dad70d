// tests/headless/physics_probe.cpp — compiled (never linked) with the physics library's flags by
// the headless_probe tests: as it stands it must compile; with PROBE_GL_CALL or
// PROBE_FRAMEWORK_HEADER it must not.
#include "physics/step.h"

#if defined(PROBE_GL_CALL)
#include <GL/gl.h>
void clear_in_physics() { glClear(0); }
#elif defined(PROBE_FRAMEWORK_HEADER)
#include "framework/texture.h"
#endif

void step_in_physics(physics_world& world) { step_bike(world, *world.bikes[0]); }
