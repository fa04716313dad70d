// tests/physics/collision_world_test.cpp — edges, grid cells, contacts and the object scan, on
// levels written by the level writer and read back.
#include "physics/collision_world.h"

#include "tests/support/test_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// The level as the game gets it: written, then read back by the reader.
level through_file(const level& lev)
{
    std::vector<unsigned char> bytes = encode_level(lev);
    level back;
    level_error why = level_error::none;
    EXPECT_TRUE(read_level_memory(back, bytes.data(), bytes.size(), &why)) << level_error_text(why);
    return back;
}

level with(std::vector<polygon> polygons, std::vector<level_object> objects = {})
{
    level lev;
    lev.polygons = std::move(polygons);
    lev.objects = objects.empty()
                      ? std::vector<level_object>{ make_object(object_start, { 0, 0 }) }
                      : std::move(objects);
    return through_file(lev);
}

std::unique_ptr<collision_world> build(level& lev, double radius = 0.3)
{
    auto world = std::make_unique<collision_world>();
    build_edges(*world, lev);
    build_grid(*world, radius);
    sort_objects(lev);
    return world;
}

std::vector<const edge*> list_of(collision_world& world, vec2 point)
{
    std::vector<const edge*> list;
    begin_query(world, point);
    while (const edge* e = next_edge(world))
        list.push_back(e);
    return list;
}

// find_contacts as the plain walk of the cell's linked list, for comparison with the fast path.
contact_result contacts_by_list(collision_world& world, vec2 p, double r)
{
    contact_result result;
    begin_query(world, p);
    while (const edge* e = next_edge(world))
    {
        vec2 contact;
        if (!touches(p, r, *e, contact))
            continue;
        if (result.count == 0)
        {
            result.contact1 = contact;
            result.edge1 = e;
            result.count = 1;
            continue;
        }
        result.contact2 = contact;
        result.edge2 = e;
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

// A deterministic scatter of small closed polygons over about 90 by 90 units.
level random_level(int polygons, uint32_t seed)
{
    uint32_t state = seed;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    level lev;
    for (int p = 0; p < polygons; p++)
    {
        vec2 centre = { next() * 90, next() * 90 };
        int n = 3 + int(next() * 6);
        polygon poly;
        for (int v = 0; v < n; v++)
        {
            double angle = 6.283185307179586 * v / n;
            double radius = 0.3 + next() * 2.5;
            poly.vertices.push_back({ centre.x + radius * std::cos(angle),
                                      centre.y + radius * std::sin(angle) });
        }
        poly.vertex_count = uint32_t(n);
        poly.passive = p % 17 == 0;
        lev.polygons.push_back(poly);
    }
    lev.objects = { make_object(object_start, { 1, 1 }) };
    return through_file(lev);
}

} // namespace

TEST(CollisionWorld, EdgesCloseEachActivePolygon)
{
    level lev = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 2, 3 }, { 0, 3 } }),
                       ground_polygon({ { 10, 10 }, { 11, 10 }, { 11, 11 } }, 1) });
    auto world = build(lev);
    ASSERT_EQ(world->edge_count, 4);
    const vec2 starts[] = { { 0, 0 }, { 2, 0 }, { 2, 3 }, { 0, 3 } };
    const vec2 deltas[] = { { 2, 0 }, { 0, 3 }, { -2, 0 }, { 0, -3 } };
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        const edge& e = world->edges[size_t(i)];
        EXPECT_EQ(e.start, starts[i]);
        EXPECT_EQ(e.delta, deltas[i]);
        EXPECT_EQ(e.length, std::fabs(deltas[i].x + deltas[i].y));
        EXPECT_EQ(e.direction, normalize(deltas[i]));
    }
    // The passive triangle is neither an edge nor in any cell.
    for (const edge* e : world->cell_edges)
        EXPECT_LT(e - world->edges.get(), 4);

    // Only passive polygons: no edges, no grid, no contacts.
    level passive_only = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 2, 3 } }, 1) });
    auto empty = build(passive_only);
    EXPECT_EQ(empty->edge_count, 0);
    EXPECT_TRUE(empty->cells.empty());
    EXPECT_EQ(find_contacts(*empty, { 1, 0 }, 0.3).count, 0);
}

TEST(CollisionWorld, ZeroLengthEdgeStaysOutOfTheGrid)
{
    level lev = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 2, 0 }, { 0, 3 } }) });
    auto world = build(lev);
    ASSERT_EQ(world->edge_count, 4);
    EXPECT_EQ(world->edges[1].length, 0);
    EXPECT_EQ(world->edges[1].direction, (vec2{ 0, 0 }));
    for (const edge* e : world->cell_edges)
        EXPECT_NE(e, &world->edges[1]);
}

TEST(CollisionWorld, FullTableDropsEdgesButStillScansObjects)
{
    std::vector<polygon> polygons;
    for (int p = 0; p < 6; p++)
    {
        polygon poly;
        for (int v = 0; v < max_polygon_vertices; v++)
            poly.vertices.push_back({ v * 0.1, p * 10.0 + (v % 2) });
        poly.vertex_count = max_polygon_vertices;
        polygons.push_back(poly);
    }
    level lev =
        with(polygons, { make_object(object_food, { 5, 5 }), make_object(object_start, { 3, 9 }) });
    auto world = build(lev);
    EXPECT_EQ(world->edge_count, max_edges);
    EXPECT_EQ(world->edges[max_edges - 1].start,
              (vec2{ 129 * 0.1, -(50.0 + 1) }));    // vertex 129 of the sixth polygon
    EXPECT_EQ(world->food_total, 1);
    EXPECT_EQ(lev.objects[0].active, 1);
    EXPECT_EQ(world->start_offset, (vec2{ 3 - 1.9, 9 - 3.0 }));
}

TEST(CollisionWorld, GridSizeAndLimit)
{
    struct size_case { double width; int32_t columns; bool built; };
    const size_case cases[] = {
        { 150, 163, true },
        { 187.5, 200, true },
        { 188, 0, false },
        { 200, 0, false },
    };
    for (const size_case& c : cases)
    {
        SCOPED_TRACE(c.width);
        level lev = with({ ground_polygon({ { 0, 0 }, { c.width, 0 }, { c.width, 10 }, { 0, 10 } }) });
        auto world = build(lev);
        EXPECT_EQ(!world->cells.empty(), c.built);
        EXPECT_EQ(find_contacts(*world, { 5, 0.1 }, 0.3).count, c.built ? 1 : 0);
        if (c.built)
        {
            EXPECT_EQ(world->columns, c.columns);
            EXPECT_EQ(world->rows, 23);
            EXPECT_EQ(world->origin, (vec2{ -6, -6 }));
            EXPECT_EQ(world->cells.size(), size_t(c.columns) * 23);
            EXPECT_EQ(world->cell_start.size(), world->cells.size() + 1);
        }
        else
        {
            EXPECT_EQ(world->columns, 1);
            EXPECT_EQ(world->rows, 1);
        }
    }
    // Tall instead of wide.
    level tall = with({ ground_polygon({ { 0, 0 }, { 1, 0 }, { 1, 190 } }) });
    EXPECT_TRUE(build(tall)->cells.empty());
}

TEST(CollisionWorld, EdgesEnterTheCellsAlongThemWithTheMargin)
{
    // Triangle (0,0) → (3,1) → (0,1): the grid starts at (−6, −6), 16 columns by 14 rows. With the
    // margin 0.45 the sloped edge e0 runs through columns 5..9 and the rows its line spans there;
    // e1 (horizontal, walked from its low end) rows 6..7; e2 (vertical) rows 5..7, columns 5..6.
    level lev = with({ ground_polygon({ { 0, 0 }, { 3, 1 }, { 0, 1 } }) });
    auto world = build(lev);
    ASSERT_EQ(world->columns, 16);
    ASSERT_EQ(world->rows, 14);
    const edge* e0 = &world->edges[0];
    const edge* e1 = &world->edges[1];
    const edge* e2 = &world->edges[2];
    const std::map<std::pair<int, int>, std::vector<const edge*>> expected = {
        { { 5, 5 }, { e0, e2 } },     { { 6, 5 }, { e0, e2 } },     { { 7, 5 }, { e0 } },
        { { 5, 6 }, { e0, e1, e2 } }, { { 6, 6 }, { e0, e1, e2 } }, { { 7, 6 }, { e0, e1 } },
        { { 8, 6 }, { e0, e1 } },     { { 9, 6 }, { e0, e1 } },     { { 5, 7 }, { e1, e2 } },
        { { 6, 7 }, { e1, e2 } },     { { 7, 7 }, { e0, e1 } },     { { 8, 7 }, { e0, e1 } },
        { { 9, 7 }, { e0, e1 } },
    };
    for (int row = 0; row < world->rows; row++)
        for (int column = 0; column < world->columns; column++)
        {
            SCOPED_TRACE(testing::Message() << "cell " << column << ", " << row);
            auto found = expected.find({ column, row });
            std::vector<const edge*> want = found == expected.end() ? std::vector<const edge*>{}
                                                                    : found->second;
            // The middle of the cell in physics coordinates.
            vec2 point = { column - 6 + 0.5, row - 6 + 0.5 };
            EXPECT_EQ(list_of(*world, point), want);
        }
}

TEST(CollisionWorld, DiagonalEdgesWalkAlongX)
{
    // (0, 0.5) → (2, 2.5) is a 45° edge off the grid's diagonal: walked along x (ties go to x) it
    // covers other cells than walked along y would. Grid coordinates: from (6, 6.5) to (8, 8.5).
    level lev = with({ ground_polygon({ { 0, 0.5 }, { 2, 2.5 }, { 0, 0 } }) });
    auto world = build(lev);
    const edge* diagonal = &world->edges[0];
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < world->rows; row++)
        for (int column = 0; column < world->columns; column++)
        {
            std::vector<const edge*> list = list_of(*world, { column - 6 + 0.5, row - 6 + 0.5 });
            if (std::find(list.begin(), list.end(), diagonal) != list.end())
                cells.push_back({ column, row });
        }
    // Columns 5..8; in column i the line spans rows i + 0.5 .. i + 1.5, so with the margin 0.45
    // rows i and i + 1. Walked along y it would miss (5, 5) and (8, 9).
    const std::vector<std::pair<int, int>> expected = {
        { 5, 5 }, { 5, 6 }, { 6, 6 }, { 6, 7 }, { 7, 7 }, { 7, 8 }, { 8, 8 }, { 8, 9 },
    };
    EXPECT_EQ(cells, expected);
}

TEST(CollisionWorld, QueriesOutsideTheGrid)
{
    level lev = with({ ground_polygon({ { 0, 0 }, { 3, 1 }, { 0, 1 } }) });
    auto world = build(lev);
    const int32_t last_column = world->columns - 1, last_row = world->rows - 1;
    const double far = 1e300;
    struct outside_case { vec2 point; int32_t cell; const char* what; };
    const outside_case cases[] = {
        { { -100, 0.5 }, 6 * 16 + 0, "left of the grid: first column" },
        { { 0.5, -100 }, 0 * 16 + 6, "below the grid: first row" },
        { { -far, -far }, 0, "far below and left: first cell" },
        { { 10.5, 0.5 }, 6 * 16 + last_column, "one column past the end still reads the last" },
        { { 0.5, 8.5 }, last_row * 16 + 6, "one row past the end still reads the last" },
        { { 11.5, 0.5 }, -1, "two columns past the end: nothing" },
        { { 0.5, 9.5 }, -1, "two rows past the end: nothing" },
        { { far, 0.5 }, -1, "far beyond: nothing, no overflow" },
        { { 0.5, std::numeric_limits<double>::infinity() }, -1, "infinitely far" },
    };
    for (const outside_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(query_cell(*world, c.point), c.cell);
        begin_query(*world, c.point);
        const edge_node* head = c.cell < 0 ? nullptr : world->cells[size_t(c.cell)];
        EXPECT_EQ(world->cursor, head);
        EXPECT_EQ(find_contacts(*world, c.point, 0.3).count, 0);
    }
    // The first column and row are 6 units from any edge, so to see that they are read, put an
    // edge into them by hand.
    edge_node node = { &world->edges[0], world->cells[6 * 16] };
    world->cells[6 * 16] = &node;
    EXPECT_EQ(list_of(*world, { -100, 0.5 }), std::vector<const edge*>{ &world->edges[0] });
    world->cells[6 * 16] = node.next;
}

struct touch_case { vec2 p; double r; bool hit; vec2 contact; const char* what; };
const touch_case touch_cases[] = {
    { { 1, 0.2 }, 0.3, true, { 1, 0 }, "over the middle" },
    { { 1, 0.3 }, 0.3, true, { 1, 0 }, "exactly r away counts" },
    { { 1, -0.29 }, 0.3, true, { 1, 0 }, "from below" },
    { { 1, 0.31 }, 0.3, false, {}, "just beyond r" },
    { { 2, 0.2 }, 0.3, true, { 2, 0 }, "over the end point, t = length" },
    { { 2, 0.3 }, 0.3, true, { 2, 0 }, "exactly r over the end point: the middle's ≤ rule" },
    { { 0, 0.3 }, 0.3, true, { 0, 0 }, "exactly r over the start point: the middle's ≤ rule" },
    { { -0.2, 0.1 }, 0.3, true, { 0, 0 }, "before the start, near it" },
    { { -0.25, 0.2 }, 0.3, false, {}, "before the start, too far" },
    { { 2.1, 0.1 }, 0.3, true, { 2, 0 }, "past the end, near it" },
    { { 2.25, 0.2 }, 0.3, false, {}, "past the end: the line is 0.2 away, the end 0.32" },
};

TEST(CollisionWorld, CircleAgainstOneEdge)
{
    edge e = {};
    e.start = { 0, 0 };
    e.delta = { 2, 0 };
    e.direction = { 1, 0 };
    e.length = 2;
    for (const touch_case& c : touch_cases)
    {
        SCOPED_TRACE(c.what);
        vec2 contact = { -7, -7 };
        EXPECT_EQ(touches(c.p, c.r, e, contact), c.hit);
        if (c.hit)
        {
            EXPECT_EQ(contact, c.contact);
        }
    }
}

TEST(CollisionWorld, ContactsMergeCloseAndStopAtFar)
{
    // Floor (0,0) → (2,0) → (4,0.1) → (4,4) → (0,4). The circle above the shallow bend meets both
    // floor edges within 0.1 of each other: one contact at their midpoint. In the corner at
    // (0,0) the floor and the wall give two contacts 0.28 apart.
    level lev = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 4, 0.1 }, { 4, 4 }, { 0, 4 } }) });
    auto world = build(lev);
    const edge& floor1 = world->edges[0];
    const edge& floor2 = world->edges[1];
    const edge& wall = world->edges[4];

    vec2 p = { 2, 0.25 };
    vec2 c1, c2;
    ASSERT_TRUE(touches(p, 0.3, floor1, c1));
    ASSERT_TRUE(touches(p, 0.3, floor2, c2));
    ASSERT_LT(length(c1 - c2), 0.1);
    contact_result merged = find_contacts(*world, p, 0.3);
    EXPECT_EQ(merged.count, 1);
    EXPECT_EQ(merged.contact1, (vec2{ (c1.x + c2.x) * 0.5, (c1.y + c2.y) * 0.5 }));
    EXPECT_EQ(merged.edge1, &floor1);
    EXPECT_EQ(merged.edge2, nullptr);

    p = { 0.2, 0.2 };
    contact_result corner = find_contacts(*world, p, 0.3);
    vec2 on_wall;
    ASSERT_TRUE(touches(p, 0.3, wall, on_wall));
    EXPECT_EQ(corner.count, 2);
    EXPECT_EQ(corner.contact1, (vec2{ 0.2, 0 }));
    EXPECT_EQ(corner.edge1, &floor1);
    EXPECT_EQ(corner.contact2, on_wall);       // 4 − 3.8 along the wall: not quite 0.2
    EXPECT_EQ(corner.edge2, &wall);

    EXPECT_EQ(find_contacts(*world, { 2, 2 }, 0.3).count, 0);
}

TEST(CollisionWorld, FlatCellsMatchTheListWalk)
{
    level lev = random_level(400, 12345);
    auto world = build(lev);
    ASSERT_FALSE(world->cells.empty());
    ASSERT_GT(world->edge_count, 1000);
    size_t nodes = 0;
    for (int32_t cell = 0; cell < world->columns * world->rows; cell++)
    {
        std::vector<const edge*> list;
        for (const edge_node* n = world->cells[size_t(cell)]; n; n = n->next)
            list.push_back(n->e);
        std::vector<const edge*> flat(world->cell_edges.begin() + world->cell_start[size_t(cell)],
                                      world->cell_edges.begin() + world->cell_start[size_t(cell) + 1]);
        ASSERT_EQ(flat, list) << "cell " << cell;
        nodes += list.size();
    }
    EXPECT_EQ(nodes, world->cell_edges.size());
    EXPECT_GT(nodes, size_t(2 * node_block_size));     // several node blocks in use

    // Contacts from the flat array equal those of the list walk, for points near and off the
    // ground, with the wheel, head and a wider radius.
    uint32_t state = 99;
    auto next = [&state]() {
        state = state * 22695477u + 1u;
        return double(state >> 8) / double(1u << 24);
    };
    int counts[3] = {};
    for (int i = 0; i < 20000; i++)
    {
        const edge& e = world->edges[size_t(i % world->edge_count)];
        vec2 p = e.start + next() * e.delta + vec2{ next() - 0.5, next() - 0.5 };
        const double radius = i % 3 == 0 ? 0.3 : i % 3 == 1 ? 0.158 : 0.4;
        contact_result fast = find_contacts(*world, p, radius);
        contact_result slow = contacts_by_list(*world, p, radius);
        ASSERT_EQ(fast.count, slow.count) << i;
        EXPECT_EQ(fast.contact1, slow.contact1);
        EXPECT_EQ(fast.contact2, slow.contact2);
        EXPECT_EQ(fast.edge1, slow.edge1);
        EXPECT_EQ(fast.edge2, slow.edge2);
        counts[fast.count]++;
    }
    // The sample exercises every outcome.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 100);
}

TEST(CollisionWorld, ExtremeCoordinatesStayDefined)
{
    // Levels made in memory can hold what the reader refuses; the build must neither overflow an
    // int nor walk for ever.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    struct extreme_case { std::vector<vec2> vertices; bool built; const char* what; };
    const extreme_case cases[] = {
        { { { 1e300, 0 }, { 2e300, 0 }, { 1e300, 1 } }, false, "astronomically wide" },
        { { { -1e308, -1e308 }, { 1e308, 1e308 }, { 0, 1 } }, false, "overflowing extent" },
        { { { 0, 0 }, { inf, 0 }, { 0, 1 } }, false, "infinite vertex" },
        { { { nan_value, 0 }, { 1, 0 }, { 0, 1 } }, false, "NaN first vertex" },
        { { { 1e17, 0 }, { 1e17 + 64, 0 }, { 1e17, 8 } }, true, "far from the origin" },
    };
    for (const extreme_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level lev;
        lev.polygons.push_back(stored_polygon(c.vertices));
        auto world = build(lev);
        EXPECT_EQ(!world->cells.empty(), c.built);
        for (vec2 v : c.vertices)
            (void)find_contacts(*world, { v.x, -v.y }, 0.3);
    }
    // A NaN in a later vertex leaves the box finite; the edges it spoils land in a cell or none.
    level lev;
    lev.polygons.push_back(stored_polygon({ { 0, 0 }, { 4, 0 }, { nan_value, 2 }, { 0, 3 } }));
    auto world = build(lev);
    EXPECT_FALSE(world->cells.empty());
    EXPECT_EQ(find_contacts(*world, { 2, 0.1 }, 0.3).count, 1);
}

TEST(CollisionWorld, ObjectScanAndOrder)
{
    const std::vector<level_object> objects = {
        make_object(object_exit, { 1, 0 }),   make_object(object_food, { 2, 0 }),
        make_object(object_start, { 3, 4 }),  make_object(object_killer, { 4, 0 }),
        make_object(object_food, { 5, 0 }),   make_object(object_start, { 6, 7.5 }),
        make_object(object_kind(9), { 7, 0 }), make_object(object_killer, { 8, 0 }),
        make_object(object_exit, { 9, 0 }),
    };
    level lev = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 2, 3 } }) }, objects);
    auto world = build(lev);
    EXPECT_EQ(world->food_total, 2);
    EXPECT_EQ(world->start_offset, (vec2{ 6 - 1.9, 7.5 - 3.0 }));   // the last start counts
    // Killers, food, exits, then the rest, each in file order (x tells them apart).
    const double order[] = { 4, 8, 2, 5, 1, 9, 3, 6, 7 };
    ASSERT_EQ(lev.objects.size(), 9u);
    for (size_t i = 0; i < 9; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(lev.objects[i].x, order[i]);
        EXPECT_EQ(lev.objects[i].active, lev.objects[i].kind == object_start ? 0 : 1);
    }

    // Without a start object the offset is (0, 0), even in a world that had one before.
    level no_start = with({ ground_polygon({ { 0, 0 }, { 2, 0 }, { 2, 3 } }) },
                          { make_object(object_exit, { 1, 1 }) });
    build_edges(*world, no_start);
    EXPECT_EQ(world->start_offset, (vec2{ 0, 0 }));
    EXPECT_EQ(world->food_total, 0);
    EXPECT_TRUE(world->cells.empty());      // rebuilt from scratch
}
