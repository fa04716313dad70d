// physics/collision_world.h — the level's solid polygons as an edge table and a grid of one-unit
// cells, answering "which ground does this circle touch" for the wheels and the head; plus the
// one-time scan of the level's objects (food count, start position, activity, order).
// Physics coordinates (y up): edges negate the level file's vertex y.
#pragma once

#include "level/level.h"
#include "level/level_limits.h"
#include "physics/vec2.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

const int max_edges = 5130;          // a full table drops further edges
const int node_block_size = 500;

struct edge
{
    vec2 start;         // first vertex, (x, −y) of the level vertex
    vec2 delta;         // second vertex minus first, y negated
    vec2 direction;     // normalize(delta); (0, 0) for an edge shorter than 1e-8 (never inserted)
    double length;      // |delta|, set by the grid build
};

struct edge_node
{
    const edge* e;
    edge_node* next;
};

struct node_block
{
    edge_node nodes[node_block_size];
    std::unique_ptr<node_block> next;
};

struct contact_result
{
    int count = 0;                  // 0, 1 or 2
    vec2 contact1 = { 0, 0 }, contact2 = { 0, 0 };
    const edge* edge1 = nullptr;
    const edge* edge2 = nullptr;
};

struct collision_world
{
    std::unique_ptr<edge[]> edges;  // max_edges records, zeroed; the first edge_count are used
    int32_t edge_count = 0;
    int32_t edge_cursor = 0;        // the edge being inserted while the grid is built
    int32_t columns = 1, rows = 1;
    double cell_size = 1.0;
    vec2 origin = { 0, 0 };         // lower-left corner of cell (0, 0)
    vec2 start_offset = { 0, 0 };   // start object − (1.9, 3.0); (0, 0) without a start object
    int32_t food_total = 0;

    // Cell lists: cell (c, r) is entry r · columns + c. The linked lists (nodes from blocks of
    // node_block_size, insertion order) are what the build fills; queries read the same lists
    // flattened into one array, each cell's edges contiguous and in the same order.
    std::vector<edge_node*> cells;          // empty: no grid (nothing collides)
    std::unique_ptr<node_block> node_blocks;
    node_block* last_block = nullptr;
    int32_t nodes_used = 0;                 // nodes used in the last block
    std::vector<uint32_t> cell_start;       // columns · rows + 1 offsets into cell_edges
    std::vector<const edge*> cell_edges;
    const edge_node* cursor = nullptr;      // next node of the begin_query/next_edge walk

    collision_world();
    ~collision_world();                     // releases the block chain without deep recursion
    collision_world(const collision_world&) = delete;   // nodes and cell_edges point into it
    collision_world& operator=(const collision_world&) = delete;
};

// Empties the world and fills the edge table from the non-passive polygons (the first max_edges
// edges; the rest are dropped), then scans the objects: every object active except start objects,
// food counted, start_offset from the last start object. Object y is taken as held (y up).
void build_edges(collision_world& world, level& lev);
// Builds the grid (max_grid_cells and grid_margin, level/level_limits.h) with a margin of
// 1.5 · radius cells around each edge. No grid when either axis needs more than max_grid_cells
// cells, when there are no edges, or when a grid already exists.
void build_grid(collision_world& world, double radius);
// Stable sort: killers, then food, then exits, then everything else, file order within a kind.
void sort_objects(level& lev);

// The list walk of one cell: begin at the cell holding `point` (clamped low, none beyond the high
// side), then next_edge until it returns nullptr.
void begin_query(collision_world& world, vec2 point);
const edge* next_edge(collision_world& world);

// The index of the cell holding `point`, or −1 when there is no grid or the point lies beyond its
// high side. Points below or left of the grid use its first row or column. Never overflows.
inline int32_t query_cell(const collision_world& world, vec2 point)
{
    if (world.cells.empty())
        return -1;
    // Cells are one unit: dividing by 1 is exact, so the divisions are left out.
    vec2 p = world.cell_size == 1.0 ? point - world.origin : (point - world.origin) / world.cell_size;
    // A point in [columns, columns + 1) still reads the last column; farther out nothing.
    int32_t c = 0, r = 0;
    if (p.x > 0)
    {
        if (!(p.x < double(world.columns) + 1))
            return -1;
        c = int32_t(p.x);
    }
    if (p.y > 0)
    {
        if (!(p.y < double(world.rows) + 1))
            return -1;
        r = int32_t(p.y);
    }
    if (c == world.columns)
        c = world.columns - 1;
    if (r == world.rows)
        r = world.rows - 1;
    return r * world.columns + c;
}

// Circle of radius r at p against one edge: the closest point of the edge when touching. Beyond
// either end only the end point counts, so a circle near the line but off the end misses.
// `beyond` is certainly_beyond_squared(r).
inline bool touches(vec2 p, double r, double beyond, const edge& e, vec2& contact)
{
    vec2 d = p - e.start;
    double t = dot(d, e.direction);
    if (t < 0)
    {
        if (shorter_than(d, r, beyond))
        {
            contact = e.start;
            return true;
        }
        return false;
    }
    if (t <= e.length)
    {
        double s = dot(d, perp(e.direction));
        if (-r <= s && s <= r)
        {
            contact = e.start + t * e.direction;
            return true;
        }
        return false;
    }
    vec2 q = e.start + e.length * e.direction;
    if (shorter_than(p - q, r, beyond))
    {
        contact = q;
        return true;
    }
    return false;
}

inline bool touches(vec2 p, double r, const edge& e, vec2& contact)
{
    return touches(p, r, certainly_beyond_squared(r), e, contact);
}

// Up to two contacts of a circle with the ground, from the edges of the cell holding p in list
// order. A second contact within 0.1 of the first merges into their midpoint and the walk goes
// on; one 0.1 or farther away ends the walk with two contacts. No allocation.
inline contact_result find_contacts(const collision_world& world, vec2 p, double r)
{
    contact_result result;
    int32_t cell = query_cell(world, p);
    if (cell < 0)
        return result;
    assert(size_t(cell) + 1 < world.cell_start.size());
    const edge* const* it = world.cell_edges.data() + world.cell_start[size_t(cell)];
    const edge* const* end = world.cell_edges.data() + world.cell_start[size_t(cell) + 1];
    const double beyond = certainly_beyond_squared(r);
    for (; it != end; ++it)
    {
        vec2 contact;
        if (!touches(p, r, beyond, **it, contact))
            continue;
        if (result.count == 0)
        {
            result.contact1 = contact;
            result.edge1 = *it;
            result.count = 1;
            continue;
        }
        result.contact2 = contact;
        result.edge2 = *it;
        if (length(result.contact1 - result.contact2) >= 0.1)
        {
            result.count = 2;
            return result;
        }
        result.contact1 = (result.contact1 + result.contact2) * 0.5;
        result.edge2 = nullptr;
    }
    return result;
}
