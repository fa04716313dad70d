// framework/input_state.h — the keyboard and mouse state the window callbacks keep, read directly
// by screens that poll keys.
#pragma once

#include "framework/framework_only.h"
#include "framework/key_codes.h"

#include <cstdint>

namespace ovk {

const int mouse_button_count = 8;

struct input_state
{
    unsigned char keys[key_count];              // 1 while held (auto-repeat keeps it 1)
    unsigned char buttons[mouse_button_count];  // 1 while held
    int32_t cursor_x;                           // window pixels, truncated toward zero
    int32_t cursor_y;
};

}
