// The world-map modules: the record lookup, the slot dispatchers, the destination sign, the
// fishing spots and the flocks.
//
// The eleven modules share one routine per role; what differs between areas is their data
// (areas/world_map_areas.h). An object that finds no record or a null slot frees itself.
#include "effects/world_map.h"

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "areas/areas.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/object_head.h"
#include "field/party/party_actor.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// Finds the record for the current area and calls one of its slot routines, which steps the
// current object through a state table picked by its mode byte. The sign works out the class of
// the leader's cell before each state runs, and folds and reopens when that class or the
// destination changes. A fishing spot writes the cell attribute that the sign later reads back as
// its fishing class. The flock routine serves both the spawner, which stays in mode 0, and the
// flyers it places in free effect slots at mode 1.
static const WorldMapAreaData* current_area_data() { return area_world_map_data(g_area_number); }

static int32_t cell_of(int32_t p) { return p >> 16; }
// Moves a 16.16 position by whole cells and keeps its fraction. The shift and sum are unsigned so
// that negative counts wrap without undefined behaviour: -2 cells adds 0xFFFE0000, which is the
// same as taking 0x20000 away.
static int32_t move_cells(int32_t p, int32_t cells) {
    return static_cast<int32_t>(static_cast<uint32_t>(p) + (static_cast<uint32_t>(cells) << 16));
}

static int32_t wrap_times(int32_t v, uint8_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) * n);
}

// ---------------------------------------------------------------------------------------------
// Slot 0: the destination sign, a screen sprite that unfolds at the top of the screen.

constexpr int16_t SIGN_SCREEN_X = 160;
constexpr int16_t SIGN_SCREEN_Y = 80;
// Eight steps of 0x2000 make 0x10000, the fixed vertical scale, so this and SIGN_FRAMES have to
// change together.
constexpr int32_t SIGN_SCALE_STEP = 0x2000;
constexpr uint8_t SIGN_FRAMES = 8;
constexpr uint8_t SIGN_LAYER = 5;
constexpr uint16_t FIELD_FLAG_SIGN_CLASS4 = 0x1000;
constexpr uint8_t MODE_REQUEST_AREA_CHANGE = 5;
constexpr uint16_t GAME_MODE_AREA_LOADING = 1;

enum : uint8_t { SIGN_NONE = 0, SIGN_ENTRANCE = 1, SIGN_FISHING = 2, SIGN_ROUTINE = 3, SIGN_FLAGGED = 4 };

static void sign_setup(ObjectHead& o) {
    o.draw_flags = DRAW_SCREEN_SPACE;
    const WorldMapAreaData* data = current_area_data();
    if (data) fld_set_sprite_sheet(data->sign_sprite_set);
    o.layer = SIGN_LAYER;
    o.variant = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.mode = 1;
}

// The animation of the sign for destination `area`; false when the table does not list it.
static bool sign_animation_of(uint16_t area, uint8_t* animation) {
    // The first matching entry wins, and on failure the caller's animation is left untouched.
    const WorldMapAreaData* data = current_area_data();
    if (!data) return false;
    for (uint8_t i = 0; i < data->sign_count; ++i) {
        if (data->signs[i].area == area) {
            *animation = static_cast<uint8_t>(data->signs[i].animation);
            return true;
        }
    }
    return false;
}

static void sign_wait(ObjectHead& o) {
    // Keeps the class the sign opens for. sign_shown compares it with each later frame's class to
    // notice that the leader has moved on.
    o.behaviour_flags = o.parameter;
    uint8_t animation = 0;
    switch (o.parameter) {
    case SIGN_ENTRANCE:
        // A destination the table lacks shows no sign: the sign waits as on a plain cell.
        if (!sign_animation_of(g_next_area, &animation)) return;
        // Two entrance cells share one class, so the destination is kept as well; it tells them
        // apart when the leader steps straight from one to the other.
        o.carrier = g_next_area;
        break;
    case SIGN_FISHING: animation = 3; break;
    case SIGN_ROUTINE: animation = 0; break;
    case SIGN_FLAGGED: animation = 1; break;
    default: return;
    }
    fld_set_animation(animation);
    // Starts at zero width and full height, so the sign opens sideways only. model_flag is 2 while
    // the width changes and goes back to 0 once it stops.
    o.scale_x = 0;
    o.scale_y = 0x10000;
    o.model_flag = 2;
    o.step_frames = SIGN_FRAMES;
    o.mode = 2;
}

static void sign_place(ObjectHead& o) {
    o.screen_x = SIGN_SCREEN_X;
    o.screen_y = SIGN_SCREEN_Y;
}

// The width goes from 0x2000 on the first frame to 0x10000 on the eighth, which is also drawn
// before sign_shown takes over.
static void sign_unfold(ObjectHead& o) {
    sign_place(o);
    o.scale_x += SIGN_SCALE_STEP;
    if (--o.step_frames == 0) {
        o.model_flag = 0;
        o.mode = 3;
    }
    fld_queue_screen_sprite();
}

static void sign_shown(ObjectHead& o) {
    sign_place(o);
    // While an area is loading the sign stays open and ignores changes of cell or destination.
    if (g_game_mode != GAME_MODE_AREA_LOADING) {
        bool moved = o.parameter != o.behaviour_flags;
        bool leaving = g_mode_request == MODE_REQUEST_AREA_CHANGE;
        bool other_area = o.parameter == SIGN_ENTRANCE && o.carrier != g_next_area;
        if (moved || leaving || other_area) {
            o.model_flag = 2;
            o.step_frames = SIGN_FRAMES;
            o.mode = 4;
        }
    }
    fld_queue_screen_sprite();
}

// Undoes sign_unfold step by step. The last step brings the width back to 0, so nothing is queued
// on that frame.
static void sign_fold(ObjectHead& o) {
    sign_place(o);
    o.scale_x -= SIGN_SCALE_STEP;
    if (--o.step_frames != 0) {
        fld_queue_screen_sprite();
        return;
    }
    if (g_mode_request == MODE_REQUEST_AREA_CHANGE) {
        fld_deactivate_current();
        return;
    }
    // Goes back to waiting, not to setup: the sheet and layer are still in place, and the next
    // frame can open a sign for the new class.
    o.model_flag = 0;
    o.mode = 1;
}

using ObjectStateFn = void (*)(ObjectHead&);
// Indexed by the mode byte, so the order must match the numbers the states store. Setup runs once,
// then modes 1 to 4 repeat.
static const ObjectStateFn k_sign_states[] = {
    sign_setup, sign_wait, sign_unfold, sign_shown, sign_fold,
};

// The class of the cell the leader stands on or is stepping to.
static uint8_t sign_cell_class(ObjectHead& o) {
    const ObjectHead& leader = g_party_actors[0].head;
    // Adds the rest of the current step to the position: a velocity of 0x2000 with 8 frames left
    // gives 0x10000, one cell further. With no frames left it is the leader's own position.
    int32_t x = fx_wrap_add(leader.x, wrap_times(leader.velocity_x, leader.step_frames));
    int32_t z = fx_wrap_add(leader.z, wrap_times(leader.velocity_z, leader.step_frames));
    // On the sign these two fields hold whole cell numbers, not speeds.
    o.velocity_x = cell_of(x);
    o.velocity_z = cell_of(z);
    switch (fld_read_attr_grid(static_cast<int16_t>(o.velocity_x), static_cast<int16_t>(o.velocity_z))) {
    case CELL_ENTRANCE_INFO: return SIGN_ENTRANCE;
    case CELL_FISHING_SPOT: return SIGN_FISHING;
    case CELL_ROUTINE_55: return SIGN_ROUTINE;
    // The field flag counts only when the cell has none of the three attributes above, so a marked
    // cell takes precedence.
    default: return (g_field_flags & FIELD_FLAG_SIGN_CLASS4) ? SIGN_FLAGGED : SIGN_NONE;
    }
}

static void area_world_map_marker() {
    ObjectHead& o = *g_current_object;
    // Must come before the dispatch, because sign_wait and sign_shown both read this frame's class
    // from `parameter`.
    o.parameter = sign_cell_class(o);
    dispatch(k_sign_states, o.mode, o);
}

// ---------------------------------------------------------------------------------------------
// Slot 1: a fishing spot, which makes the cell of its point an enterable fishing cell.

static void spot_setup(ObjectHead& o) {
    const WorldMapAreaData* data = current_area_data();
    // Either condition frees the object before the cell is marked, so the cell keeps the attribute
    // it had.
    bool blocked = g_character_records[0].character_id == FISHING_SPOT_BLOCKING_CHARACTER ||
                   (g_event_scene_flags & 1);
    // A point index past the area's list has no cell to mark.
    if (blocked || !data || o.parameter >= data->point_count) {
        fld_deactivate_current();
        return;
    }
    fld_set_sprite_sheet(FISHING_SPOT_SHEET);
    o.model_flag = 0;
    o.draw_flags = 0;
    o.variant = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    const WorldMapPoint& p = data->points[o.parameter];
    // This is the attribute sign_cell_class looks for. It is written once, as the mode then moves
    // on to plain animation.
    fld_set_attr_grid(p.x, p.z, CELL_FISHING_SPOT);
    fld_set_animation(0);
    o.mode = 1;
}

static void area_animate_on_default_layer(ObjectHead&) {
    fld_advance_animation();
    fld_queue_sprite_default_layer();
}

static const ObjectStateFn k_spot_states[] = {spot_setup, area_animate_on_default_layer};

static void area_world_map_spot() { dispatch(k_spot_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Slot 2: flocks of one to three flyers in a V, crossing the map now and then.

constexpr int32_t FLOCK_SPEED = 0x2000;
constexpr uint8_t FLOCK_LAYER = 5;
constexpr int16_t FLOCK_HEIGHT_ABOVE_GROUND = 1024;
constexpr uint8_t FLOCK_KIND = 22;

struct FlockHeading {
    int32_t vel_x, vel_z;
    uint8_t animation, mirror;
};
// Indexed by facing. Each heading moves along one axis only, and flock_setup relies on that to
// choose the axis for the side offset.
static const FlockHeading k_flock_headings[4] = {
    {0, -FLOCK_SPEED, 0, 0},
    {-FLOCK_SPEED, 0, 0, 1},
    {0, FLOCK_SPEED, 1, 0},
    {FLOCK_SPEED, 0, 1, 1},
};

static void area_world_map_flock_spawner(ObjectHead&) {
    if (g_event_scene_flags & 1) {
        fld_deactivate_current();
        return;
    }
    if ((g_frame_counter & FLOCK_PERIOD_MASK) != 0) return;
    // The mask keeps bits 0-1 for the number of flyers and bits 4-5 for the heading, each 0 to 3.
    // 0x23 gives three flyers with heading 2; 0x20 gives none, so some turns pass without a flock.
    int r = plat_rand() & 0x33;
    int n = r & 15;
    uint8_t facing = static_cast<uint8_t>(r >> 4);
    const ObjectHead& leader = g_party_actors[0].head;
    for (int i = 0; i < n; ++i) {
        uint8_t slot = fld_find_free_effect();
        // With the pool full the flock stays as large as it has got so far.
        if (slot >= EFFECT_OBJECT_COUNT) return;
        EffectObject& f = g_effect_objects[slot];
        f.flags = OBJ_ACTIVE;
        f.slot = FLOCK_KIND;
        // Starts past the spawner state; at mode 0 a flyer would spawn flocks of its own.
        f.mode = 1;
        f.kind = static_cast<uint8_t>(i);
        f.facing = facing;
        // Set once from the ground under the leader; the flyer states never change it, so a flyer
        // holds its height over rising or falling land.
        f.height = static_cast<int32_t>(fld_ground_height(leader.x, leader.z) + FLOCK_HEIGHT_ABOVE_GROUND)
                   << 16;
    }
}

static void flock_setup(ObjectHead& o) {
    fld_set_sprite_sheet(FLOCK_SHEET);
    o.model_flag = 0;
    o.draw_flags = 0;
    o.layer = FLOCK_LAYER;
    const FlockHeading& h = k_flock_headings[o.facing & 3];
    o.velocity_x = h.vel_x;
    o.velocity_z = h.vel_z;
    const ObjectHead& leader = g_party_actors[0].head;
    o.x = leader.x;
    o.z = leader.z;
    if (o.kind != 0) {
        // Flyer 0 leads. The others start one cell behind it, as 0x2000 >> 13 is 1, and two cells
        // to either side.
        o.x = move_cells(o.x, -(o.velocity_x >> 13));
        o.z = move_cells(o.z, -(o.velocity_z >> 13));
        int32_t side = o.kind == 1 ? 2 : -2;
        if (o.velocity_x == 0) {
            o.x = move_cells(o.x, side);
        } else {
            o.z = move_cells(o.z, side);
        }
    }
    // Moves the start 16 cells back along the heading (0x2000 >> 9), so the flock flies towards
    // the leader's position. With facing 0, flyer 1 starts at x + 2, z + 17 and flyer 2 at x - 2,
    // z + 17.
    o.x = move_cells(o.x, -(o.velocity_x >> 9));
    o.z = move_cells(o.z, -(o.velocity_z >> 9));
    o.parameter = 0;
    o.mode = 2;
    fld_set_animation(h.animation);
    o.variant = h.mirror;
    fld_queue_sprite();
}

// `parameter` turns 1 once the flyer has been on screen, and only then does leaving the screen
// free it. Without it, a flyer starting out of view would end before it arrived.
static void flock_fly(ObjectHead& o) {
    bool off_screen = o.flags >= OBJ_OFF_SCREEN;
    if (o.parameter == 0 && !off_screen) {
        o.parameter = 1;
    } else if (o.parameter == 1 && off_screen) {
        fld_deactivate_current();
        return;
    }
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    fld_advance_animation();
    fld_queue_sprite();
}

static const ObjectStateFn k_flock_states[] = {
    area_world_map_flock_spawner, flock_setup, flock_fly,
};

static void area_world_map_flock() { dispatch(k_flock_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// The records

#define MODULE(area, clouds) \
    {area_world_map_marker, area_world_map_spot, area_world_map_flock, area_world_map_hud, clouds, area}

// Found by the area field, not by position. Area 104 leaves the spot and flock slots null, so
// objects that run them there free themselves.
const WorldMapModule g_world_map_modules[WORLD_MAP_MODULE_COUNT] = {
    MODULE(16, area_world_map_clouds),
    MODULE(33, area_world_map_clouds),
    MODULE(45, area_world_map_clouds),
    MODULE(65, area_world_map_clouds),
    MODULE(87, area_world_map_clouds),
    MODULE(88, area_world_map_clouds),
    {area_world_map_marker, nullptr, nullptr, area_world_map_hud, area_world_map_clouds_flat, 104},
    MODULE(115, area_world_map_clouds),
    MODULE(121, area_world_map_clouds_flat),
    MODULE(151, area_world_map_clouds),
    MODULE(152, area_world_map_clouds),
};

uint8_t fx_find_world_map_module() {
    for (uint8_t i = 0; i < WORLD_MAP_MODULE_COUNT; ++i) {
        if (g_world_map_modules[i].area == g_area_number) return i;
    }
    // run_slot tests the answer against the module count, so this value must never be a valid
    // index.
    return WORLD_MAP_NO_MODULE;
}

// An object whose area has no record, or whose slot the record leaves null, frees itself.
static void run_slot(WorldMapSlotFn WorldMapModule::*slot) {
    uint8_t i = fx_find_world_map_module();
    // The member pointer picks the same slot from whichever record was found; the range test has
    // to come before the indexing.
    WorldMapSlotFn fn = i < WORLD_MAP_MODULE_COUNT ? g_world_map_modules[i].*slot : nullptr;
    if (!fn) {
        fld_deactivate_current();
        return;
    }
    fn();
}

void fx_run_world_map_slot0() { run_slot(&WorldMapModule::marker); }
void fx_run_world_map_slot1() { run_slot(&WorldMapModule::spot); }
void fx_run_world_map_slot2() { run_slot(&WorldMapModule::flock); }
void fx_run_world_map_slot3() { run_slot(&WorldMapModule::panels); }
// Goes through run_slot like the others, so it too frees the current object when there is no
// routine to call.
void fx_draw_world_map_module() { run_slot(&WorldMapModule::clouds); }

// The model in the leader's place: area 104's routine there, area 121's everywhere else.
void fx_run_kind92() {
    if (g_area_number == 104) {
        area_104_run_kind92();
    } else {
        area_121_run_kind92();
    }
}

// Without area data the count is 0 and the pointer null, so a loop bounded by the count never
// reads through it.
const WorldMapPoint* fx_world_map_data(uint8_t* count) {
    const WorldMapAreaData* data = current_area_data();
    *count = data ? data->point_count : 0;
    return data ? data->points : nullptr;
}
