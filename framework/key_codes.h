// framework/key_codes.h — the key codes by name, in the window system's numbering: what the input
// state stores, the game reads and the progress file keeps as key bindings. Plain numbers and no
// window system, so unlike every other framework header this one may be included by the headless
// core (the progress file's default bindings), and it does not include framework_only.h.
#pragma once

namespace ovk {

const int key_count = 373;              // codes 0..372; other codes are passed on, not stored

// Printable keys are their ASCII codes, letters in upper case.
const int key_space = 32;
const int key_minus = 45;
const int key_equal = 61;
const int key_a = 65, key_b = 66, key_c = 67, key_d = 68, key_e = 69, key_f = 70, key_g = 71,
          key_h = 72, key_i = 73, key_j = 74, key_k = 75, key_l = 76, key_m = 77, key_n = 78,
          key_o = 79, key_p = 80, key_q = 81, key_r = 82, key_s = 83, key_t = 84, key_u = 85,
          key_v = 86, key_w = 87, key_x = 88, key_y = 89, key_z = 90;

const int key_escape = 256;
const int key_enter = 257;
const int key_tab = 258;
const int key_backspace = 259;
const int key_right = 262;
const int key_left = 263;
const int key_down = 264;
const int key_up = 265;
const int key_f1 = 290;
const int key_keypad_enter = 335;       // folded into key_enter before it is stored or passed on

}
