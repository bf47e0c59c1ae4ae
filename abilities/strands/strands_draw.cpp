// What the strand modules share: the single target and the ground glows under a task's matrix.
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "field/map/map_window.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Works out whom an ability is aimed at, draws glows on the ground around the current task, and
// closes a single-target launcher. The target comes from g_battle_target on each call, and the
// position from g_current_object, which must be set before drawing. Both glow functions cut a
// 4096-unit turn into equal steps and, for each piece, put the primitive first and link it second,
// because the link call is given only a map position and the packet's size.
static ObjectHead& self() { return *g_current_object; }

static AblRgb rgb(const uint8_t (&c)[3]) { return abl_rgb(c[0], c[1], c[2]); }

ObjectHead* abl_strands_target() {
    if (ObjectHead* h = abl_resolve_target(g_battle_target).head) return h;
    return g_battle_target_record;
}

void abl_strands_ground_fan(int count, int32_t radius, const uint8_t (&centre)[3], const uint8_t (&rim)[3],
                            bool mode_each) {
    ObjectHead& h = self();
    if (!mode_each) abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    // Whole-number division: 16 pieces get 256 units each and close the circle, while 12 get 341
    // and stop at 4092. The count must not be zero.
    const int32_t step = 4096 / count;
    const SVector middle = abl_vec(0, 0, 0);
    for (int k = 1; k <= count; k++) {
        // Room is checked for the draw mode and the triangle together, so a piece's pair is not
        // split. When space runs out the remaining pieces are dropped and those already linked
        // stay.
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
        if (mode_each) abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
        const SVector v[3] = {middle, abl_circle_point(step * (k - 1), radius, 0), abl_circle_point(step * k, radius, 0)};
        abl_put_gouraud_triangle(v, {rgb(centre), rgb(rim), rgb(rim)}, true);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
}

void abl_strands_ground_halo(int count, int32_t outer, int32_t inner, const uint8_t (&colour)[3]) {
    ObjectHead& h = self();
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    const int32_t step = 4096 / count;
    for (int k = 1; k <= count; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = step * (k - 1), a1 = step * k;
        // Corners run outer pair, then inner pair; the colour list below follows the same order,
        // so change both together.
        const SVector v[4] = {abl_circle_point(a0, outer, 0), abl_circle_point(a1, outer, 0),
                              abl_circle_point(a0, inner, 0), abl_circle_point(a1, inner, 0)};
        const AblRgb dark = abl_grey(1), lit = rgb(colour);
        abl_put_gouraud_quad(v, {dark, dark, lit, lit}, true);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
    }
}

// Code 5 gives {5, 5, true}, and abl_strands_slot_code turns its slot 2 back into 5; code 1 gives
// {1, 1, false}. Bit 0x40 is tested first, so it wins over the other cases.
AblGroup abl_strands_group() {
    const uint8_t code = g_battle_target;
    if (code & 0x40) return {3, 10, true};
    // A single code is that combatant alone, never the other side's whole group.
    if (!abl_is_group_target(code) && code <= 10) return {code, code, code >= 3};
    return {0, 2, false};
}

void abl_strands_finish_on_target() {
    // There may be no target record, so only the palette step depends on one; the tint and the hit
    // mark work from the code. Finishing comes last because it frees the launcher.
    if (ObjectHead* target = abl_strands_target()) sys_stop_object_palette_effects(target);
    abl_attach_combatant_tint(g_battle_target);
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}
