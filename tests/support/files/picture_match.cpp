/*
 * Measures how far two pictures differ over their three colour channels and words the result for a
 * failure message.
 */
#include "support/files/picture_match.h"

#include <algorithm>
#include <cstdlib>

PictureMatch match_pictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                            int tolerance) {
    PictureMatch m{false, 0, 0, -1, -1};
    // Two empty pictures also fail here, with beyond at 0.
    if (a.size() != b.size() || a.empty() || width <= 0) {
        m.beyond = static_cast<int>(std::max(a.size(), b.size()));
        return m;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255)));
        // Also taken from pixels within the tolerance, so it can be above 0 when beyond is 0.
        m.worst = std::max(m.worst, worst);
        if (worst <= tolerance) continue;
        if (m.beyond++ == 0) {
            m.first_x = static_cast<int>(i % width);
            m.first_y = static_cast<int>(i / width);
        }
    }
    // A 640 x 480 picture has 307200 pixels, so 307 may be past the tolerance and 308 fail.
    m.matches = m.beyond <= k_picture_edge_share * static_cast<double>(a.size());
    return m;
}

std::string describe(const PictureMatch& m) {
    return std::to_string(m.beyond) + " pixels past the tolerance (worst channel difference " +
           std::to_string(m.worst) + ", first at " + std::to_string(m.first_x) + "," + std::to_string(m.first_y) + ")";
}
