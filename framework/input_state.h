// framework/input_state.h — the keyboard and mouse state the window callbacks keep, read directly
// by screens that poll keys.
#pragma once

#include "framework/framework_only.h"

#include <cstdint>

namespace ovk {

const int key_count = 373;              // GLFW key codes 0..372; other codes are passed on, not stored
const int mouse_button_count = 8;
const int key_enter = 257;
const int key_keypad_enter = 335;       // folded into key_enter before it is stored or passed on

struct input_state
{
    unsigned char keys[key_count];              // 1 while held (auto-repeat keeps it 1)
    unsigned char buttons[mouse_button_count];  // 1 while held
    int32_t cursor_x;                           // window pixels, truncated toward zero
    int32_t cursor_y;
};

}
