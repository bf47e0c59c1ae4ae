// Ability 57: the caster strikes a pose, the battlefield trembles in three phases, then 32 rocks
// drop one after another before the caster, each falling three times at a new random spot. The
// launcher counts the rocks it made in timer and the finished ones in counter; the tremor shakes
// the view through its vertical offset and outlives the launcher by a frame to put it back.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t LAUNCHER = 84;
constexpr uint8_t ROCK_TYPE = 65;
constexpr uint8_t ROCKS = 32;
constexpr uint8_t DROPS = 3;
constexpr uint32_t ROCK_MODEL_TABLE = 0xE0000;
constexpr int32_t DROP_HEIGHT = 1536;
// The tremor's three phases, in frames, and all of them: what the launcher counts itself when
// there is no tremor to move it on.
static const uint8_t k_phase_frames[3] = {10, 14, 14};
constexpr uint8_t TREMOR_FRAMES = 38;
// Failed rock spawns in a row (one try every second frame, as long as the whole shower) after
// which the launcher stops trying and counts the rocks it could not make as finished.
constexpr uint8_t SPAWN_TRIES = 32;

// ---------------------------------------------------------------------------------------------
// Launcher 84: in its shower state, substate walks the pose, the tremor, the rocks and the wait;
// step counts the tremor's frames when it has none, substep the failed rock spawns in a row

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    sys_restore_clut_row(ABL_CLUT_ROW);
    g_clut_dirty = 1;
    task_sub_state(h) = 0;
    task_state(h) = 1;
}

// The caster takes its pose (animation 3), or its pose goes on by a frame, as the current object.
static void caster_pose(bool start) {
    ObjectHead* caster = g_battle_task_owner;
    if (!caster) return;
    ObjectHead* saved = g_current_object;
    g_current_object = caster;
    if (start)
        fld_set_animation(3);
    else
        fld_advance_animation_once();
    g_current_object = saved;
}

static void shower_pose() {
    ObjectHead& h = self();
    sys_play_se(257);
    sys_play_se(258);
    caster_pose(true);
    BattleTask* tremor = abl_spawn_effect_uncounted(ROCK_TYPE);
    if (tremor) task_state(tremor->head) = 1;
    // Without a tremor nothing shakes and the launcher counts the phases' frames itself.
    task_sub_state2(h) = tremor ? 0 : TREMOR_FRAMES;
    task_sub_state(h) = 1;
}

static void shower_tremble() {
    ObjectHead& h = self();
    caster_pose(false);
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_parameter(h) = 0;
    if (task_sub_state2(h) != 0 && --task_sub_state2(h) == 0) task_sub_state(h) = 2;
}

static bool spawn_rock() {
    BattleTask* t = abl_spawn_effect_uncounted(ROCK_TYPE);
    if (!t) return false;
    ObjectHead& r = t->head;
    // The first drop's spread reads bit 0 of the facing: a slot keeps its last user's.
    r.facing = 0;
    const ObjectHead& at = g_battle_task_owner ? *g_battle_task_owner : self();
    r.x = at.x;
    r.z = at.z;
    r.height = at.height;
    return true;
}

static void shower_rocks() {
    ObjectHead& h = self();
    if (!(g_frame_counter & 1)) return;
    if (task_timer(h) >= ROCKS) {
        task_sub_state(h) = 3;
        return;
    }
    if (spawn_rock()) {
        task_timer(h)++;
        task_parameter(h) = 0;
        return;
    }
    if (++task_parameter(h) < SPAWN_TRIES) return;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + ROCKS - task_timer(h));
    task_timer(h) = ROCKS;
}

static void shower_wait() {
    ObjectHead& h = self();
    if (task_timer(h) != task_counter(h)) return;
    task_state(h) = 2;
    task_sub_state(h) = 0;
}

static const BattleTaskFn k_shower_steps[] = {
    shower_pose,     // 0
    shower_tremble,  // 1: the tremor moves the launcher on
    shower_rocks,    // 2
    shower_wait,     // 3
};

static void abl_launch_057_shower() { dispatch(k_shower_steps, task_sub_state(self())); }

static const BattleTaskFn k_launcher_states[] = {
    launch_start,           // 0
    abl_launch_057_shower,  // 1
    btl_task_finish_mark,   // 2
};

void abl_launch_057() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// A rock (type 65, state 0): vel_h its vertical speed in height units, work_word the gravity,
// timer the drops left

static ObjectHead* launcher() { return g_battle_task_owner; }

// A new drop DROP_HEIGHT above where the rock is, at dx, dz cells from the launcher.
static void drop_at(int dx, int dz) {
    ObjectHead& h = self();
    if (const ObjectHead* l = launcher()) {
        h.x = l->x + dx * 0x10000;
        h.z = l->z + dz * 0x10000;
    }
    h.height += DROP_HEIGHT << 16;
    h.vertical_velocity = -32;
}

static void rock_start() {
    ObjectHead& h = self();
    const bool odd = h.facing & 1;
    const int dx = odd ? plat_rand() % 6 + 2 : plat_rand() % 6 - 3;
    const int dz = odd ? plat_rand() % 6 + 3 : plat_rand() % 6 + 2;
    drop_at(dx, dz);
    h.work_word = -1;
    abl_sprite_setup({160, 0, 0, 4, 0, 0, 0, false, 1});
    h.draw_flags = DRAW_UPPER_CLUTS;
    fld_set_animation(0);
    task_timer(h) = DROPS;
    task_sub_state(h)++;
}

static void rock_fall() {
    ObjectHead& h = self();
    h.height += h.vertical_velocity * 0x10000;
    h.vertical_velocity += h.work_word;
    fld_advance_animation();
    if ((h.height >> 16) >= fld_ground_height(h.x, h.z)) return;
    const int dx = plat_rand() % 6 + 2;
    const int dz = plat_rand() % 6 - 3;
    drop_at(dx, dz);
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void rock_end() {
    if (ObjectHead* l = launcher()) task_counter(*l)++;
    abl_effect_end();
}

static const BattleTaskFn k_rock_steps[] = {
    rock_start,  // 0
    rock_fall,   // 1
    rock_end,    // 2
};

static void rock() {
    abl_run_with_model_table(ROCK_MODEL_TABLE, k_rock_steps, std::size(k_rock_steps));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// The tremor (type 65, state 1): vel_z the swing (0 down to -3 and back), step its direction,
// timer the phase, counter the frames left in it (255 once the phases are over)

// The launcher, while its slot is still this module's launcher.
static bool launcher_alive() {
    ObjectHead* l = launcher();
    return l && (l->flags & OBJ_ACTIVE) && task_category(*l) == TASK_LAUNCHER && task_type(*l) == LAUNCHER;
}

static void tremor_start() {
    ObjectHead& h = self();
    task_timer(h) = 0;
    task_counter(h) = k_phase_frames[0];
    sys_play_se(256);
    task_parameter(h) = 0;
    // The slot keeps its last user's swing: it starts from rest.
    h.velocity_z = 0;
    task_sub_state2(h) = 0;
    task_sub_state(h)++;
}

static void abl_effect_065_tremor_down() {
    ObjectHead& h = self();
    if (h.velocity_z < -2)
        task_sub_state2(h) = 1;
    else
        h.velocity_z--;
}

static void abl_effect_065_tremor_up() {
    ObjectHead& h = self();
    if (h.velocity_z >= 0)
        task_sub_state2(h) = 0;
    else
        h.velocity_z++;
}

static const BattleTaskFn k_swings[] = {
    abl_effect_065_tremor_down,  // 0
    abl_effect_065_tremor_up,    // 1
};

static void next_phase() {
    ObjectHead& h = self();
    if (task_counter(h) == 255 || --task_counter(h) != 0) return;
    task_timer(h)++;
    sys_play_se(256);
    if (task_timer(h) < std::size(k_phase_frames)) {
        task_counter(h) = k_phase_frames[task_timer(h)];
        task_sub_state2(h) = 0;
        return;
    }
    // The phases are over: the rocks may fall, and the shaking goes on without phases.
    if (launcher_alive()) task_sub_state(*launcher())++;
    task_counter(h) = 255;
}

static void tremor_shake() {
    ObjectHead& h = self();
    dispatch(k_swings, task_sub_state2(h));
    next_phase();
    if (!launcher_alive()) {
        h.velocity_z = 0;
        task_sub_state(h)++;
        task_sub_state2(h) = 0;
    }
    g_map_redraw = 2;
    if (h.velocity_z == 0)
        abl_view_shake_end(ABL_VIEW_OFFSET_Y);
    else
        abl_view_shake(ABL_VIEW_OFFSET_Y, 2 * h.velocity_z);
}

static const BattleTaskFn k_tremor_steps[] = {
    tremor_start,    // 0
    tremor_shake,    // 1
    abl_effect_end,  // 2: the tremor is not a counted child
};

static void tremor() { dispatch(k_tremor_steps, task_sub_state(self())); }

static const BattleTaskFn k_rock_states[] = {
    rock,    // 0
    tremor,  // 1
};

void abl_effect_065() { dispatch(k_rock_states, task_state(self())); }
