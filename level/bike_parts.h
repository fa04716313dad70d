// level/bike_parts.h — the ten pictures the bike and its rider are drawn from, one row each: its
// slot in the asset set, its file, its size, the pivot and scale it is placed by and its base
// angle. The asset set loads and pins the textures by it, the bike drawing scales and turns them
// by it, and the art generator (tools/art) draws each picture in the frame it gives: a picture
// only looks right where all three agree. Plain data: no GL, nothing to link.
#pragma once

// Slots of the bike texture set, in load order.
enum bike_texture_slot
{
    bike_slot_bike,
    bike_slot_susp1,
    bike_slot_susp2,
    bike_slot_wheel,
    bike_slot_head,
    bike_slot_body,
    bike_slot_forearm,
    bike_slot_upper_arm,
    bike_slot_thigh,
    bike_slot_leg,
    bike_texture_count,
};

// Most parts have a fixed pivot and scale. The wheel and the head have a `span` instead: they turn
// about their texture's centre and are `span` level units across whatever the texture's size.
struct bike_part
{
    const char* file;           // after the set's prefix ("res/Q1")
    int width, height;          // the picture as the art generator makes it, pixels
    int pivot_x, pivot_y;       // pixels from the top-left (fixed parts)
    double scale_x, scale_y;    // level units per pixel (fixed parts); narrowed to float to draw
    double span;                // level units across the width, both ways; 0 for the fixed parts
    double base_degrees;        // turned by this after the facing mirror
};

inline constexpr bike_part bike_parts[bike_texture_count] = {
    // file           width height  pivot      scale              span   base
    { "BIKE.PNG",     440, 374,     134, 162,  0.00345, 0.00345,  0,     -40 },
    { "SUSP1.PNG",    254, 21,      237, 10,   0.0041, 0.0041,    0,     0 },
    { "SUSP2.PNG",    226, 29,      0, 14,     0.0039, 0.0031,    0,     0 },
    { "WHEEL.PNG",    128, 128,     0, 0,      0, 0,              0.6,   0 },
    { "HEAD.PNG",     64, 64,       0, 0,      0, 0,              0.316, 0 },
    { "BODY.PNG",     172, 108,     180, 90,   0.0048, 0.0029,    0,     -140 },
    { "FORARM.PNG",   222, 68,      195, 34,   0.0022, 0.0016,    0,     90 },
    { "UP_ARM.PNG",   168, 74,      148, 37,   0.0041, 0.0021,    0,     -90 },
    { "THIGH.PNG",    152, 60,      137, 30,   0.006, 0.0026,     0,     -90 },
    { "LEG.PNG",      162, 80,      142, 45,   0.0037, 0.003,     0,     90 },
};

// Where a part's texture of the given size is pinned and how large it is drawn.
struct bike_part_placement
{
    int pivot_x, pivot_y;       // pixels from the top-left
    double scale_x, scale_y;    // level units per pixel; 0 for a spanned part of width 0
};

inline constexpr bike_part_placement placement(const bike_part& part, int texture_width,
                                               int texture_height)
{
    if (part.span == 0)
        return { part.pivot_x, part.pivot_y, part.scale_x, part.scale_y };
    double scale = texture_width == 0 ? 0 : part.span / texture_width;
    return { texture_width / 2, texture_height / 2, scale, scale };
}
