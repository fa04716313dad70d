// physics/collision_world.cpp — building the edge table and the grid, the object scan and sort,
// and the list walk of one cell.
#include "physics/collision_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

collision_world::collision_world()
    : edges(new edge[max_edges]())
{
}

collision_world::~collision_world()
{
    // A big level can chain thousands of blocks; unlinking them one by one keeps the release
    // from recursing once per block.
    std::unique_ptr<node_block> block = std::move(node_blocks);
    while (block)
        block = std::move(block->next);
}

namespace {

void release_grid(collision_world& world)
{
    world.cells.clear();
    world.cell_start.clear();
    world.cell_edges.clear();
    std::unique_ptr<node_block> block = std::move(world.node_blocks);
    while (block)
        block = std::move(block->next);
    world.last_block = nullptr;
    world.nodes_used = 0;
    world.cursor = nullptr;
}

edge_node* new_node(collision_world& world)
{
    if (!world.last_block || world.nodes_used == node_block_size)
    {
        std::unique_ptr<node_block> block(new node_block());
        node_block* made = block.get();
        if (world.last_block)
            world.last_block->next = std::move(block);
        else
            world.node_blocks = std::move(block);
        world.last_block = made;
        world.nodes_used = 0;
    }
    return &world.last_block->nodes[world.nodes_used++];
}

// trunc(v) for a grid index, 0 when v ≤ 0 (and for NaN), `limit` for anything at or beyond it:
// the insertion walk never visits a cell past the grid, so capping there changes nothing but
// keeps every conversion defined and every loop short, whatever the coordinates.
int32_t cell_floor(double v, int32_t limit)
{
    if (!(v > 0))
        return 0;
    if (v >= double(limit))
        return limit;
    return int32_t(v);
}

// Enters one edge into every cell within margin m of it. The walk runs along the edge's major
// axis one cell at a time; in cell column i the edge spans minor coordinates a..b (its line at i
// and i + 1), and the cells lo − m .. hi + m across get it. Cells beyond the grid are skipped.
void insert_edge(collision_world& world, edge& e, double m, std::vector<edge_node*>& tails)
{
    e.length = length(e.delta);
    if (e.length < 1e-8)
        return;
    e.direction = normalize(e.delta);

    vec2 s = (e.start - world.origin) / world.cell_size;
    vec2 d = e.delta / world.cell_size;
    const bool major_y = std::fabs(d.y) > std::fabs(d.x);
    double s_major = major_y ? s.y : s.x, d_major = major_y ? d.y : d.x;
    double s_minor = major_y ? s.x : s.y, d_minor = major_y ? d.x : d.y;
    const int32_t major_limit = major_y ? world.rows : world.columns;
    const int32_t minor_limit = major_y ? world.columns : world.rows;
    if (d_major < 0)
    {
        s_major += d_major;
        s_minor += d_minor;
        d_major = -d_major;
        d_minor = -d_minor;
    }
    if (s_major + d_major + m < 0)
        return;
    int32_t i0 = cell_floor(s_major - m, major_limit);
    int32_t i1 = std::min(cell_floor(s_major + d_major + m, major_limit), major_limit - 1);
    if (i0 > i1)
        return;
    const double k = d_minor / d_major;
    const double c = s_minor - k * s_major;
    for (int32_t i = i0; i <= i1; i++)
    {
        double a = c + k * i;
        double b = c + k * (i + 1);
        double lo = std::min(a, b), hi = std::max(a, b);
        if (hi + m < 0)
            return;
        int32_t j0 = cell_floor(lo - m, minor_limit);
        int32_t j1 = std::min(cell_floor(hi + m, minor_limit), minor_limit - 1);
        for (int32_t j = j0; j <= j1; j++)
        {
            int32_t column = major_y ? j : i;
            int32_t row = major_y ? i : j;
            size_t cell = size_t(row) * size_t(world.columns) + size_t(column);
            assert(cell < world.cells.size());
            edge_node* node = new_node(world);
            node->e = &e;
            node->next = nullptr;
            if (tails[cell])
                tails[cell]->next = node;
            else
                world.cells[cell] = node;
            tails[cell] = node;
        }
    }
}

// Copies every cell's list into one array, cell by cell, so a query reads memory in a row.
void flatten_cells(collision_world& world)
{
    size_t node_count = 0;
    for (const node_block* block = world.node_blocks.get(); block; block = block->next.get())
        node_count += block == world.last_block ? size_t(world.nodes_used) : size_t(node_block_size);
    world.cell_start.assign(world.cells.size() + 1, 0);
    world.cell_edges.clear();
    world.cell_edges.reserve(node_count);
    for (size_t cell = 0; cell < world.cells.size(); cell++)
    {
        world.cell_start[cell] = uint32_t(world.cell_edges.size());
        for (const edge_node* node = world.cells[cell]; node; node = node->next)
            world.cell_edges.push_back(node->e);
    }
    world.cell_start[world.cells.size()] = uint32_t(world.cell_edges.size());
}

int object_order(int32_t kind)
{
    switch (kind)
    {
    case object_killer: return 1;
    case object_food: return 2;
    case object_exit: return 3;
    default: return 10;
    }
}

} // namespace

void build_edges(collision_world& world, level& lev)
{
    release_grid(world);
    world.edge_count = 0;
    world.edge_cursor = 0;
    world.columns = world.rows = 1;
    world.cell_size = 1.0;
    world.origin = { 0, 0 };

    for (const polygon& poly : lev.polygons)
    {
        if (poly.passive != 0)
            continue;
        const size_t n = poly.vertices.size();
        for (size_t i = 0; i < n && world.edge_count < max_edges; i++)
        {
            const vec2& a = poly.vertices[i];
            const vec2& b = poly.vertices[i + 1 < n ? i + 1 : 0];
            edge& e = world.edges[size_t(world.edge_count++)];
            e = {};
            e.start = { a.x, -a.y };
            e.delta = { b.x - a.x, -(b.y - a.y) };
        }
    }

    // The scan runs even when the table overflowed: leaving objects inactive and the food
    // uncounted would make such a level finish at its exit at once.
    world.food_total = 0;
    world.start_offset = { 0, 0 };
    for (level_object& obj : lev.objects)
    {
        obj.active = 1;
        if (obj.kind == object_food)
            world.food_total++;
        if (obj.kind == object_start)
        {
            obj.active = 0;
            world.start_offset = { obj.x - 1.9, obj.y - 3.0 };
        }
    }
}

void build_grid(collision_world& world, double radius)
{
    if (world.edge_count == 0 || !world.cells.empty())
        return;
    assert(world.edge_count <= max_edges);
    world.cell_size = 1.0;

    vec2 lo = world.edges[0].start, hi = lo;
    for (int32_t i = 0; i < world.edge_count; i++)
    {
        const edge& e = world.edges[size_t(i)];
        const vec2 ends[2] = { e.start, e.start + e.delta };
        for (const vec2& p : ends)
        {
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
    }
    world.origin = { lo.x - grid_margin, lo.y - grid_margin };
    // Compared as doubles first: an absurd or non-finite extent must not reach an int.
    const double width = (hi.x + grid_margin) - (lo.x - grid_margin) + 1;
    const double height = (hi.y + grid_margin) - (lo.y - grid_margin) + 1;
    if (!(width < max_grid_cells + 1) || !(height < max_grid_cells + 1))
        return;
    world.columns = int32_t(width);
    world.rows = int32_t(height);

    const size_t cell_count = size_t(world.columns) * size_t(world.rows);
    world.cells.assign(cell_count, nullptr);
    std::vector<edge_node*> tails(cell_count, nullptr);
    const double margin = (1.5 / world.cell_size) * radius;
    for (world.edge_cursor = 0; world.edge_cursor < world.edge_count; world.edge_cursor++)
        insert_edge(world, world.edges[size_t(world.edge_cursor)], margin, tails);
    flatten_cells(world);
}

void sort_objects(level& lev)
{
    std::stable_sort(lev.objects.begin(), lev.objects.end(),
                     [](const level_object& a, const level_object& b) {
                         return object_order(a.kind) < object_order(b.kind);
                     });
}

void begin_query(collision_world& world, vec2 point)
{
    int32_t cell = query_cell(world, point);
    assert(cell < 0 || size_t(cell) < world.cells.size());
    world.cursor = cell < 0 ? nullptr : world.cells[size_t(cell)];
}

const edge* next_edge(collision_world& world)
{
    if (!world.cursor)
        return nullptr;
    const edge* e = world.cursor->e;
    world.cursor = world.cursor->next;
    return e;
}
