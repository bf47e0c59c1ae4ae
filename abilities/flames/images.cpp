// The images of abilities 145 and 146: squares of the data file's picture placed by a table of
// offsets turned by the target's facing.
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "field/map/map_window.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Places and draws the images. abl_image_place stands the current task at a row of this table,
// turned by the combatant's facing, with timer and counter at 0. abl_texture_square_draw reads
// those two as size and brightness, so an image starts as nothing and appears as the caller's
// later steps raise them.
const AbilityImageOffset k_ability_image_offsets[3] = {
    {0, 0, 0},
    {0, 0x8000, 128 << 16},
    {0, -0x8000, 256 << 16},
};

void abl_image_palette() {
    abl_clut_copy_range(ABL_CLUT_ROW, 32, 16, true);
    g_clut_image[ABL_CLUT_ROW][32] = 0;
}

void abl_image_place(const ObjectHead& at, uint8_t row) {
    ObjectHead& h = *g_current_object;
    const AbilityImageOffset& o = k_ability_image_offsets[row < 3 ? row : 0];
    h.facing = at.facing;
    // The velocity fields carry the offset through btl_rotate_by_facing, so the new facing has to
    // be set first.
    h.velocity_x = o.x;
    h.velocity_z = o.z;
    btl_rotate_by_facing(&h);
    h.x = at.x + h.velocity_x;
    h.z = at.z + h.velocity_z;
    h.height = at.height + o.height;
    abl_project_current();
    task_timer(h) = 0;
    task_counter(h) = 0;
}

void abl_texture_square_draw() {
    // The angles follow the quad's zigzag corner order, not the circle; k_texels pairs with them
    // entry by entry.
    static const int32_t k_angles[4] = {512, 1536, 3584, 2560};
    static const uint8_t k_texels[4][2] = {{128, 32}, {160, 32}, {128, 64}, {160, 64}};
    const ObjectHead& o = *g_current_object;
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimTexturedQuad))) return;
    abl_draw_mode_at_row(o.x, o.z, 2, 0x55);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    // This is the distance from centre to corner: a timer of 16 gives 32, a side of about 45
    // pixels.
    const int radius = 2 * task_timer(*g_current_object);
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(o.screen_x + ((plat_geo_cos(k_angles[i]) * radius) >> 12));
        q->v[i].y = static_cast<float>(o.screen_y + ((plat_geo_sin(k_angles[i]) * radius) >> 12));
        q->v[i].z = PRIM_DEFAULT_Z;
        q->v[i].u = k_texels[i][0];
        q->v[i].v = k_texels[i][1];
    }
    q->v[0].word = plat_clut_word(32, 506);
    q->v[1].word = plat_texture_page_word(0, 2, 832, 256);
    // A counter of 16 gives 128; from 32 on the byte would wrap.
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(task_counter(*g_current_object) * 8);
    fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimTexturedQuad));
}
