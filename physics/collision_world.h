// physics/collision_world.h — the level's solid polygons as an edge table and a grid of one-unit
// cells, answering "which ground does this circle touch" for the wheels and the head; plus the
// one-time scan of the level's objects (food count, start position, activity, order).
// Physics coordinates (y up): edges negate the level file's vertex y.
#pragma once

#include "level/level.h"
#include "physics/vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

const int max_edges = 5130;          // a full table drops further edges
const int max_grid_cells_per_axis = 200;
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
    int32_t edge_cursor = 0;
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
};

// Fills the edge table from the non-passive polygons and scans the objects (activates them,
// counts food, finds the start). Stops at max_edges; the scan then does not run.
void build_edges(collision_world& world, level& lev);
// Builds the grid with a margin of 1.5 · radius cells. No grid when either axis needs more than
// 200 cells or there are no edges.
void build_grid(collision_world& world, double radius);
// Stable sort: killers, then food, then exits, then everything else, file order within a kind.
void sort_objects(level& lev);

// The list walk of one cell: begin at the cell holding `point` (clamped low, none beyond the high
// side), then next_edge until it returns nullptr.
void begin_query(collision_world& world, vec2 point);
const edge* next_edge(collision_world& world);

// Circle of radius r at p against one edge: the closest point of the edge when touching.
bool touches(vec2 p, double r, const edge& e, vec2& contact);

// Up to two contacts of a circle with the ground; contacts closer than 0.1 merge into their
// midpoint. Reads only the cell holding p.
contact_result find_contacts(const collision_world& world, vec2 p, double r);
