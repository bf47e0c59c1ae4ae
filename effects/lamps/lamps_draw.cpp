// Drawing the lights share.
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "platform/geometry.h"

// Projects p once and builds a screen-aligned quad in place at g_prim_cursor, so its size in
// pixels does not shrink with distance; fx_commit comes last, when the fields are filled in.
void fx_lamp_light_square(const FxTarget& target, const SVector& p, int32_t half, FxColour colour, uint16_t clut) {
    constexpr uint16_t LIGHT_PAGE = 59;
    float screen[2];
    int32_t cue = 0;
    plat_geo_project(&p, screen, &cue);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    const float h = static_cast<float>(half);
    const float xs[2] = {screen[0] - h, screen[0] + h}, ys[2] = {screen[1] - h, screen[1] + h};
    const uint8_t us[2] = {224, 255}, vs[2] = {48, 79};
    // Bit 0 of k picks left or right and bit 1 top or bottom, so the corners run top left, top
    // right, bottom left, bottom right.
    for (int k = 0; k < 4; k++) {
        q->v[k].x = xs[k & 1];
        q->v[k].y = ys[k >> 1];
        q->v[k].u = us[k & 1];
        q->v[k].v = vs[k >> 1];
    }
    q->v[0].word = clut;
    q->v[1].word = LIGHT_PAGE;
    plat_geo_store_z_textured_quad_one(q);
    q->head.r = colour.r;
    q->head.g = colour.g;
    q->head.b = colour.b;
    fx_commit(target, sizeof(PrimTexturedQuad));
}
