// tests/benchmarks/collision_bench.cpp — building the collision world for the largest level the
// reader accepts, and contact queries as the wheels and the head make them.
#include "physics/collision_world.h"

#include "tests/support/test_levels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A 185 by 185 frame around 23 × 23 rings of ten vertices: exactly max_edges edges, written and
// read back so it is a level the game would load.
const level& largest_level()
{
    static const level lev = [] {
        level made;
        made.polygons.push_back(stored_polygon({ { 0, 0 }, { 185, 0 }, { 185, 185 }, { 0, 185 } }));
        int edges = 4;
        uint32_t state = 7;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return double(state >> 8) / double(1u << 24);
        };
        for (int row = 0; row < 23 && edges < max_edges; row++)
            for (int column = 0; column < 23 && edges < max_edges; column++)
            {
                int n = max_edges - edges < 10 ? max_edges - edges : 10;
                if (n < 3)
                    break;
                polygon ring;
                const double cx = 4 + column * 8 + next(), cy = 4 + row * 8 + next();
                for (int v = 0; v < n; v++)
                {
                    double angle = 6.283185307179586 * v / n;
                    double radius = 1 + next() * 2;
                    ring.vertices.push_back({ cx + radius * std::cos(angle),
                                              cy + radius * std::sin(angle) });
                }
                ring.vertex_count = uint32_t(n);
                made.polygons.push_back(ring);
                edges += n;
            }
        made.objects.push_back(make_object(object_start, { 2, -2 }));
        std::vector<unsigned char> bytes = encode_level(made);
        level read;
        if (!read_level_memory(read, bytes.data(), bytes.size()))
        {
            std::fprintf(stderr, "benchmark level refused\n");
            std::abort();
        }
        return read;
    }();
    return lev;
}

void BM_BuildLargestLevel(benchmark::State& state)
{
    level lev = largest_level();
    for (auto _ : state)
    {
        auto world = std::make_unique<collision_world>();
        build_edges(*world, lev);
        build_grid(*world, 0.3);
        sort_objects(lev);
        benchmark::DoNotOptimize(world->cell_edges.data());
        if (world->edge_count != max_edges || world->cells.empty())
            state.SkipWithError("not the largest level");
    }
}
BENCHMARK(BM_BuildLargestLevel)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

struct query_fixture
{
    std::unique_ptr<collision_world> world;
    std::vector<vec2> wheel_points;     // 0.25 off the middle of an edge, as a resting wheel
};

const query_fixture& queries()
{
    static const query_fixture fixture = [] {
        query_fixture f;
        level lev = largest_level();
        f.world = std::make_unique<collision_world>();
        build_edges(*f.world, lev);
        build_grid(*f.world, 0.3);
        for (int32_t i = 0; i < f.world->edge_count; i += 5)
        {
            const edge& e = f.world->edges[size_t(i)];
            vec2 middle = e.start + 0.5 * e.delta;
            f.wheel_points.push_back(middle + 0.25 * perp(e.direction));
        }
        return f;
    }();
    return fixture;
}

// One wheel resting on one edge, asked again and again (the cell stays in cache).
void BM_FindContactsOneCell(benchmark::State& state)
{
    const query_fixture& f = queries();
    const vec2 p = f.wheel_points[f.wheel_points.size() / 2];
    int found = 0;
    for (auto _ : state)
    {
        contact_result r = find_contacts(*f.world, p, 0.3);
        found += r.count;
        benchmark::DoNotOptimize(r);
    }
    if (found == 0)
        state.SkipWithError("no contact at the wheel point");
}
BENCHMARK(BM_FindContactsOneCell)->Repetitions(10)->ReportAggregatesOnly(true);

// Wheel and head queries over the whole level, one after another.
void BM_FindContactsAcrossLevel(benchmark::State& state)
{
    const query_fixture& f = queries();
    size_t i = 0;
    for (auto _ : state)
    {
        const vec2 p = f.wheel_points[i];
        i = i + 1 == f.wheel_points.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(find_contacts(*f.world, p, 0.3));
        benchmark::DoNotOptimize(find_contacts(*f.world, p, 0.158));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_FindContactsAcrossLevel)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
