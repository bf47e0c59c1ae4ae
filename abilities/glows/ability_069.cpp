// Ability 69: six screen-space sights slide in and close on the target; the leading one pulses
// while every other combatant open to the effect glows and shows a bar over its head, then it
// shrinks away and the launcher marks the target.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/glows/glows.h"
#include "abilities/magic/magic_draw.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

// Runs the whole effect with one launcher and children of a single type, whose state says which
// role they play and whose sub-state says which step they are at. The launcher fixes a screen
// anchor, then starts six sights that read it through g_battle_task_owner. Only the leading sight
// outlives the slide: it locks on, spawns the glows as its siblings and pulses until the
// launcher's child count is down to itself. Task fields change meaning between steps, so a step
// must set up the fields that the next one reads.
const uint8_t g_069_arm_angles[4] = {8, 32, 56, 8};
const uint8_t g_member_bar_heights[9][2] = {
    {24, 24}, {32, 28}, {52, 52}, {28, 28}, {46, 46}, {38, 38}, {20, 20}, {40, 32}, {40, 38},
};

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SIGHT_TYPE = 57;
constexpr uint8_t SIGHT_LAYER = 3;
constexpr uint8_t BAR_LAYER = 2;
constexpr int SLIDE_DISTANCE = 55;
constexpr uint8_t GLOW_LEVEL = 16;

// Takes the height from the table for a member, by facing, and from the enemy data for an enemy.
// Without either it returns 0, and the bar is then lifted only by the caller's fixed 12 pixels.
uint8_t abl_069_bar_height(uint8_t id) {
    const CombatantView v = btl_combatant(id);
    if (v.member) {
        const uint8_t member = v.member->character.character_id;
        // Character ids from 9 up have no row and borrow row 0, which keeps the index inside the
        // table.
        const auto& row = g_member_bar_heights[member < 9 ? member : 0];
        return row[v.head->facing <= 1 ? 0 : 1];
    }
    if (v.enemy)
        if (const EnemyData* d = btl_enemy_data(v.enemy->enemy_data)) return d->screen_height;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The launcher: screen_x, screen_y the anchor of every sight, param the children.

static void abl_launch_069_start() {
    ObjectHead& h = self();
    if (const ObjectHead* target = abl_resolve_target(g_battle_target).head) {
        h.screen_x = target->screen_x;
        h.screen_y = target->screen_y;
    } else {
        // A group code has no one record: the sights close on the group's middle.
        abl_centre_current_on_targets();
        abl_project_current();
    }
    // The pulse step later compares this count with 1, so it has to start from 0 before the first
    // child is spawned.
    task_children(h) = 0;
    task_state(h)++;
    for (uint8_t role = 0; role < 2; role++)
        for (uint8_t k = 0; k < 3; k++)
            if (BattleTask* t = abl_spawn_effect(SIGHT_TYPE)) {
                task_state(t->head) = role;
                task_children(t->head) = k;
                // slide_in decrements before it tests, so the delays are 1, 2 and 3 frames and the
                // sights follow one another. A 0 here would wrap to 255 and hold the sight back
                // for 256 frames.
                task_timer(t->head) = static_cast<uint8_t>(k + 1);
            }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 48, false);
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_069_start,              // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_069() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Glows: every combatant open to the effect but the caster and the target.

static bool open_to_glow(uint8_t id) {
    // This test comes before the view is read, because the flags, stats and status pointers below
    // are used without a null check.
    if (btl_combatant_is_out(id) || id == g_action_actor || id == g_battle_target) return false;
    const CombatantView v = btl_combatant(id);
    const uint32_t flags = *v.flags;
    if (v.stats->wisdom <= 1 || (*v.status & STATUS_CONFUSED) || (flags & 0x4000)) return true;
    // A member in its changed form always glows.
    return v.member && (flags & 1);
}

void abl_069_spawn_glows() {
    uint8_t n = 0;
    static const uint8_t k_order[COMBATANT_COUNT] = {3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2};
    for (uint8_t id : k_order) {
        if (!open_to_glow(id)) continue;
        // A glow must be a sibling, not a child of the sight, because the pulse step waits on the
        // launcher's count.
        BattleTask* t = abl_spawn_sibling(SIGHT_TYPE);
        if (!t) continue;
        task_state(t->head) = 2;
        // The number rises only when a spawn succeeds, so if there are glows at all, one of them
        // is number 0, the one that plays the sound in glow_down.
        task_parameter(t->head) = n++;
        task_children(t->head) = id;
    }
}

// ---------------------------------------------------------------------------------------------
// Sight drawing, about (screen_x, screen_y) with radius counter.

static uint8_t sight_grey() {
    // Sights 0, 1 and 2 slide in at grey 128, 80 and 32. From sub-state 2 on the grey is fixed,
    // since the pulse step turns param into a direction flag.
    ObjectHead& h = self();
    return task_sub_state(h) <= 1 ? static_cast<uint8_t>(128 - task_children(h) * 48) : 128;
}

// Sines and cosines are scaled so that 4096 is 1: a value of 2048 with radius 32 gives 65536 >>
// 12, an offset of 16.
static int16_t at(int16_t centre, int32_t trig, int r) { return static_cast<int16_t>(centre + ((trig * r) >> 12)); }

static void flat_line(int x0, int y0, int x1, int y1, uint8_t grey, bool semi) {
    if (!plat_prim_fits(sizeof(PrimFlatLine))) return;
    auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
    plat_init_flat_line(l);
    plat_set_semi_transparent(l, semi ? 1 : 0);
    l->head.r = l->head.g = l->head.b = grey;
    l->v[0] = {static_cast<float>(x0), static_cast<float>(y0), PRIM_DEFAULT_Z};
    l->v[1] = {static_cast<float>(x1), static_cast<float>(y1), PRIM_DEFAULT_Z};
    sys_commit_primitive(SIGHT_LAYER, sizeof(PrimFlatLine));
}

// Four dashes of eight segments.
void abl_069_draw_sight_ring() {
    ObjectHead& h = self();
    const int r = task_counter(h);
    const uint8_t g = sight_grey();
    for (int i = 0; i < 64; i++) {
        // Keeps segments 4 to 11 of each 16, so the gaps are centred on multiples of 16, which are
        // the angles where the four arms sit.
        if ((i & 12) != 4 && (i & 12) != 8) continue;
        const int32_t a0 = 64 * i, a1 = 64 * (i + 1);
        flat_line(at(h.screen_x, plat_geo_sin(a0), r), at(h.screen_y, plat_geo_cos(a0), r), at(h.screen_x, plat_geo_sin(a1), r),
                  at(h.screen_y, plat_geo_cos(a1), r), g, true);
    }
}

// Four arms of three triangles each on the ring, warming as the sight locks on.
void abl_069_draw_sight_arms() {
    ObjectHead& h = self();
    // The arm size follows the radius: 9 at radius 32 and 3 at radius 10, so the arms shrink along
    // with the ring.
    const int r = task_counter(h), q = (r >> 2) + 1;
    uint8_t c1 = sight_grey(), c2 = c1;
    if (task_sub_state(h) >= 2) {
        // Red climbs as green falls, reaching 224 and 32 at timer 16. The timer must not pass 21
        // here, or red would wrap round.
        c1 = static_cast<uint8_t>(128 + 6 * task_timer(h));
        c2 = static_cast<uint8_t>(128 - 6 * task_timer(h));
    }
    for (int arm = 0; arm < 4; arm++) {
        const int32_t a = 1024 * arm;
        const int16_t cx = at(h.screen_x, plat_geo_sin(a), r), cy = at(h.screen_y, plat_geo_cos(a), r);
        for (int p = 0; p < 3; p++) {
            if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
            // Angles are in 64ths of a turn, and each arm adds a quarter. For arm 3 the entry 32
            // gives 80, masked to 16, which is angle 1024. The fourth table entry repeats the
            // first to close the outline.
            const int32_t b1 = ((g_069_arm_angles[p] + 16 * arm) & 63) * 64;
            const int32_t b2 = ((g_069_arm_angles[p + 1] + 16 * arm) & 63) * 64;
            auto* t = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
            plat_init_gouraud_triangle(t);
            plat_set_semi_transparent(t, 1);
            t->head.r = c1;
            t->head.g = c2;
            t->head.b = 1;
            t->v0 = {static_cast<float>(cx), static_cast<float>(cy), PRIM_DEFAULT_Z};
            t->v1 = {c1, c2, 1, 0, static_cast<float>(at(cx, plat_geo_sin(b1), q)), static_cast<float>(at(cy, plat_geo_cos(b1), q)),
                     PRIM_DEFAULT_Z};
            t->v2 = {c1, c2, 1, 0, static_cast<float>(at(cx, plat_geo_sin(b2), q)), static_cast<float>(at(cy, plat_geo_cos(b2), q)),
                     PRIM_DEFAULT_Z};
            sys_commit_primitive(SIGHT_LAYER, sizeof(PrimGouraudTriangle));
        }
    }
}

void abl_069_draw_sight_cross() {
    const ObjectHead& h = self();
    flat_line(h.screen_x - 4, h.screen_y, h.screen_x + 4, h.screen_y, 128, false);
    flat_line(h.screen_x, h.screen_y + 4, h.screen_x, h.screen_y - 4, 128, false);
}

static void draw_sight(bool cross) {
    ObjectHead& h = self();
    sys_commit_draw_mode(SIGHT_LAYER, ABL_WORD_ADD, 1);
    // The step has already run this frame and may have ended the sight, so the flag is tested
    // here. In sub-state 0 the position and radius are not set yet.
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) {
        abl_069_draw_sight_ring();
        abl_069_draw_sight_arms();
        if (cross && task_sub_state(h) >= 3) abl_069_draw_sight_cross();
    }
    sys_commit_draw_mode(SIGHT_LAYER, ABL_WORD_AVERAGE, 1);
}

// ---------------------------------------------------------------------------------------------
// The sights (state 0 from the right, state 1 from the left): param 0..2, 0 the leading sight.

static const ObjectHead* anchor() { return g_battle_task_owner; }

static void slide_in(int dx) {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // slide decrements this before it moves, so the steps are 10, 9 and so on down to 0, which add
    // up to SLIDE_DISTANCE. The two values have to change together for the sight to stop on the
    // anchor's x.
    h.velocity_x = 11;
    if (const ObjectHead* a = anchor()) {
        h.screen_x = static_cast<int16_t>(a->screen_x + dx);
        h.screen_y = static_cast<int16_t>(a->screen_y - 16);
    }
    task_timer(h) = 0;
    task_counter(h) = 32;
    task_sub_state(h)++;
}

// 55 pixels over 11 frames; true when the sight has arrived.
static bool slide(int direction) {
    ObjectHead& h = self();
    h.velocity_x--;
    h.screen_x = static_cast<int16_t>(h.screen_x + direction * h.velocity_x);
    return h.velocity_x == 0;
}

static void abl_effect_057_slide_in() { slide_in(SLIDE_DISTANCE); }

static void abl_effect_057_slide() {
    ObjectHead& h = self();
    if (!slide(-1)) return;
    // The two followers end where they arrive; only the sight with param 0 goes on to lock.
    if (task_children(h) != 0) {
        abl_effect_end_child();
        return;
    }
    sys_play_se(259);
    task_sub_state(h)++;
}

static void abl_effect_057_lock() {
    ObjectHead& h = self();
    if (++task_timer(h) != 16) return;
    // The leading sight needs 1 + 11 + 16 frames to get here, while the slowest of the others is
    // done after 3 + 11, so the launcher's count now covers just this sight and the new glows.
    abl_069_spawn_glows();
    // From here param is the direction of the pulse: 0 falls and 1 rises. The timer stands at 16,
    // so it starts by falling.
    task_children(h) = 0;
    task_sub_state(h)++;
}

// The timer falls from 16 to 0 in steps of 2 and climbs back in steps of 4, a cycle of 12 frames.
// The ends are tested for equality, so both steps must divide 16.
static void abl_effect_057_pulse() {
    ObjectHead& h = self();
    uint8_t& t = task_timer(h);
    if (task_children(h) == 1) {
        t = static_cast<uint8_t>(t + 4);
        if (t == 16) task_children(h) = 0;
    } else {
        t = static_cast<uint8_t>(t - 2);
        if (t == 0) task_children(h) = 1;
    }
    // The glows have all ended: this sight is the launcher's last child.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) == 1) {
        sys_play_se(257);
        // Set back to full so that the arms keep their warmest colour while the sight closes.
        t = 16;
        task_sub_state(h)++;
    }
}

static void abl_effect_057_close() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    // The radius goes from 32 to 8 in steps of 2. The test is for equality, so the starting radius
    // must be even and above 8.
    if (task_counter(h) == 8) abl_effect_end_child();
}

static const BattleTaskFn k_right_steps[] = {
    abl_effect_057_slide_in,  // 0: param + 1 frames
    abl_effect_057_slide,     // 1: 11 frames
    abl_effect_057_lock,      // 2: 16 frames
    abl_effect_057_pulse,     // 3
    abl_effect_057_close,     // 4: 12 frames
};

static void abl_effect_057_slide_in_right() { slide_in(-SLIDE_DISTANCE); }

// None of the sights from this side locks on; all three end on reaching the anchor.
static void abl_effect_057_slide_right() {
    if (slide(1)) abl_effect_end_child();
}

static const BattleTaskFn k_left_steps[] = {
    abl_effect_057_slide_in_right,  // 0
    abl_effect_057_slide_right,     // 1
};

static void abl_effect_057_sight_from_right() {
    dispatch(k_right_steps, task_sub_state(self()));
    draw_sight(true);
}

static void abl_effect_057_sight_from_left() {
    dispatch(k_left_steps, task_sub_state(self()));
    draw_sight(false);
}

// ---------------------------------------------------------------------------------------------
// A glow (state 2): substep its running number, param the combatant, counter its palette slot
// and then the bar height, timer the glow's level and then the bar's frames.

static ObjectHead* glowing() {
    const uint8_t id = task_children(self());
    return id < COMBATANT_COUNT ? btl_combatant_head(id) : nullptr;
}

// The slot number alone is not proof of ownership: the slot may have been freed or given to
// another object since. The range check comes first because PALETTE_EFFECT_COUNT stands for no
// slot and would index past the table.
static bool slot_is_ours(uint8_t slot) {
    return slot < PALETTE_EFFECT_COUNT && (g_palette_effects[slot].flags & PFX_IN_USE) &&
           g_palette_effects[slot].owner == glowing();
}

static void abl_effect_057_glow_start() {
    ObjectHead& h = self();
    ObjectHead* c = glowing();
    if (c) sys_stop_object_palette_effects(c);
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(c, 0, 0, 0, 1, &task_counter(h));
    if (c) {
        // The position is taken once, so the bar stays put if the combatant moves. It spans 32
        // pixels left to 16 right of the combatant's screen_x; with a height of 24 it starts 36
        // pixels above screen_y.
        h.screen_x = static_cast<int16_t>(c->screen_x - 32);
        h.screen_y = static_cast<int16_t>(c->screen_y - 12 - abl_069_bar_height(task_children(h)));
    }
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// The level is kept in timer, so a glow without a slot keeps the same time.
static void abl_effect_057_glow_up() {
    ObjectHead& h = self();
    if (slot_is_ours(task_counter(h))) abl_palette_slot_add(task_counter(h), 1, 1, 1);
    if (++task_timer(h) == GLOW_LEVEL) task_sub_state(h)++;
}

// Takes back the 16 steps that glow_up added, one per frame, before the slot is given up.
static void abl_effect_057_glow_down() {
    ObjectHead& h = self();
    const uint8_t slot = task_counter(h);
    if (slot_is_ours(slot)) abl_palette_slot_add(slot, -1, -1, -1);
    if (--task_timer(h) != 0) return;
    // All the glows start together, so only number 0 plays the sound, which is then heard once.
    if (task_parameter(h) == 0) sys_play_se(258);
    if (slot_is_ours(slot)) sys_stop_palette_effect(slot);
    // glow_start stopped all the palette effects on this combatant, so its tint is attached again
    // once the glow's slot is released.
    abl_attach_combatant_tint(task_children(h));
    task_timer(h) = 0;
    // The counter stops being the slot number and becomes the bar's height, so the slot has to be
    // stopped before this line.
    task_counter(h) = 4;
    task_sub_state(h)++;
}

// A 64 x h texel strip of the data file's bar image, 48 pixels wide.
void abl_069_draw_bar() {
    ObjectHead& h = self();
    const int h_px = task_counter(h);
    sys_commit_draw_mode(BAR_LAYER, ABL_WORD_AVERAGE, 0);
    if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = 128;
    const float x0 = h.screen_x, y0 = h.screen_y;
    // One texel row per pixel row: as the bar grows, more of the strip shows instead of the image
    // being stretched. At the full height of 24 this is 56.
    const uint8_t v1 = static_cast<uint8_t>(32 + h_px);
    q->v[0] = {x0, y0, PRIM_DEFAULT_Z, 0, 32, plat_clut_word(32, 506)};
    q->v[1] = {x0 + 48, y0, PRIM_DEFAULT_Z, 64, 32, plat_texture_page_word(0, 0, 896, 256)};
    q->v[2] = {x0, y0 + h_px, PRIM_DEFAULT_Z, 0, v1, 0};
    q->v[3] = {x0 + 48, y0 + h_px, PRIM_DEFAULT_Z, 64, v1, 0};
    sys_commit_primitive(BAR_LAYER, sizeof(PrimTexturedQuad));
}

static void abl_effect_057_bar() {
    ObjectHead& h = self();
    abl_069_draw_bar();
    // Grows after drawing, so the frames show 4, 8, 12, 16, 20 and then 24 for the rest of the 20.
    if (task_counter(h) < 24) task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (++task_timer(h) == 20) task_sub_state(h)++;
}

static const BattleTaskFn k_glow_steps[] = {
    abl_effect_057_glow_start,  // 0
    abl_effect_057_glow_up,     // 1: 16 frames
    abl_effect_057_glow_down,   // 2: 16 frames
    abl_effect_057_bar,         // 3: 20 frames
    abl_effect_end_child,       // 4
};

static void abl_effect_057_glow() { dispatch(k_glow_steps, task_sub_state(self())); }

static const BattleTaskFn k_roles[] = {
    abl_effect_057_sight_from_right,  // 0
    abl_effect_057_sight_from_left,   // 1
    abl_effect_057_glow,              // 2
};

void abl_effect_057() { dispatch(k_roles, task_state(self())); }
