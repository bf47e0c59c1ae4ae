// Ability 60: an information panel about the single target instead of a blow. The screen darkens,
// a dark square turns about its centre and the target's colours pulse while the panel shows the
// enemy's name, weaknesses, EXP, money and (when the knowledge roll succeeds or its kind was
// revealed before) the names of the two items it carries; a party member gets question marks.
// The panel stays until a button is pressed. Nothing is hit: the only lasting change is the kind
// bit in the game state.
//
// The launcher and its three type-18 children talk through the launcher's param: 1 when the
// darkening is full, 2 when the square has grown, 131 on the press; each child takes 1 from 131
// as it ends. The launcher keeps the number of children made in `counter` (and whether the square
// was made in `step`), gives the signal of a child that could not be made itself and waits for 131 less the children made.
#include <cstdio>
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/party/items.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }
static uint8_t& owner_param() { return task_children(*g_battle_task_owner); }

constexpr uint8_t PANEL_TYPE = 18;
enum : uint8_t { ROLE_DARKEN = 0, ROLE_SQUARE = 1, ROLE_GLOW = 2 };
enum : uint8_t {
    SIGNAL_DARK = 1,
    SIGNAL_SQUARE = 2,
    SIGNAL_CLOSE = 131,
};
constexpr uint8_t PANEL_HOLD_FRAMES = 16;
constexpr uint8_t NO_SLOT = 255;

static const uint8_t k_unknown_name[] = "????????";
static const uint8_t k_unknown[] = "?";
static const uint8_t k_exp[] = "EXP";

// ---------------------------------------------------------------------------------------------
// The knowledge roll and the kind bits

// The kind byte of the target enemy, or none for any other target.
static EnemyCombatant* target_enemy() { return abl_resolve_target(g_battle_target).enemy; }

bool abl_info_kind_known() {
    const EnemyCombatant* e = target_enemy();
    if (!e) return false;
    const uint8_t k = e->seen_index;
    return (g_enemy_kinds_analysed[k >> 3] >> (k & 7)) & 1;
}

void abl_info_mark_kind_known() {
    const EnemyCombatant* e = target_enemy();
    if (!e) return;
    const uint8_t k = e->seen_index;
    g_enemy_kinds_analysed[k >> 3] = static_cast<uint8_t>(g_enemy_kinds_analysed[k >> 3] | (1 << (k & 7)));
}

// Reveal threshold by level difference: 16 for 15 or more, down by 2 for every 5 levels less.
static int reveal_threshold(int d) {
    static const int k_bands[] = {15, 10, 5, 0, -5, -10, -15};
    int t = 16;
    for (int band : k_bands) {
        if (d >= band) return t;
        t -= 2;
    }
    return t;
}

static int combatant_level(uint8_t id) {
    const AbilityTarget t = abl_resolve_target(id);
    if (t.enemy) return t.enemy->level;
    if (t.member) return t.member->character.level;
    return 0;
}

void abl_info_roll_item_reveal() {
    ObjectHead& h = self();
    // Drawn on every use, whatever the outcome.
    const int r = plat_rand() & 15;
    task_parameter(h) = 0;
    const EnemyCombatant* e = target_enemy();
    if (!e) return;
    if (abl_info_kind_known()) {
        task_parameter(h) = 1;
        return;
    }
    const int d = combatant_level(g_action_actor) - e->level;
    if (r < reveal_threshold(d) && e->details_known != 0) {
        abl_info_mark_kind_known();
        task_parameter(h) = 1;
    }
}

// ---------------------------------------------------------------------------------------------
// The panel

static void draw(int x, int y, int limit, const uint8_t* text) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0, static_cast<uint8_t>(limit), text);
}

static void draw_centred(int y, int limit, const uint8_t* text) {
    draw(160 - 6 * sys_count_name_chars(text), y, limit, text);
}

static void draw_centred_counted(int y, const uint8_t* text) {
    const int n = sys_count_name_chars(text);
    draw(160 - 6 * n, y, n, text);
}

static void draw_number(int x, int y, int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%5d", value);
    draw(x, y, 5, reinterpret_cast<const uint8_t*>(buffer));
}

void abl_info_draw_item_name(uint8_t id, uint8_t category, uint16_t y) {
    if (task_parameter(self()) == 0) {
        draw(112, y, 8, k_unknown_name);
        return;
    }
    const uint8_t* record = sys_item_record(category >= 1 && category <= 3 ? category : 0, id);
    if (record) draw_centred_counted(y, record);
}

void abl_info_draw_weakness_icons(int16_t x, int16_t y) {
    const EnemyCombatant* e = target_enemy();
    for (int i = 0; i < INFO_ICON_COUNT; i++) {
        if (!plat_prim_fits(sizeof(PrimGlyphQuad))) return;
        auto* p = reinterpret_cast<PrimGlyphQuad*>(g_prim_cursor);
        plat_init_glyph_quad(p);
        const int16_t x0 = static_cast<int16_t>(x + 20 * i), x1 = static_cast<int16_t>(x0 + 12);
        const int16_t y1 = static_cast<int16_t>(y + 12);
        const uint8_t* g = g_info_icon_glyphs[i];
        const uint16_t glyph = static_cast<uint16_t>(((g[0] & 0x7F) << 8) + g[1]);
        p->c[0] = {x0, y, 0, 0, plat_clut_word(0, 480)};
        p->c[1] = {x1, y, 12, 0, glyph};
        p->c[2] = {x0, y1, 0, 12, 0};
        p->c[3] = {x1, y1, 12, 12, 0};
        const uint8_t level = e && abl_enemy_weak_to(*e, i) ? 128 : 48;
        p->head.r = p->head.g = p->head.b = level;
        sys_commit_primitive(2, sizeof(PrimGlyphQuad));
    }
}

// The rows under the name that both layouts share where the details are not shown.
static void draw_unknown_details() {
    draw(112, 80, 8, k_unknown_name);
    draw(156, 100, 1, k_unknown);
    draw(156, 120, 1, k_unknown);
}

static void draw_frame_texts() {
    draw_centred_counted(68, g_info_heading_upper);
    draw(176, 100, 3, k_exp);
    draw(176, 120, 1, g_text_money_unit);
    draw_centred_counted(138, g_info_heading_lower);
}

void abl_info_draw_enemy_panel() {
    const EnemyCombatant* e = target_enemy();
    if (!e) return;
    draw_centred(48, 5, e->name);
    draw_frame_texts();
    if (e->details_known != 0) {
        abl_info_draw_weakness_icons(102, 84);
        draw_number(112, 100, e->experience);
        draw_number(112, 120, e->money);
    } else {
        draw_unknown_details();
    }
    const uint16_t first = static_cast<uint16_t>(e->drops[0][0] | (e->drops[0][1] << 8));
    const uint16_t second = static_cast<uint16_t>(e->drops[1][0] | (e->drops[1][1] << 8));
    abl_info_draw_item_name(static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), 152);
    abl_info_draw_item_name(static_cast<uint8_t>(second), static_cast<uint8_t>(second >> 8), 172);
}

void abl_info_draw_member_panel() {
    const AbilityTarget t = abl_resolve_target(g_battle_target);
    if (t.member) {
        // The member-id byte after the name ends the text while it is counted and drawn.
        CharacterRecord& c = t.member->character;
        const uint8_t id = c.character_id;
        c.character_id = 0;
        draw_centred(48, 5, c.name);
        c.character_id = id;
    }
    draw_frame_texts();
    draw_unknown_details();
    draw(112, 152, 8, k_unknown_name);
    draw(112, 172, 8, k_unknown_name);
}

static void draw_panel() {
    if (target_enemy())
        abl_info_draw_enemy_panel();
    else
        abl_info_draw_member_panel();
}

// ---------------------------------------------------------------------------------------------
// Launcher 39

static bool spawn_role(uint8_t role) {
    BattleTask* t = abl_spawn_effect_uncounted(PANEL_TYPE);
    if (!t) return false;
    task_state(t->head) = role;
    task_counter(self())++;
    return true;
}

static void abl_launch_060_start() {
    ObjectHead& h = self();
    task_counter(h) = 0;
    const bool dark = spawn_role(ROLE_DARKEN);
    // Without the square its signal comes from the launcher (abl_launch_060_wait_ready).
    task_sub_state2(h) = spawn_role(ROLE_SQUARE) ? 1 : 0;
    abl_info_roll_item_reveal();
    task_children(h) = dark ? 0 : SIGNAL_DARK;
    task_state(h)++;
}

static void abl_launch_060_wait_ready() {
    ObjectHead& h = self();
    if (task_children(h) == SIGNAL_DARK && task_sub_state2(h) == 0) task_children(h) = SIGNAL_SQUARE;
    if (task_children(h) != SIGNAL_SQUARE) return;
    spawn_role(ROLE_GLOW);
    task_timer(h) = PANEL_HOLD_FRAMES;
    task_state(h)++;
}

static void abl_launch_060_show() {
    ObjectHead& h = self();
    draw_panel();
    if (--task_timer(h) == 0) task_state(h)++;
}

static void abl_launch_060_wait_press() {
    ObjectHead& h = self();
    draw_panel();
    if (g_pad1.pressed == 0) return;
    task_children(h) = SIGNAL_CLOSE;
    task_state(h)++;
}

static void abl_launch_060_finish() {
    ObjectHead& h = self();
    if (task_children(h) == static_cast<uint8_t>(SIGNAL_CLOSE - task_counter(h))) abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_060_start,       // 0
    abl_launch_060_wait_ready,  // 1
    abl_launch_060_show,        // 2
    abl_launch_060_wait_press,  // 3
    abl_launch_060_finish,      // 4
};

void abl_launch_060() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Effect type 18: darkening, square and glow

static void abl_effect_018_darken_in() {
    ObjectHead& h = self();
    if (++task_timer(h) != 16) return;
    owner_param() = SIGNAL_DARK;
    task_sub_state(h)++;
}

// Any value from 131 down counts: a glow in a lower slot may already have taken its 1 off the
// close signal before this child reads it.
static void abl_effect_018_wait_close() {
    if (static_cast<int8_t>(owner_param()) < 0) task_sub_state(self())++;
}

static void abl_effect_018_draw_darken() {
    const uint8_t level = task_timer(self());
    sys_commit_draw_mode(3, 85, 1);
    if (plat_prim_fits(sizeof(PrimTile))) {
        auto* p = reinterpret_cast<PrimTile*>(g_prim_cursor);
        plat_init_tile(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = p->head.g = p->head.b = level;
        p->x = 0;
        p->y = 0;
        p->z = PRIM_DEFAULT_Z;
        p->w = 320;
        p->h = 240;
        sys_commit_primitive(3, sizeof(PrimTile));
    }
    sys_commit_draw_mode(3, 21, 1);
}

static const BattleTaskFn k_darken_steps[] = {
    abl_reset_timer_next_substate,  // 0
    abl_effect_018_darken_in,       // 1
    abl_effect_018_wait_close,      // 2
    abl_effect_end_timer,           // 3
};

static void abl_effect_018_darken() {
    dispatch(k_darken_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_effect_018_draw_darken();
}

static void abl_effect_018_square_wait() {
    ObjectHead& h = self();
    if (owner_param() != SIGNAL_DARK) return;
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void abl_effect_018_square_grow() {
    ObjectHead& h = self();
    if (++task_timer(h) != 30) return;
    owner_param() = SIGNAL_SQUARE;
    task_sub_state(h)++;
}

static VertCXYZ grey_vertex(uint8_t c, float x, float y) { return {c, c, c, 0, x, y, PRIM_DEFAULT_Z}; }

static void abl_effect_018_draw_square() {
    const int t = task_timer(self());
    const int radius = (t + 6) * 3;
    static const int k_angle_offsets[4] = {6, 14, -2, -10};
    float x[4], y[4];
    for (int k = 0; k < 4; k++) {
        const int32_t a = ((t + k_angle_offsets[k]) & 31) << 7;
        x[k] = static_cast<float>(160 + ((plat_geo_sin(a) * radius) >> 12));
        y[k] = static_cast<float>(120 + ((plat_geo_cos(a) * radius) >> 12));
    }
    const uint8_t c = static_cast<uint8_t>((t / 3) * 6);
    sys_commit_draw_mode(3, 85, 1);
    if (plat_prim_fits(sizeof(PrimGouraudQuad))) {
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = q->head.g = q->head.b = c;
        q->v0 = {x[0], y[0], PRIM_DEFAULT_Z};
        q->v1 = grey_vertex(c, x[1], y[1]);
        q->v2 = grey_vertex(c, x[2], y[2]);
        q->v3 = grey_vertex(c, x[3], y[3]);
        sys_commit_primitive(3, sizeof(PrimGouraudQuad));
    }
    sys_commit_draw_mode(3, 21, 1);
}

static const BattleTaskFn k_square_steps[] = {
    abl_effect_018_square_wait,  // 0
    abl_effect_018_square_grow,  // 1
    abl_effect_018_wait_close,   // 2
    abl_effect_end_timer2,       // 3
};

static void abl_effect_018_square() {
    dispatch(k_square_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_effect_018_draw_square();
}

// The glow's level is kept in counter and written to its slot, so a glow without a slot keeps
// the same rhythm.
static ObjectHead* target_head() { return abl_resolve_target(g_battle_target).head; }

static void set_glow(int level) {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(level);
    const int8_t v = static_cast<int8_t>(level);
    abl_palette_slot_set(task_children(h), target_head(), v, v, v);
}

static void abl_effect_018_glow_start() {
    ObjectHead& h = self();
    ObjectHead* target = target_head();
    task_children(h) = NO_SLOT;
    if (target) {
        sys_stop_object_palette_effects(target);
        abl_palette_slot_start(target, 0, 0, 0, 1, &task_children(h));
    }
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_effect_018_glow_up() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) set_glow(task_counter(h) + 1);
    if (task_counter(h) == 8) task_sub_state(h)++;
}

static void abl_effect_018_glow_down() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) set_glow(task_counter(h) - 1);
    if (task_counter(h) == 0) task_sub_state(h) = 1;
    if (static_cast<int8_t>(owner_param()) >= 0) return;
    if (ObjectHead* target = target_head()) sys_stop_object_palette_effects(target);
    abl_attach_combatant_tint(g_battle_target);
    abl_effect_end_child();
}

static const BattleTaskFn k_glow_steps[] = {
    abl_effect_018_glow_start,  // 0
    abl_effect_018_glow_up,     // 1
    abl_effect_018_glow_down,   // 2
};

static void abl_effect_018_glow() { dispatch(k_glow_steps, task_sub_state(self())); }

static const BattleTaskFn k_effect_states[] = {
    abl_effect_018_darken,  // 0
    abl_effect_018_square,  // 1
    abl_effect_018_glow,    // 2
};

void abl_effect_018() { dispatch(k_effect_states, task_state(self())); }
