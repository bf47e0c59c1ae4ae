/*
 * Times the projection of the same 10,000 points in two ways, singly and four at a time into a
 * packet. Each benchmark first calls set_up_camera, which sets the offset, the screen distance and
 * the global g_geo_matrix; the projection calls take no camera argument, so this has to come
 * first. The set-up stays outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/geometry.h"

namespace {

constexpr int VERTICES = 10000;

// A turned, tilted camera like the field's, looking at a grid of ground points.
void set_up_camera(std::vector<SVector>& points) {
    plat_geo_init();
    plat_geo_set_offset(160, 120);
    plat_geo_set_screen_distance(1000);
    const SVector angles{-682, 0, 512, 0};
    plat_geo_rotation_xyz(&angles, &g_geo_matrix);
    g_geo_matrix.t[0] = 0;
    g_geo_matrix.t[1] = 0;
    g_geo_matrix.t[2] = 4500;
    points.resize(VERTICES);
    // Rows of 100 points, 128 apart, from -6400 to 6272 on both axes; the third coordinate stays
    // within 0 to 255. Point 101 is (-6272, -6272, 153).
    for (int i = 0; i < VERTICES; i++)
        points[i] = SVector{static_cast<int16_t>((i % 100) * 128 - 6400),
                            static_cast<int16_t>((i / 100) * 128 - 6400),
                            static_cast<int16_t>((i * 37) % 256), 0};
}

// 10,000 vertices one at a time.
void BM_Project10000Vertices(benchmark::State& state) {
    std::vector<SVector> points;
    set_up_camera(points);
    float xy[2];
    int32_t dq = 0;
    for (auto _ : state) {
        for (const SVector& v : points) {
            benchmark::DoNotOptimize(plat_geo_project(&v, xy, &dq));
            benchmark::DoNotOptimize(xy);
        }
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_Project10000Vertices);

// The same 10,000 vertices as 2,500 quads straight into textured-quad packets with depths.
void BM_Project10000VerticesAsQuads(benchmark::State& state) {
    std::vector<SVector> points;
    set_up_camera(points);
    PrimTexturedQuad q{};
    int32_t dq = 0;
    for (auto _ : state) {
        // VERTICES must stay a multiple of 4, or i + 3 would pass the end of points.
        for (int i = 0; i < VERTICES; i += 4) {
            benchmark::DoNotOptimize(plat_geo_project4(&points[i], &points[i + 1], &points[i + 2],
                                                       &points[i + 3], &q.v[0].x, &q.v[1].x,
                                                       &q.v[2].x, &q.v[3].x, &dq));
            // This gets only the packet, so it must follow the projection of the same quad.
            plat_geo_store_z_textured_quad(&q);
            benchmark::DoNotOptimize(q);
        }
    }
    // Counts vertices, not quads, so the rate compares directly with the single-vertex one.
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_Project10000VerticesAsQuads);

}  // namespace
