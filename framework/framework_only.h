// framework/framework_only.h — included first by every framework header but key_codes.h (plain
// numbers the progress file's bindings use). The headless core (the
// level model, the physics, the replay and progress files) is compiled with RADIRAV_HEADLESS_CORE
// defined, so that reaching from there for the window, GL or a resource fails to build.
#ifdef RADIRAV_HEADLESS_CORE
#error "the headless core (level model, physics, replay and progress files) includes no framework (ovk) header"
#endif
