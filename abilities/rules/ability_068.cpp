// Ability 68: an icon blinks above the caster, then the battle is rated from the party's side on
// a scale to 100 (levels, hit points, members out, enemies beaten, numbers on each side), one of
// five system messages reports the rating and a row of tiles shows the elements a remaining enemy
// is weak against until a button is pressed. Nothing is hit.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/packets.h"

// A counted icon task blinks first, and the launcher holds back the rating until it has ended.
// Score, message and weakness mask are then worked out in a single frame from the party and enemy
// records. From there on the launcher reuses its task bytes: the child count holds the mask and
// the timer the height of the tile row. The row is drawn afresh on each frame until a button is
// pressed, then slides away until the message is done.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t ICON_TYPE = 28;
constexpr uint8_t TILE_ROW_Y = 22;
constexpr uint8_t PAUSE_FRAMES = 4;
constexpr uint8_t BLINK_FRAMES = 15;

// By live members - live enemies + 7 (-7..2).
static const int8_t g_situation_count_bonus[10] = {8, 4, 0, -2, -4, -6, -8, -8, -10, -12};

struct TileColour {
    uint16_t r, g, b;
};
static const TileColour g_situation_tile_colours[INFO_ICON_COUNT] = {
    {192, 64, 64}, {64, 64, 192}, {192, 192, 64}, {64, 192, 64}, {192, 88, 16}, {192, 192, 192},
};

// ---------------------------------------------------------------------------------------------
// The rating

// Percentage of HP left; a maximum of 0 counts as none left.
static int hp_percent(int hp, int max_hp) { return max_hp > 0 ? hp * 100 / max_hp : 0; }

// What a combatant at p percent weighs: 24 at 0, 3 less for every tenth begun, 0 above 70; an
// enemy at 51..60 weighs 8.
static int hp_weight(int p, bool enemy) {
    if (p > 70) return 0;
    // The percentage is rounded down, so a live combatant with 1 of 200 hit points also gets 24,
    // as much as a member who is out costs.
    if (p == 0) return 24;
    if (enemy && p > 50 && p <= 60) return 8;
    // Rounds up to the tenth begun: 1 to 10 percent gives 24 - 3 = 21, and 70 gives 24 - 21 = 3.
    return 24 - 3 * ((p + 9) / 10);
}

// The base by the difference of the average levels.
static int level_base(int d) {
    struct Band {
        int from, base;
    };
    static const Band k_bands[] = {{21, 130}, {16, 120}, {11, 110}, {8, 100}, {6, 95}, {4, 90}, {2, 85},
                                   {0, 80},   {-2, 70},  {-4, 60},  {-6, 45}, {-9, 30}, {-14, 20}, {-19, 10}};
    // The first band reached wins, so the table must stay in falling order. A difference of 3
    // gives 85, -1 gives 70, and anything below -19 falls through to 5.
    for (const Band& b : k_bands)
        if (d >= b.from) return b.base;
    return 5;
}

int abl_situation_score() {
    int s = 0, members = 0, member_levels = 0, enemies = 0, enemy_levels = 0;
    for (PartyActor& m : g_party_actors) {
        // An unused party slot counts neither as a member nor as one who is out.
        if (m.head.flags == 0) continue;
        const CharacterRecord& c = m.character;
        // A member who is out costs the full 24 and is left out of the head count and the average
        // level.
        if (c.status & STATUS_OUT) {
            s -= 24;
            continue;
        }
        members++;
        member_levels += c.level;
        s -= hp_weight(hp_percent(c.hp, c.current.max_hp), false);
    }
    for (uint8_t id = 3; id <= 10; id++) {
        if (btl_combatant_is_out(id)) continue;
        const EnemyCombatant& e = g_enemy_combatants[id - 3];
        enemies++;
        enemy_levels += e.level;
        // Damage works in the party's favour here, so the weight is added for enemies where it is
        // taken off for members.
        s += hp_weight(hp_percent(e.hp, e.stats.max_hp), true);
    }
    // A side with nobody live averages 0.
    const int d = (members ? member_levels / members : 0) - (enemies ? enemy_levels / enemies : 0);
    int k = members - enemies + 7;
    // Needed to stay inside the ten entries: three members against no enemies would give index 10,
    // and no members against eight enemies -1.
    k = k < 0 ? 0 : k > 9 ? 9 : k;
    // Example: three unhurt members of level 10 face two unhurt enemies of level 8, with two of
    // four already beaten. The levels give 85, the beaten enemies 16 and index 8 gives -10, so the
    // score is 91 and message 60 is shown.
    const int score = static_cast<int16_t>(s + 8 * (g_enemy_slot_count - enemies) + g_situation_count_bonus[k] +
                                           level_base(d));
    // Only the top is limited. A negative score is possible and gets the last message, like any
    // score up to 30.
    return score > 100 ? 100 : score;
}

uint16_t abl_situation_message(int score) {
    if (score > 90) return 60;
    if (score > 70) return 61;
    if (score > 50) return 62;
    if (score > 30) return 63;
    return 64;
}

// Collects the weaknesses of the enemies still in the fight: bit i is set when at least one is
// weak to element i. Bit i belongs to entry i of the tile colours, so both must keep the same
// order, and a byte has room for eight.
uint8_t abl_situation_weakness_mask() {
    uint8_t mask = 0;
    for (uint8_t id = 3; id <= 10; id++) {
        if (btl_combatant_is_out(id)) continue;
        for (int i = 0; i < INFO_ICON_COUNT; i++)
            if (abl_enemy_weak_to(g_enemy_combatants[id - 3], i)) mask = static_cast<uint8_t>(mask | (1 << i));
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------
// The tile row

static void tile(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Without room in the primitive buffer the tile is dropped, since writing at the cursor would
    // run past the end.
    if (!plat_prim_fits(sizeof(PrimTile))) return;
    auto* p = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(p);
    p->head.r = r;
    p->head.g = g;
    p->head.b = b;
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(y);
    p->z = PRIM_DEFAULT_Z;
    p->w = 8;
    p->h = 12;
    sys_commit_primitive(0, sizeof(PrimTile));
}

void abl_situation_draw_tiles() {
    ObjectHead& h = self();
    const uint8_t mask = task_children(h);
    const int y = task_timer(h);
    sys_commit_draw_mode(0, 21, 1);
    int x = 232;
    for (int i = 0; i < INFO_ICON_COUNT; i++) {
        // Clear bits take no space, so the row closes up: mask 5 puts tiles 0 and 2 at x 232 and
        // 242.
        if (!(mask & (1 << i))) continue;
        const TileColour& c = g_situation_tile_colours[i];
        tile(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
        x += 10;
    }
    // A single grey tile stands for no weakness found, so the row is never empty.
    if (mask == 0) tile(232, y, 96, 96, 96);
}

// ---------------------------------------------------------------------------------------------
// Launcher 40

static void abl_launch_068_start() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), true);
    task_children(h) = 0;
    // Counted only when made, so a full pool does not leave the rating waiting.
    if (BattleTask* t = abl_spawn_effect(ICON_TYPE)) task_state(t->head) = 0;
    task_state(h)++;
}

static void abl_launch_068_assess() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    btl_queue_message(1, 60, sys_system_text(abl_situation_message(abl_situation_score())));
    // The count is 0 by now and this launcher spawns nothing more, so the byte is free for the
    // mask. No later state may wait on it as a child count.
    task_children(h) = abl_situation_weakness_mask();
    task_timer(h) = TILE_ROW_Y;
    task_counter(h) = PAUSE_FRAMES;
    task_state(h)++;
}

static void abl_launch_068_pause() {
    ObjectHead& h = self();
    if (--task_counter(h) == 0) task_state(h)++;
}

static void abl_launch_068_show() {
    abl_situation_draw_tiles();
    // There is no time limit. The row is drawn before the test, so it also shows on the frame of
    // the press.
    if (g_pad1.pressed != 0) task_state(self())++;
}

static void abl_launch_068_finish() {
    ObjectHead& h = self();
    if (g_battle_message_busy == 0) {
        abl_finish_launcher();
        return;
    }
    // The row leaves upwards while the message is still up.
    if (static_cast<int8_t>(task_timer(h)) <= 0) return;
    // The byte goes 22, 14, 6 and then 254, which the signed test above reads as -2, so the slide
    // stops there.
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 8);
    abl_situation_draw_tiles();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_068_start,   // 0
    abl_launch_068_assess,  // 1
    abl_launch_068_pause,   // 2
    abl_launch_068_show,    // 3
    abl_launch_068_finish,  // 4
};

void abl_launch_068() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Effect type 28: the blinking icon; param the icon's u in its page

void abl_effect_028_draw_icon() {
    ObjectHead& h = self();
    const int sx = h.screen_x, sy = h.screen_y;
    // Shifts the 12-texel-wide cut-out along the page: 0 while blinking, 12 for the icon beside it
    // in the last step.
    const uint8_t u = task_children(h);
    sys_commit_draw_mode(2, 21, 1);
    if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = 128;
    static const int k_corners[4][2] = {{-12, -12}, {12, -12}, {-12, 12}, {12, 12}};
    static const uint8_t k_texels[4][2] = {{0, 36}, {11, 36}, {0, 46}, {11, 46}};
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(sx + k_corners[i][0]);
        q->v[i].y = static_cast<float>(sy + k_corners[i][1]);
        q->v[i].z = PRIM_DEFAULT_Z;
        q->v[i].u = static_cast<uint8_t>(u + k_texels[i][0]);
        q->v[i].v = k_texels[i][1];
    }
    q->v[0].word = plat_clut_word(0, 480);
    q->v[1].word = plat_texture_page_word(0, 0, 960, 0);
    sys_commit_primitive(2, sizeof(PrimTexturedQuad));
}

static void draw_icon_in_place() {
    abl_set_current_matrix();
    abl_effect_028_draw_icon();
    plat_geo_pop_matrix();
}

static void abl_effect_028_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    // The point must be raised before it is projected, or the icon would not sit above the caster.
    h.height += 512 * BTL_HEIGHT_UNIT;
    abl_project_current();
    sys_play_se(256);
    task_children(h) = 0;
    task_timer(h) = BLINK_FRAMES;
    task_counter(h) = 3;
    task_sub_state(h)++;
}

static void abl_effect_028_blink_on() {
    ObjectHead& h = self();
    draw_icon_in_place();
    if (--task_timer(h) != 0) return;
    task_timer(h) = BLINK_FRAMES;
    task_sub_state(h)++;
}

static void abl_effect_028_blink_off() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    task_timer(h) = BLINK_FRAMES;
    // Three rounds of 15 frames on and 15 off, 90 frames in all. The start step sounds the first
    // round and this branch the other two.
    if (--task_counter(h) != 0) {
        sys_play_se(256);
        task_sub_state(h) = 1;
        return;
    }
    sys_play_se(257);
    // Selects the other icon for the last step, which uses the timer set above.
    task_children(h) = 12;
    task_sub_state(h)++;
}

static void abl_effect_028_last() {
    // Drawn before the timer call, because that call can end the task.
    draw_icon_in_place();
    abl_effect_end_timer();
}

static const BattleTaskFn k_icon_steps[] = {
    abl_effect_028_start,      // 0
    abl_effect_028_blink_on,   // 1
    abl_effect_028_blink_off,  // 2
    abl_effect_028_last,       // 3
};

static void abl_effect_028_run() { dispatch(k_icon_steps, task_sub_state(self())); }

static const BattleTaskFn k_effect_states[] = {abl_effect_028_run};

void abl_effect_028() { dispatch(k_effect_states, task_state(self())); }
