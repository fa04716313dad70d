// game/game_keys.cpp — which keys the driving controls may take.
#include "game/game_keys.h"

bool can_bind_to_control(int key)
{
    // The range check keeps key usable as an index into the input state and refuses -1.
    if (key < 0 || key >= ovk::key_count)
        return false;
    for (int fixed : fixed_job_keys)
        if (key == fixed)
            return false;
    return true;
}

bool drives_a_control(const int32_t bindings[binding_count], int key)
{
    // A match with any of the six bindings answers true.
    for (int i = 0; i < binding_count; ++i)
        if (bindings[i] == key)
            return true;
    return false;
}
