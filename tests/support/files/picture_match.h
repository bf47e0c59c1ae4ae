// Pictures of the OpenGL device against the CPU device's: the tolerance they are held to.
// Every channel of a pixel within k_picture_channel_tolerance of the other picture's (a
// channel step of a 16-bit screen: the card blends in 8 bits where the CPU device blends in
// the screen's own), except at most k_picture_edge_share of the pixels, which lie on edges of
// lines and polygons where the card's rasteriser may take a pixel the CPU's leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int k_picture_channel_tolerance_32 = 4;  // 8-bit channels
constexpr int k_picture_channel_tolerance_16 = 10;  // 5- and 6-bit channels: one step and a little
constexpr double k_picture_edge_share = 0.001;

struct PictureMatch {
    bool matches;
    int beyond;  // pixels past the channel tolerance
    int worst;   // the largest channel difference
    int first_x, first_y;  // the first pixel past it (-1 when none)
};

// 0x00RRGGBB pictures of equal size; `tolerance` one of the two above.
PictureMatch match_pictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                            int tolerance = k_picture_channel_tolerance_32);
// For failure messages.
std::string describe(const PictureMatch& m);
