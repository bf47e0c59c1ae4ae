// Ability 131: a creature is summoned. The screen flashes white and, while it is white, the
// creature's file is loaded over the party's model area and the party is hidden; the creature
// swoops in from a top corner, rears up and roars, a textured dome and wall rise at the view
// target with 36 flames round them, the creature flies off, and after a second flash the
// party's models and the caster's dragon-form model come back and the party reappears.
// The creature marks the targets; the launcher ends once every child has.
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/forms/forms.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// The pool is shared by the whole ability and lives outside the battle task list. A record is in
// use while bit 0 of its flags is set, and launch_start clears them all before any flame is made.
AbilityFlame g_abl_flames_131[ABL_FLAME_COUNT];
// Set by run_flames before each dispatch, since the step functions and flame_draw take no
// arguments and find their flame here.
AbilityFlame* g_abl_flame_current;

namespace {

constexpr uint8_t TYPE = 105;
// spawn_role stores these values in task_state and abl_effect_105 uses them as indexes, so their
// order must match k_roles.
enum : uint8_t { ROLE_CREATURE, ROLE_FLASH, ROLE_DOME, ROLE_WALL };

constexpr int CLUT_CREATURE_ROW = 2;
constexpr uint8_t CYCLE_FIRST = 33;
constexpr uint8_t CYCLE_LAST = 122;
constexpr uint8_t SPECIAL_MEMBER = 4;
constexpr uint32_t SPECIAL_FORM = 0x1;

ObjectHead& self() { return *g_current_object; }
ObjectHead* launcher() { return g_battle_task_owner; }
// The dome borrows this spare byte because its timer and counter already hold its radius and
// height.
uint8_t& brightness(ObjectHead& h) { return h.unused_113[0]; }

// A timer loaded with n makes this true on the nth call, so it must be loaded with a nonzero value
// before a waiting step first runs. Each step that sees true moves on, so the zero is not
// decremented again.
bool timer_down() { return --task_timer(self()) == 0; }
bool up_facing() { return abl_up_facing(g_battle_facing); }
// Party facing 0 or 3: the creature comes in from the left.
bool from_left() { return (g_battle_facing & 3) == 0 || (g_battle_facing & 3) == 3; }

// May return null when no task could be had, so a caller that goes on to fill in the task has to
// test the result.
BattleTask* spawn_role(uint8_t role) {
    BattleTask* t = abl_spawn_effect(TYPE);
    if (t) task_state(t->head) = role;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Flames: records of their own, allocated first free.

// A: the low ring's angles (x 128) by k; B: the rising flames' (x 64); H: their heights (x 64).
const uint8_t k_flame_a[8] = {30, 0, 2, 4, 6, 8, 10, 12};
const uint8_t k_flame_b[28] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                               58, 60, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const uint8_t k_flame_h[28] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                               13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Returns an index, or -1 when every record is in use; create_flame then makes no flame and leaves
// the child count alone.
int flame_alloc() {
    for (int i = 0; i < ABL_FLAME_COUNT; i++)
        if (!(g_abl_flames_131[i].flags & 1)) return i;
    return -1;
}

void flame_free(AbilityFlame& f) { f.flags = f.state = f.sub_state = f.brightness = 0; }

// A flame of the launcher in `state` with index k; counted in the launcher's children.
void create_flame(ObjectHead& owner, uint8_t state, uint8_t k, uint16_t delay) {
    const int i = flame_alloc();
    if (i < 0) return;
    AbilityFlame& f = g_abl_flames_131[i];
    std::memset(&f, 0, sizeof f);
    f.flags = 1;
    f.state = state;
    f.index = k;
    f.delay = delay;
    f.owner = btl_owner_code(&owner);
    // Paired with the decrement in flame_fade. launch_second_flash waits for this count to reach
    // zero, so a flame that was counted but never faded would stall the launcher.
    task_children(owner)++;
}

// A full turn is 4096. Low flame 0 stands at 30 * 128 = 3840 and flame 7 at 12 * 128 = 1536, which
// are the starting angles of the wall segments that wall_draw keeps.
int32_t flame_angle(const AbilityFlame& f) {
    return f.state == 0 ? k_flame_a[f.index & 7] * 128 : k_flame_b[f.index % 28] * 64;
}

// The sine is scaled by 4096, so shifting by 3 leaves an offset of 512 per unit of radius: radius
// 64 puts a flame at most 32768 from the view target.
void place_flame(AbilityFlame& f) {
    const int32_t a = flame_angle(f) & 0xFFF;
    f.x = g_view_target_x + ((plat_geo_sin(a) * f.radius) >> 3);
    f.z = g_view_target_z + ((plat_geo_cos(a) * f.radius) >> 3);
}

void flame_start() {
    AbilityFlame& f = *g_abl_flame_current;
    f.radius = 64;
    place_flame(f);
    const int32_t base = g_battle_task_owner ? g_battle_task_owner->height : 0;
    // The launcher's height carries its whole part in the upper 16 bits, hence the shift. A table
    // value of 6 lifts the flame by 6 * 64 = 384 whole units above the base.
    f.height = f.state == 0 ? base : fx_wrap_add(base, (k_flame_h[f.index % 28] * 64) << 16);
    f.brightness = 16;
    f.size = f.state == 0 ? 20 : 8;
    f.sub_state++;
}

// The radius goes from 64 to 512 in 14 calls, while the size grows by 28: a low flame from 20 to
// 48, a rising one from 8 to 36.
void flame_spread() {
    AbilityFlame& f = *g_abl_flame_current;
    f.size = static_cast<uint8_t>(f.size + 2);
    f.radius = static_cast<uint16_t>(f.radius + 32);
    place_flame(f);
    if (f.radius >= 512) f.sub_state++;
}

// The brightness starts at 16 and must stay a multiple of 2, because the end is an exact test for
// zero. It is reached on the eighth call, and the record is freed after its owner's count has been
// lowered.
void flame_fade() {
    AbilityFlame& f = *g_abl_flame_current;
    f.radius = static_cast<uint16_t>(f.radius + 16);
    place_flame(f);
    f.brightness = static_cast<uint8_t>(f.brightness - 2);
    if (f.brightness != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    flame_free(f);
}

const BattleTaskFn k_flame_steps[] = {flame_start, flame_spread, flame_fade};

// Draws the flame as a disc facing the screen: eight triangles that share a bright centre and have
// a nearly black rim. The random 0 to 3 added to the radius makes it flicker.
void flame_draw() {
    AbilityFlame& f = *g_abl_flame_current;
    abl_project_point(f.x, f.z, f.height, &f.screen_x, &f.screen_y);
    const int radius = (plat_rand() & 3) + f.size;
    // A low flame at full brightness has a steady grey of 14 * 16 = 224; a rising one flickers
    // between 4 * 16 = 64 and 7 * 16 = 112.
    const int grey = f.state == 0 ? 14 * f.brightness : ((plat_rand() & 3) + 4) * f.brightness;
    for (int k = 0; k < 8; k++) {
        // When the packet buffer is full the remaining triangles are dropped for this frame, but
        // the flame's state has already advanced, so its timing does not change.
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        const int32_t a0 = 512 * k, a1 = 512 * (k + 1);
        auto* t = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(t);
        plat_set_semi_transparent(t, 1);
        t->head.r = t->head.g = t->head.b = static_cast<uint8_t>(grey);
        t->v0 = {static_cast<float>(f.screen_x), static_cast<float>(f.screen_y), PRIM_DEFAULT_Z};
        t->v1 = {1, 1, 1, 0, static_cast<float>(f.screen_x + ((plat_geo_sin(a0 & 0xFFF) * radius) >> 12)),
                 static_cast<float>(f.screen_y + ((plat_geo_cos(a0 & 0xFFF) * radius) >> 12)), PRIM_DEFAULT_Z};
        t->v2 = {1, 1, 1, 0, static_cast<float>(f.screen_x + ((plat_geo_sin(a1 & 0xFFF) * radius) >> 12)),
                 static_cast<float>(f.screen_y + ((plat_geo_cos(a1 & 0xFFF) * radius) >> 12)), PRIM_DEFAULT_Z};
        sys_commit_primitive(2, sizeof(PrimGouraudTriangle));
    }
}

// Steps and draws the live flames. Each step reads g_battle_task_owner for the base height and the
// child count, so it is pointed at the flame's own launcher here and put back afterwards.
void run_flames() {
    ObjectHead* saved_owner = g_battle_task_owner;
    for (AbilityFlame& f : g_abl_flames_131) {
        if (!(f.flags & 1)) continue;
        g_abl_flame_current = &f;
        g_battle_task_owner = btl_owner_record(f.owner);
        // A rising flame waits out its delay unseen.
        if (f.state == 1 && f.delay != 0) {
            // A delay of n skips n calls; flame_start runs on the next one, so the flame has no
            // position until then and must not be drawn.
            f.delay--;
            continue;
        }
        dispatch(k_flame_steps, f.sub_state);
        // Tested again because flame_fade may just have freed the record.
        if (f.flags & 1) flame_draw();
    }
    g_battle_task_owner = saved_owner;
}

// ---------------------------------------------------------------------------------------------
// Launcher.

void copy_row_semi(int row) {
    // Works from the backup row, so repeated use cannot build up changes. Bit 15 is set on each
    // colour, and the dirty flag has the altered table sent on.
    for (int i = 0; i < CLUT_WIDTH; i++) g_clut_image[row][i] = static_cast<uint16_t>(g_clut_backup[row][i] | 0x8000);
    g_clut_dirty = 1;
}

void launch_start() {
    ObjectHead& h = self();
    for (AbilityFlame& f : g_abl_flames_131) f.flags = f.state = f.sub_state = 0;
    if (ObjectHead* c = abl_caster()) h.facing = c->facing;
    abl_centre_current_on_targets();
    task_children(h) = 0;
    // This wait also keeps the flash white: flash_hold looks at the launcher's timer and does not
    // go on until it is zero.
    task_timer(h) = 10;
    task_counter(h) = 0;
    task_state(h) = 1;
    spawn_role(ROLE_FLASH);
    copy_row_semi(ABL_CLUT_ROW);
    sys_play_se(258);
}

// The creature by the caster's dragon form: form 7, form 8, any other.
void launch_load_creature() {
    if (!timer_down()) return;
    // The request is made in the same call that brings the timer to zero, so flash_hold does not
    // find the timer run out before the load has been asked for.
    sys_load_dat_file(g_dragon_form == 7 ? 552 : g_dragon_form == 8 ? 551 : 553);
    task_state(self()) = 2;
}

// Runs once the creature's file is in. The party's flags are cleared because their models have
// just been overwritten; launch_show_party sets them again after the reload.
void launch_hide_party() {
    if (!sys_poll_load_done()) return;
    for (PartyActor& p : g_party_actors) p.head.flags = 0;
    if (BattleTask* c = spawn_role(ROLE_CREATURE)) {
        task_parameter(c->head) = CYCLE_FIRST;
        // creature_enter counts this timer down without loading it first, so it has to be set here
        // before the creature's first step.
        task_timer(c->head) = 24;
    }
    std::memcpy(g_clut_image[CLUT_CREATURE_ROW], g_clut_backup[CLUT_CREATURE_ROW], sizeof g_clut_image[0]);
    g_clut_dirty = 1;
    task_state(self()) = 3;
}

// The timer is set along with the spawn so that the new flash finds it nonzero and stays white
// through the wait and the reload.
void launch_second_flash() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    spawn_role(ROLE_FLASH);
    task_timer(h) = 10;
    task_state(h) = 4;
}

// The party's battle models again: a special-form member 4 brings its composition's own set (none
// for a composition without one), else the ordinary set by the party's facing.
void launch_reload_party() {
    if (!timer_down()) return;
    static const uint8_t k_special_sets[4] = {7, 13, 14, 15};
    const uint8_t set = g_party_file & 127;
    bool special = false;
    for (int i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++) {
        const PartyActor& p = g_party_actors[i];
        special = special || (p.character.character_id == SPECIAL_MEMBER && (p.flag_word & SPECIAL_FORM));
    }
    if (special) {
        // For set 14, k is 2, so file 292 is requested, or 296 when facing up. A set outside the
        // table requests nothing and the launcher simply moves on.
        for (int k = 0; k < 4; k++)
            if (k_special_sets[k] == set) sys_load_dat_file((up_facing() ? 294 : 290) + k);
    } else {
        fld_load_model_set_file(set, up_facing() ? 2 : 1);
    }
    task_state(self()) = 5;
}

// Waits for the party's models before asking for the next file. A file number of zero means there
// is no form model to load, and the state advances all the same.
void launch_reload_form() {
    if (!sys_poll_load_done()) return;
    if (const uint16_t n = abl_dragon_form_model_file(g_dragon_form, g_battle_facing, g_party_file)) sys_load_dat_file(n);
    task_state(self()) = 6;
}

void launch_show_party() {
    if (!sys_poll_load_done()) return;
    ObjectHead* saved = g_current_object;
    for (int i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        // fld_set_animation works on the current object, so each actor is made current in turn and
        // the launcher is restored after the loop.
        g_current_object = &p.head;
        p.head.flags = 1;
        const uint16_t status = p.character.status;
        // Each later match chooses again: the last that applies wins.
        uint8_t pose = 4;
        if (status & 0x2080) pose = 24;
        if (status & 0x800) pose = 48;
        if (btl_combatant_is_out(i)) pose = 28;
        // The low two bits of the facing pick one of four directions within a pose. Status 0x2800
        // sets 24, then 48, and with facing 2 gives animation 50; if the member is also out, it is
        // 28 + 2 = 30.
        fld_set_animation(static_cast<uint8_t>((p.head.facing & 3) + pose));
    }
    g_current_object = saved;
    task_state(self()) = 7;
}

// Indexed by task_state. Each state stores the number of the next one itself, so inserting or
// moving an entry means changing those numbers too.
const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0: the first flash
    launch_load_creature,         // 1: 10 frames
    launch_hide_party,            // 2: the creature
    launch_second_flash,          // 3: every child ended
    launch_reload_party,          // 4: 10 frames
    launch_reload_form,           // 5
    launch_show_party,            // 6
    abl_launch_finish_when_idle,  // 7: the second flash faded
};

// ---------------------------------------------------------------------------------------------
// Creature (state 0): a screen-space sprite of model 0 of the party model area. Its velocity is
// (velocity_x, velocity_z), its acceleration the two work words after (carrier, carrier_offset).

int32_t& accel_x(ObjectHead& h) { return h.carrier; }
// These words are taken over for the sprite's motion, so nothing else may use them on the creature
// while it flies.
int32_t& accel_y(ObjectHead& h) { return h.carrier_offset; }

void move(ObjectHead& h) {
    h.screen_x = static_cast<int16_t>(h.screen_x + h.velocity_x);
    h.screen_y = static_cast<int16_t>(h.screen_y + h.velocity_z);
}
void accelerate(ObjectHead& h) {
    h.velocity_x += accel_x(h);
    h.velocity_z += accel_y(h);
}
void set_motion(ObjectHead& h, int32_t vx, int32_t vy, int32_t ax, int32_t ay) {
    h.velocity_x = vx;
    h.velocity_z = vy;
    accel_x(h) = ax;
    accel_y(h) = ay;
}

// Works out the off-screen start by running the swoop backwards from its end point. From the left,
// the speed grows from 5 to 20 over 16 steps, 200 pixels in all, so (61, 70) becomes (-139, -130).
// The right side mirrors this and starts at x 459.
void creature_enter() {
    ObjectHead& h = self();
    if (!timer_down()) return;
    const bool left = from_left();
    h.screen_x = left ? 61 : 259;
    h.screen_y = 70;
    set_motion(h, left ? -4 : 4, -4, left ? -1 : 1, -1);
    h.variant = left ? 1 : 0;
    // It starts off screen and comes back along the same curve.
    for (int i = 0; i < 16; i++) {
        accelerate(h);
        move(h);
    }
    // Only the velocity is reversed. The acceleration keeps its sign and now slows the creature
    // down on its way in.
    h.velocity_x = -h.velocity_x;
    h.velocity_z = -h.velocity_z;
    h.texture_page = 5;
    h.sprite_v_offset = 0;
    h.colour_table = 2;
    h.colour_mode = 1;
    h.draw_flags = DRAW_SCREEN_SPACE;
    h.scale_x = h.scale_y = 0x10000;
    h.model_flag = 0;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.colour_r = h.colour_g = h.colour_b = 0;
    h.layer = 2;
    h.model_id = 0;
    h.depth_bias = 0;
    fld_set_animation(0);
    sys_play_se(257);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

// Moves before accelerating, the reverse of the loop in creature_enter, so the steps are undone
// exactly: 20 + 19 + ... + 5 = 200 brings it back to (61, 70) with a speed of 4. Swapping the two
// calls would miss that point.
void creature_swoop() {
    ObjectHead& h = self();
    move(h);
    accelerate(h);
    if (!timer_down()) return;
    const bool left = from_left();
    set_motion(h, left ? 4 : -4, 4, left ? -1 : 1, -1);
    task_timer(h) = 6;
    task_sub_state(h)++;
}

// Accelerates first, so from the left the six steps are 3, 2, 1, 0, -1 and -2 on both axes. The
// creature overshoots by 6 pixels, drifts back and rests at (64, 73); from the right it rests at
// (256, 73).
void creature_brake() {
    ObjectHead& h = self();
    accelerate(h);
    move(h);
    if (!timer_down()) return;
    task_timer(h) = 36;
    task_sub_state(h)++;
}

void creature_idle() {
    fld_advance_animation();
    if (!timer_down()) return;
    fld_set_animation(1);
    task_timer(self()) = 41;
    task_sub_state(self())++;
}

// Plays the roar animation for 41 calls, then does everything below once and moves on. The
// animation may still be running, and creature_finish_roar sees it through.
void creature_roar() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    if (!timer_down()) return;
    sys_play_se(256);
    btl_inflict_condition(g_battle_target, 0x10);
    ObjectHead* l = launcher();
    if (l) {
        ObjectHead* saved = g_current_object;
        // The dome and wall are spawned with the launcher as the current object, like its own
        // flashes, so that they do not hang from the creature, which may be gone before they end.
        g_current_object = l;
        spawn_role(ROLE_DOME);
        spawn_role(ROLE_WALL);
        for (uint8_t k = 0; k < 8; k++) create_flame(*l, 0, k, 0);
        // The delays stagger the rising flames. The first 16 start in pairs, k 0 and 1 after 1
        // frame up to k 14 and 15 after 8; the other 12 follow one at a time, k 16 after 1 frame
        // to k 27 after 12.
        for (uint8_t k = 0; k < 28; k++)
            create_flame(*l, 1, k, static_cast<uint16_t>(k < 16 ? ((k >> 1) & 7) + 1 : (k & 15) + 1));
        g_current_object = saved;
    }
    task_sub_state(h)++;
}

void creature_finish_roar() {
    if (!fld_advance_animation_once()) return;
    task_timer(self()) = 15;
    task_sub_state(self())++;
}

void creature_take_off() {
    ObjectHead& h = self();
    if (!timer_down()) return;
    btl_mark_targets_hit(g_battle_target);
    const bool left = from_left();
    set_motion(h, left ? 8 : -8, -1, left ? 1 : -1, -1);
    // From here the timer counts up, as the number of times the climb has quickened, and the
    // counter holds the frames left.
    task_timer(h) = 0;
    task_counter(h) = 30;
    task_sub_state(h)++;
}

// The sideways speed stays at 8, while the upward speed grows by 1 on odd frames, from 1 to 9 at
// most. Over 30 calls the creature crosses 240 pixels, from x 64 to 304 or from 256 to 16, and
// leaves over the top.
void creature_leave() {
    ObjectHead& h = self();
    if ((g_frame_counter & 1) && task_timer(h) < 8) {
        task_timer(h)++;
        h.velocity_z += accel_y(h);
    }
    move(h);
    if (--task_counter(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

const BattleTaskFn k_creature_steps[] = {
    creature_enter,        // 0: 24 frames
    creature_swoop,        // 1: 16 frames
    creature_brake,        // 2: 6 frames
    creature_idle,         // 3: 36 frames
    creature_roar,         // 4: 41 frames, then the dome, the wall and the flames
    creature_finish_roar,  // 5
    creature_take_off,     // 6: 15 frames, the mark
    creature_leave,        // 7: 30 frames
};

// Colours 1 to 9 of the creature's row from the backup, from colour c on, every fourth frame.
void cycle_colours() {
    ObjectHead& h = self();
    if (g_frame_counter & 3) return;
    const uint8_t c = task_parameter(h);
    for (int i = 0; i < 9; i++)
        g_clut_image[CLUT_CREATURE_ROW][1 + i] = static_cast<uint16_t>(g_clut_backup[CLUT_CREATURE_ROW][(c + i) % CLUT_WIDTH] | 0x8000);
    g_clut_dirty = 1;
    task_parameter(h) = static_cast<uint8_t>(c + 9);
    if (task_parameter(h) > CYCLE_LAST) task_parameter(h) = CYCLE_FIRST;
}

void run_creature() {
    // The steps set and advance animations from the creature's model, which lies in the party's
    // area. Afterwards the table is set to the ability's own, not to whatever it was before.
    g_model_table = g_pl_model_data;
    dispatch(k_creature_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    // Tested after the dispatch, since creature_leave may just have freed the task.
    if (!abl_current_shown()) return;
    fld_queue_sprite();
    cycle_colours();
}

// ---------------------------------------------------------------------------------------------
// Flash (state 1): the white screen, up over 8 frames, held until the launcher's wait and its
// load are over, 8 frames more, down over 16.

void flash_start() {
    task_timer(self()) = 0;
    task_sub_state(self())++;
}

void flash_hold() {
    ObjectHead* l = launcher();
    // Both tests are needed: the timer covers the wait before the file is requested, and the poll
    // covers the load itself. Without a launcher only the load is waited for.
    if ((l && task_timer(*l) != 0) || !sys_poll_load_done()) return;
    task_counter(self()) = 8;
    task_sub_state(self())++;
}

const BattleTaskFn k_flash_steps[] = {flash_start, abl_state_timer_to16, flash_hold, abl_state_counter_down_next,
                                      abl_effect_end_timer};

void run_flash() {
    dispatch(k_flash_steps, task_sub_state(self()));
    // Room is checked for all three packets together, so the quad is not committed without the
    // draw mode that follows it.
    if (!abl_current_shown() || !plat_prim_fits(2 * sizeof(PrimDrawMode) + sizeof(PrimFlatQuad))) return;
    sys_commit_draw_mode(2, 53);
    auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
    plat_init_flat_quad(q);
    plat_set_semi_transparent(q, 1);
    // A timer of 16 gives a grey of 240. The product fits a byte up to 17, so a longer fade would
    // need a smaller factor.
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(15 * task_timer(self()));
    const float xs[4] = {0, 319, 0, 319}, ys[4] = {0, 0, 239, 239};
    for (int i = 0; i < 4; i++) q->v[i] = {xs[i], ys[i], PRIM_DEFAULT_Z};
    sys_commit_primitive(2, sizeof(PrimFlatQuad));
    sys_commit_draw_mode(2, 21);
}

// ---------------------------------------------------------------------------------------------
// Dome (state 2) and wall (state 3) at the view target, textured from the page at (832, 256).

void place_at_view_target() {
    // Without a launcher the object keeps the height it has.
    ObjectHead& h = self();
    h.x = g_view_target_x;
    h.z = g_view_target_z;
    h.height = launcher() ? launcher()->height : h.height;
}

void dome_start() {
    ObjectHead& h = self();
    place_at_view_target();
    brightness(h) = 16;
    task_timer(h) = 32;
    task_counter(h) = 8;
    task_sub_state(h)++;
}

// The timer is the radius in units of 16, so the dome widens from 512 to 1024 in eight calls.
void dome_rise() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) >= 64) task_sub_state(h)++;
}

// Goes on widening at half the rate while the brightness falls from 16 to zero in four calls. The
// step of 4 must divide the starting value, as the end is an exact test for zero.
void dome_fade() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    brightness(h) = static_cast<uint8_t>(brightness(h) - 4);
    if (brightness(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

const BattleTaskFn k_dome_steps[] = {dome_start, dome_rise, dome_fade};

// The V start and extent of each band's texels.
const uint8_t k_dome_v[8] = {0x78, 0x30, 0x10, 0, 0, 0x10, 0x30, 0x78};
const uint8_t k_dome_d[8] = {0x48, 0x48, 0x20, 0x10, 0x10, 0x20, 0x48, 0x48};

// Masking the angle lets callers pass 4096 for the end of the last segment and get the same point
// as angle 0, which closes the ring.
SVector circle_point(int32_t a, int32_t r, int32_t z) {
    return SVector{static_cast<int16_t>((plat_geo_sin(a & 0xFFF) * r) >> 12),
                   static_cast<int16_t>((plat_geo_cos(a & 0xFFF) * r) >> 12), static_cast<int16_t>(z), 0};
}

// A textured quad of the 8-bit page at (832, 256), colour table (0, 506), committed to layer 3.
void textured_quad(const SVector (&v)[4], const uint8_t (&uv)[4][2], int blend, bool semi, uint8_t grey) {
    if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, semi ? 1 : 0);
    q->head.r = q->head.g = q->head.b = grey;
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
    plat_geo_store_z_textured_quad(q);
    for (int i = 0; i < 4; i++) {
        q->v[i].u = uv[i][0];
        q->v[i].v = uv[i][1];
    }
    q->v[0].word = plat_clut_word(0, 506);
    q->v[1].word = plat_texture_page_word(1, blend, 832, 256);
    sys_commit_primitive(3, sizeof(PrimTexturedQuad));
}

// Builds eight bands inward from radius r to r - 512, their height following half a sine wave: 0
// at the outer edge, 128 after four bands and 0 again after eight. At r = 512 the middle is
// closed; as r grows, a hole opens there.
void dome_draw() {
    ObjectHead& h = self();
    const int32_t r = task_timer(h) * 16, height = task_counter(h) * 16;
    const uint8_t grey = static_cast<uint8_t>(8 * brightness(h));
    sys_commit_draw_mode(3, 53);
    int32_t z0 = 0;
    for (int b = 0; b < 8; b++) {
        const int32_t rb = r - 64 * b, z1 = -((plat_geo_sin(256 * (b + 1)) * height) >> 12);
        for (int j = 1; j <= 16; j++) {
            // Leaves out the two segments that start at angles 2304 and 2560.
            if (j == 10 || j == 11) continue;
            const int32_t a0 = 256 * (j - 1), a1 = 256 * (j & 15);
            const SVector v[4] = {circle_point(a0, rb, z0), circle_point(a1, rb, z0), circle_point(a0, rb - 64, z1),
                                  circle_point(a1, rb - 64, z1)};
            // Odd and even segments use neighbouring 64-texel columns, and bands 4 to 7 use the
            // next pair. The largest u0 is 192, so u1 is at most 255 and still fits a byte.
            const uint8_t u0 = static_cast<uint8_t>(((j & 1) + (b / 4) * 2) * 64), v0 = k_dome_v[b];
            const uint8_t u1 = static_cast<uint8_t>(u0 + 63), v1 = static_cast<uint8_t>(v0 + k_dome_d[b] - 1);
            const uint8_t uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
            textured_quad(v, uv, 1, true, grey);
        }
        // The inner edge of this band becomes the outer edge of the next, so the bands join
        // without gaps.
        z0 = z1;
    }
}

// The wall: its radius in velocity Z (vertical_velocity), its blend byte in the children byte.
void wall_start() {
    ObjectHead& h = self();
    place_at_view_target();
    h.vertical_velocity = 64;
    task_children(h) = 0;
    task_timer(h) = 16;
    task_counter(h) = 1;
    task_sub_state(h)++;
}

// The radius runs from 64 to 512 in steps of 32, the same figures as the flames in flame_spread,
// so changing one without the other would pull them apart. Setting the children byte to 1 then
// makes the wall semi-transparent for the fade.
void wall_spread() {
    ObjectHead& h = self();
    h.vertical_velocity += 32;
    if (h.vertical_velocity < 512) return;
    task_children(h) = 1;
    task_sub_state(h)++;
}

// Takes eight calls, as flame_fade does, and the radius grows by the same 16 each time. The timer
// serves as brightness and must reach zero exactly.
void wall_fade() {
    ObjectHead& h = self();
    h.vertical_velocity += 16;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

const BattleTaskFn k_wall_steps[] = {wall_start, wall_spread, wall_fade};

void wall_draw() {
    ObjectHead& h = self();
    const int blend = task_children(h) & 3;
    const int32_t r = h.vertical_velocity;
    const uint8_t grey = static_cast<uint8_t>(8 * task_timer(h));
    // The blend value sits at bit 5 of the draw mode: 0 gives 21 while the wall spreads and 1
    // gives 53 while it fades.
    sys_commit_draw_mode(3, static_cast<uint16_t>(blend * 32 + 21));
    for (int j = 0; j < 16; j++) {
        const int32_t a0 = 256 * j, a1 = 256 * (j + 1);
        // The back of the wall, behind the dome, is left out.
        if (a0 >= 1537 && a0 <= 3839) continue;
        const SVector v[4] = {circle_point(a0, r, -1024), circle_point(a1, r, -1024), circle_point(a0, r, 0),
                              circle_point(a1, r, 0)};
        const uint8_t u0 = static_cast<uint8_t>((j & 1) * 64), u1 = static_cast<uint8_t>(u0 + 63);
        const uint8_t uv[4][2] = {{u0, 0}, {u1, 0}, {u0, 191}, {u1, 191}};
        textured_quad(v, uv, blend, task_children(h) == 1, grey);
    }
}

void run_dome() {
    dispatch(k_dome_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    dome_draw();
    plat_geo_pop_matrix();
}

void run_wall() {
    dispatch(k_wall_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    wall_draw();
    plat_geo_pop_matrix();
}

// Indexed by the role that spawn_role stored, in the order of the ROLE_ values.
const BattleTaskFn k_roles[] = {run_creature, run_flash, run_dome, run_wall};

}  // namespace

// The flames have no tasks of their own, so the launcher's call is what steps and draws them. They
// run after the state, so when the last one ends, launch_second_flash sees the lowered count on
// the next call.
void abl_launch_131() {
    dispatch(k_launcher_states, task_state(self()));
    sys_commit_draw_mode(2, 85);
    run_flames();
    sys_commit_draw_mode(2, 21);
}

void abl_effect_105() { dispatch(k_roles, task_state(self())); }
