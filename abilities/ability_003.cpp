// Ability 3: the combo strike with its button game.
#include "abilities/ability_003.h"

#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/random.h"

// Runs a timed button-matching game, then plays a strike with one spark per correct press. The
// launcher steps through READY, GO, a loop of pause and prompt, the count, the strike and the
// hand-over of the count. Its task_counter keeps the correct presses to the end, while
// task_children is first the requested button and later the number of live copies and sparks. The
// striker puts the sparks into this pool, which the launcher runs after its own state. Copies and
// sparks lower that child count as they end, and at zero the launcher goes on.
BattleTask g_abl_003_pool[ABL_003_POOL_SIZE];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t PROMPT_LAYER = 2;
constexpr int16_t PROMPT_X = 160;
constexpr int16_t PROMPT_Y = 112;
constexpr int GLYPH = 12;               // glyph, digit and icon cells are 12 x 12
constexpr uint16_t FACE_BUTTONS = 0xF0;
constexpr uint32_t SPARK_MODEL_TABLE = 0xC2800;
constexpr int32_t LUNGE_SPEED = 0x2000;  // an eighth of a cell per frame
constexpr uint8_t HIT_DONE = 255;

// ---------------------------------------------------------------------------------------------
// The prompt

// Frames allowed for the prompt after n correct presses; later prompts get the last value.
static const uint8_t k_time_limits[16] = {60, 45, 30, 25, 20, 18, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4};
// Takes over once the table has run out: after 0 correct presses the limit is 60 frames, after 15
// it is 4, from 16 on it is 3.
constexpr uint8_t LATE_TIME_LIMIT = 3;
// Pad mask of button 0..3: the four face buttons.
static const uint16_t k_button_masks[4] = {0x20, 0x40, 0x10, 0x80};
// Icon colour-table x by button (row 480).
static const uint8_t k_icon_clut_x[4] = {32, 16, 96, 80};

static const char* const k_texts[3] = {" HIT COMBO@@", "READY", "GO@@"};
// Multiplied by 6, half a glyph: READY has 5 characters and starts 30 left of the centre. The
// count text starts 54 left, directly after the units digit.
static const uint8_t k_text_centring[3] = {9, 5, 4};  // in characters

struct PromptBox {
    int16_t half_width, half_height, width, height;
};
// The half sizes are taken off screen_x and screen_y. Entry 4 has none, because the button icon
// has its top left corner at that point.
static const PromptBox k_boxes[5] = {
    {78, 0, 156, 12},  // 0: the count
    {30, 0, 60, 12},   // 1: "READY"
    {24, 0, 48, 12},   // 2: "GO"
    {0, 0, 0, 0},      // 3: not used
    {0, 0, 12, 12},    // 4: the button
};

static void commit_draw_mode(uint16_t word) {
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 1, word, nullptr);
    sys_commit_primitive(PROMPT_LAYER, sizeof(PrimDrawMode));
}

static void dim_tile(int x, int y, int w, int h) {
    auto* t = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(t);
    plat_set_semi_transparent(t, 1);
    t->head.r = t->head.g = t->head.b = 32;
    t->x = static_cast<float>(x);
    t->y = static_cast<float>(y);
    t->w = static_cast<float>(w);
    t->h = static_cast<float>(h);
    sys_commit_primitive(PROMPT_LAYER, sizeof(PrimTile));
}

// One 12 x 12 cell of the prompt page at (960, 0).
static void cell_quad(int x, int y, int u, int v, int clut_x) {
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = 128;
    for (int i = 0; i < 4; i++) {
        // Bit 0 of i picks the right edge and bit 1 the lower one, giving top left, top right,
        // bottom left, bottom right. Screen and texture get the same offset, so a cell is drawn at
        // its own size.
        const int dx = (i & 1) ? GLYPH : 0, dy = (i & 2) ? GLYPH : 0;
        q->v[i].x = static_cast<float>(x + dx);
        q->v[i].y = static_cast<float>(y + dy);
        q->v[i].u = static_cast<uint8_t>(u + dx);
        q->v[i].v = static_cast<uint8_t>(v + dy);
    }
    q->v[0].word = plat_clut_word(clut_x, 480);
    q->v[1].word = plat_texture_page_word(0, 0, 960, 0);
    sys_commit_primitive(PROMPT_LAYER, sizeof(PrimTexturedQuad));
}

void abl_launch_003_draw_box(uint8_t box) {
    ObjectHead& h = self();
    const PromptBox& b = k_boxes[box < 5 ? box : 4];
    commit_draw_mode(21);
    commit_draw_mode(85);  // subtract
    // The tiles overlap, so the inner area is darkened twice, by 64, and the 2 unit border once,
    // by 32. With box 1 at x 160 the inner tile starts at 126 and is 68 wide, the outer one starts
    // at 124 and is 72 wide.
    dim_tile(h.screen_x - b.half_width - 4, h.screen_y - b.half_height - 4, b.width + 8, b.height + 8);
    dim_tile(h.screen_x - b.half_width - 6, h.screen_y - b.half_height - 6, b.width + 12, b.height + 12);
    commit_draw_mode(21);
}

void abl_launch_003_draw_text(uint8_t text) {
    ObjectHead& h = self();
    if (text >= 3) return;
    commit_draw_mode(21);
    int x = h.screen_x - 6 * k_text_centring[text];
    for (const char* p = k_texts[text]; *p; p++) {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == 255) {
            x += 6;
            continue;
        }
        // Glyphs count from character 63, 21 to a row, starting at v 36. R is 82 - 63 = 19, so u
        // 228, v 36; T is 21 and moves on to u 0, v 48. The leading space of the count text falls
        // below 63 and wraps in eight bits to 225, so u 180, v 156.
        const uint8_t k = static_cast<uint8_t>(c - 63);
        cell_quad(x, h.screen_y, (k % 21) * GLYPH, (k / 21 + 3) * GLYPH, 0);
        x += GLYPH;
    }
}

void abl_launch_003_draw_button(uint8_t button) {
    ObjectHead& h = self();
    button &= 3;
    commit_draw_mode(21);
    cell_quad(h.screen_x, h.screen_y, (button + 15) * GLYPH, 48, k_icon_clut_x[button]);
}

void abl_launch_003_draw_count(uint8_t count) {
    ObjectHead& h = self();
    commit_draw_mode(21);
    cell_quad(h.screen_x - 66, h.screen_y, (count % 10 + 6) * GLYPH, 24, 0);
    // The units digit keeps its place whatever the count; 32 puts the 3 at 78 left and the 2 at 66
    // left, while 7 leaves the tens cell empty.
    if (count / 10 != 0) cell_quad(h.screen_x - 78, h.screen_y, (count / 10 % 10 + 6) * GLYPH, 24, 0);
}

// ---------------------------------------------------------------------------------------------
// Launcher states

static void game_start() {
    ObjectHead& h = self();
    // The pool is static and outlives a cast, so old records are cleared before abl_launch_003()
    // runs it later in this same call.
    for (BattleTask& r : g_abl_003_pool) r.head.flags = task_state(r.head) = task_sub_state(r.head) = 0;
    h.screen_x = PROMPT_X;
    h.screen_y = PROMPT_Y;
    task_children(h) = 0;
    task_timer(h) = 30;
    task_counter(h) = 0;
    task_state(h)++;
}

static void show_ready() {
    ObjectHead& h = self();
    abl_launch_003_draw_box(1);
    abl_launch_003_draw_text(1);
    // Counting down before the test makes a timer of 30 last exactly 30 drawn frames. The other
    // launcher countdowns work the same way and have to start at 1 or more.
    if (--task_timer(h) == 0) {
        task_timer(h) = 30;
        task_state(h)++;
    }
}

static void show_go() {
    ObjectHead& h = self();
    abl_launch_003_draw_box(2);
    abl_launch_003_draw_text(2);
    if (--task_timer(h) == 0) {
        task_timer(h) = 10;
        task_state(h)++;
    }
}

// Presses during the pause count for nothing.
static void pause_then_prompt() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // Nothing has been spawned yet, so task_children is free to carry the button to prompt().
    task_children(h) = static_cast<uint8_t>(plat_rand() & 3);
    const uint8_t n = task_counter(h);
    task_timer(h) = n < 16 ? k_time_limits[n] : LATE_TIME_LIMIT;
    task_state(h)++;
}

// Positions in k_launcher_states. prompt() jumps to them directly, so they must follow when the
// table is reordered.
constexpr uint8_t STATE_PAUSE = 3;
constexpr uint8_t STATE_GAME_OVER = 5;

// Only the requested face button alone counts; a direction or shoulder button alone is no
// answer at all.
static void prompt() {
    ObjectHead& h = self();
    abl_launch_003_draw_box(4);
    abl_launch_003_draw_button(task_children(h));
    const uint16_t pressed = g_pad1.pressed;
    // The press is looked at before the clock, so an answer on the last allowed frame still
    // counts.
    if (!(pressed & FACE_BUTTONS)) {
        if (--task_timer(h) == 0) {
            task_timer(h) = 6;
            task_state(h) = STATE_GAME_OVER;
        }
        return;
    }
    task_timer(h) = 6;
    // An exact compare: the right button fails when a second button or a direction is pressed in
    // the same frame.
    if (pressed == k_button_masks[task_children(h) & 3]) {
        task_counter(h)++;
        // The 32nd correct press ends the game, which keeps the count within the 32 records of the
        // spark pool.
        task_state(h) = task_counter(h) >= ABL_003_MAX_HITS ? STATE_GAME_OVER : STATE_PAUSE;
    } else {
        task_state(h) = STATE_GAME_OVER;
    }
}

static void game_over_pause() {
    ObjectHead& h = self();
    if (--task_timer(h) == 0) {
        task_timer(h) = 30;
        task_state(h)++;
    }
}

static void show_count() {
    ObjectHead& h = self();
    abl_launch_003_draw_box(0);
    abl_launch_003_draw_count(task_counter(h));
    abl_launch_003_draw_text(0);
    if (--task_timer(h) == 0) task_state(h)++;
}

static void strike() {
    ObjectHead& h = self();
    ObjectHead* caster = abl_caster();
    if (caster) {
        h.facing = caster->facing;
        h.x = caster->x;
        h.z = caster->z;
        h.height = caster->height;
    }
    // Still holds the last button number here, so it must be cleared before the spawns for the
    // child count to be right.
    task_children(h) = 0;
    task_state(h)++;
    abl_turn_combatant(12, 2);
    abl_launch_003_spawn_striker();
    abl_launch_003_spawn_afterimages();
    task_parameter(h) = task_children(h);
    if (caster) caster->flags |= OBJ_HIDDEN;
    sys_play_se(0x100);
}

static void wait_copies() {
    ObjectHead& h = self();
    // Sparks are in this count too, so the caster reappears after the last of them as well as
    // after the copies.
    if (task_children(h) != 0) return;
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    abl_turn_combatant(4, 0);
    task_state(h)++;
}

static void hand_over_count() {
    sys_play_se(0x102);
    // A count of 0 gets here as well: the strike has then played without sparks.
    g_effect_hit_count = task_counter(self());
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {
    game_start,         // 0
    show_ready,         // 1
    show_go,            // 2
    pause_then_prompt,  // 3
    prompt,             // 4
    game_over_pause,    // 5
    show_count,         // 6
    strike,             // 7
    wait_copies,        // 8
    hand_over_count,    // 9
};

void abl_launch_003() {
    // The pool is run in every state. wait_copies() holds the launcher until the last spark has
    // ended, so none is left behind when the launcher finishes.
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_003_pool, ABL_003_POOL_SIZE, abl_003_spark_run);
}

// ---------------------------------------------------------------------------------------------
// Caster copies (effect type 1)

void abl_launch_003_spawn_striker() {
    BattleTask* t = abl_spawn_caster_copy(1);
    if (!t) return;
    task_state(t->head) = 0;
    // With 1, striker_wait() starts the lunge on its first call.
    task_timer(t->head) = 1;
}

// The images repeat the striker's path 4 frames apart, with delays 5, 9, 13 and 17. Their
// task_children is the image number, which selects the tint, and not a child count. If no task is
// to be had, that image is left out and the others keep their delays.
void abl_launch_003_spawn_afterimages() {
    for (uint8_t i = 0; i < 4; i++) {
        BattleTask* t = abl_spawn_caster_copy(1);
        if (!t) continue;
        task_state(t->head) = 1;
        task_children(t->head) = i;
        task_timer(t->head) = static_cast<uint8_t>(5 + 4 * i);
    }
}

// The lunge: out and up, 48 height units a frame less 8 each frame, so the copy lands back on
// its start height after 13 frames.
static void start_lunge(ObjectHead& h) {
    h.carrier = h.x;         // start x
    h.carrier_offset = h.z;  // start z
    h.scale_y = h.height;    // start height
    h.velocity_x = LUNGE_SPEED;
    h.velocity_z = 0;
    // lunge_step() moves first and slows afterwards, so the steps are 48, 40, 32 and so on: 168 up
    // after 6 frames, and 48 x 13 - 8 x 78 = 0 after 13.
    h.vertical_velocity = 48 << 16;
    h.work_word = -(8 << 16);  // vertical acceleration
    btl_rotate_by_facing(&h);
}

// Reverses the outward velocity under the same facing, so the way back takes as many frames as the
// lunge. The facing must not change in between, or the copy would miss its start point.
static void turn_back(ObjectHead& h) {
    h.velocity_x = -LUNGE_SPEED;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
}

// Moves and falls; true when the copy is back on its start height.
static bool lunge_step(ObjectHead& h) {
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.height += h.vertical_velocity;
    h.vertical_velocity += h.work_word;
    fld_advance_animation_once();
    // An exact test: launch speed and acceleration must bring the height back to precisely its
    // start value, or the copy would fall on without end.
    return h.height == h.scale_y;
}

// Exact as well, which works because 13 steps out are undone by 13 equal steps back.
static bool back_at_start(const ObjectHead& h) { return h.x == h.carrier && h.z == h.carrier_offset; }

// Belongs once to the end of a copy or spark; a second call would let the launcher go on too
// early.
static void owner_child_ended() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

static void the_hit() {
    sys_play_se(0x101);
    abl_play_caster_sound(2, 0);
    // The striker is still counted at this point, so the launcher's child count cannot reach 0
    // before the sparks are in it.
    abl_003_spawn_sparks();
    btl_inflict_condition(g_battle_target, 0x10);
}

// The hit comes the caster's cast delay after the lunge starts.
static void hit_timing(ObjectHead& h) {
    // A delay of 0 hits on the first lunge frame, 12 on the 13th, where the copy lands. The delay
    // has to stay below HIT_DONE, which stands for a hit already played.
    if (task_timer(h) == 0) {
        the_hit();
        task_timer(h) = HIT_DONE;
    } else if (task_timer(h) < HIT_DONE) {
        task_timer(h)--;
    }
}

static void striker_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    start_lunge(h);
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

static void striker_lunge() {
    ObjectHead& h = self();
    hit_timing(h);
    if (lunge_step(h)) task_sub_state(h)++;
}

// Holds the copy at its far point when the cast delay outlasts the lunge. If the hit has already
// come, the step still takes one frame.
static void striker_wait_hit() {
    ObjectHead& h = self();
    hit_timing(h);
    fld_advance_animation_once();
    if (task_timer(h) == HIT_DONE) {
        turn_back(h);
        task_sub_state(h)++;
    }
}

static void striker_return() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    fld_advance_animation_once();
    if (back_at_start(h)) task_sub_state(h)++;
}

// The striker ends last, once every other copy and spark has.
static void striker_end() {
    // The remaining 1 is the striker itself. With a short cast delay it is back on its 28th call,
    // while after-image 3 needs 17 + 27 = 44. Until then it stands at its start point and is still
    // drawn.
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) > 1) return;
    owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_striker_steps[] = {
    striker_wait,      // 0
    striker_lunge,     // 1
    striker_wait_hit,  // 2
    striker_return,    // 3
    striker_end,       // 4
};

// Tint of after-image 0..3 (dR, dG, dB).
static const int8_t k_afterimage_tints[4][3] = {{8, -10, 31}, {4, -6, 31}, {0, 0, 31}, {0, 0, 0}};

static void afterimage_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    start_lunge(h);
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 3;
    const uint8_t n = task_children(h) & 3;
    // The product wraps in eight bits to 0, 240, 224 and 208 for images 0 to 3.
    h.colour_r = h.colour_g = h.colour_b = static_cast<uint8_t>(-16 * n);
    abl_palette_slot_start(&h, k_afterimage_tints[n][0], k_afterimage_tints[n][1],
                           k_afterimage_tints[n][2], 1, nullptr);
    task_sub_state(h)++;
}

static void afterimage_lunge() {
    ObjectHead& h = self();
    if (lunge_step(h)) task_sub_state(h)++;
}

// Stands still for one frame, the least the striker spends in striker_wait_hit(), so the images
// keep its timing unless the hit comes late.
static void afterimage_turn() {
    ObjectHead& h = self();
    turn_back(h);
    fld_advance_animation_once();
    task_sub_state(h)++;
}

static void afterimage_return() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    if (!back_at_start(h)) return;
    // Ends the palette effect that afterimage_wait() started for this object, before the task is
    // given up.
    sys_stop_object_palette_effects(&h);
    owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_afterimage_steps[] = {
    afterimage_wait,    // 0
    afterimage_lunge,   // 1
    afterimage_turn,    // 2
    afterimage_return,  // 3
};

// Sub-state 0 is the waiting step, so an image stays unseen until its lunge begins. The flags are
// read after the step because the step may have freed the copy.
static void queue_copy() {
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) fld_queue_sprite_default_layer();
}

void abl_effect_001_strike() {
    dispatch(k_striker_steps, task_sub_state(self()));
    queue_copy();
}

void abl_effect_001_afterimage() {
    dispatch(k_afterimage_steps, task_sub_state(self()));
    queue_copy();
}

static const BattleTaskFn k_copy_states[] = {
    abl_effect_001_strike,     // 0
    abl_effect_001_afterimage, // 1
};

void abl_effect_001() { dispatch(k_copy_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Hit sparks (the private pool)

uint8_t abl_003_pool_alloc() {
    BattleTask* r = abl_pool_take(g_abl_003_pool, ABL_003_POOL_SIZE);
    // TASK_NONE shares the range of the index, so the pool must stay smaller than that value.
    return r ? static_cast<uint8_t>(r - g_abl_003_pool) : TASK_NONE;
}

// Called by the striker: the launcher is its owner, and the sparks' owner too.
void abl_003_spawn_sparks() {
    ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    const uint8_t hits = task_counter(*launcher);
    for (uint8_t i = 0; i < hits; i++) {
        const uint8_t n = abl_003_pool_alloc();
        if (n == TASK_NONE) continue;
        BattleTask& r = g_abl_003_pool[n];
        // With the launcher as owner, owner_child_ended() lowers the right count when the spark
        // ends.
        r.owner = btl_owner_code(launcher);
        task_state(r.head) = 0;
        task_sub_state(r.head) = 0;
        task_parameter(r.head) = i;
        // Two neighbouring sparks share one of eight values and differ in mirroring: 4 and 5 both
        // get 2. Starts are 4 runs apart, so spark 5 waits for run 21 and spark 31 for run 125,
        // which still fits a byte.
        task_children(r.head) = (i >> 1) & 7;
        task_timer(r.head) = static_cast<uint8_t>(1 + 4 * i);
        // Counted after a record was found, so a full pool costs sparks but does not leave the
        // launcher waiting.
        task_children(*launcher)++;
    }
}

static void spark_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // Every second spark mirrored.
    abl_place_hit_spark(g_battle_target_record, task_children(h) & 7, task_parameter(h) & 1);
    task_sub_state(h)++;
}

static void spark_burst() {
    // Two animation steps a frame play the burst at double speed; if the first one ends it, the
    // second is not taken.
    if (!fld_advance_animation_once() && !fld_advance_animation_once()) return;
    owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_wait,   // 0
    spark_burst,  // 1
};

void abl_003_spark_run() {
    // Switched for the step and put back right after it; otherwise the spark table would stay set
    // for whatever runs next.
    g_model_table = g_data_image + SPARK_MODEL_TABLE;
    dispatch(k_spark_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) fld_queue_screen_sprite();
}
