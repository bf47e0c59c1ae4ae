// Area 135: the platform (extra actor 3) that carries the party between its stops, the stacking
// blocks (kind-10 field actors) that raise the 2 x 2 cells they stand on, the lever and the sign,
// and routine 18's gift, lever, sign and the demonstration it plays with the picture window
// (effect kind 102) while the area's scripts count scratch byte 3 from 10 to 21.
#include "areas/a132_146/area_135.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "events/modules/story_area_names.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "field/story_names.h"
#include "platform/input.h"

// Runs area 135 through shared globals rather than arguments. The entry routine sets the area up
// by entry zone; the action hook and two of the choices start routine 18 at a chosen state, and
// the routine then moves itself on call by call. Callouts act on g_current_object and, where they
// take several calls, keep their place in its sub_sub_state. Scratch byte 3 passes the turn
// between routine 18 and the scripts, while g_event_routine_param serves in turn as sign number,
// block index and shatter record. The tables at the end bind it all by position.
uint8_t g_area_135_demo_slot = 255;

namespace {

constexpr uint8_t k_routine_18 = 18;
constexpr uint8_t k_flag_sign = 12;
constexpr uint8_t k_flag_lever = 42;
constexpr uint8_t k_flag_choice_3 = 55;
constexpr uint8_t k_platform = 3;          // extra actor
constexpr uint8_t k_followed = 0;          // extra actor the demonstration's view follows
constexpr uint8_t k_demo_kind = 102;
constexpr uint8_t k_beam_kind = 83;
constexpr uint8_t k_key_items = 4;
constexpr uint8_t k_gift = 6;
constexpr uint16_t k_no_room_message = 3;  // system message: no room for the item
constexpr uint16_t k_pad_go = PAD_CIRCLE;  // 0x20
constexpr uint8_t k_block_kind = 10;
constexpr uint8_t k_no_block = 255;

// Where an actor goes from one platform stop. x and z are the platform's whole cell and act as the
// key; a half flag of 1 puts the target in the middle of its cell. {3, 79, 1, 3, 1, 81, 5} means:
// from cell (3, 79) to (3.5, 81.5), facing 5.
struct Stop {
    uint8_t x;
    uint8_t z;
    uint8_t half_x;
    uint8_t target_x;  // 255: no move
    uint8_t half_z;
    uint8_t target_z;
    uint8_t facing;
};
const Stop k_stops[] = {
    {3, 79, 1, 3, 1, 81, 5},      {43, 107, 1, 43, 1, 109, 5}, {6, 91, 1, 3, 1, 91, 7},    {3, 122, 1, 5, 0, 122, 3},
    {6, 79, 1, 6, 1, 76, 1},      {11, 76, 1, 8, 0, 76, 7},    {14, 91, 1, 14, 1, 93, 5},  {14, 85, 1, 11, 0, 85, 7},
    {14, 82, 1, 11, 0, 82, 7},    {13, 114, 1, 15, 0, 114, 3}, {14, 79, 0, 255, 0, 255, 0}, {14, 76, 1, 16, 0, 76, 3},
    {20, 91, 0, 255, 0, 255, 0},  {20, 85, 1, 22, 0, 85, 3},   {20, 79, 0, 255, 0, 255, 0}, {20, 76, 0, 17, 1, 76, 7},
};

// Callout 3's points by the script's number, in entry zone 4 and elsewhere.
const uint8_t k_stop_points_zone4[3][2] = {{16, 114}, {6, 122}, {43, 110}};
const uint8_t k_stop_points[3][2] = {{11, 82}, {3, 91}, {3, 82}};

// Callout 14's points (cells x 2).
const uint8_t k_stack_points[4][2] = {{31, 13}, {39, 21}, {37, 29}, {21, 33}};
// The column machine's x by stack height.
const uint8_t k_column_x[4] = {32, 32, 32, 22};

const int8_t k_balloon_heights[] = {0, 0, 44, 0, 42, 44, 18, 38};

// The area's records in AREAOBJ.TBL: its model actor, then the three kind-9 actors of the shatter.
constexpr uint16_t k_model_record = 0;
// First of three consecutive records; the shatter adds 0, 1 or 2 to it.
constexpr uint16_t k_shatter_records = 1;
constexpr int k_shatter_record_count = 3;

bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }
// Cells to 16.16 position: half(3, 1) is 0x38000, the middle of cell 3.
int32_t half(uint8_t cells, uint8_t half_flag) { return (cells << 16) + (half_flag ? 0x8000 : 0); }
bool leader_is_current() { return g_current_object == &g_party_actors[0].head; }
FieldActor& platform() { return g_extra_actors[k_platform]; }

// Raising the request is what makes message_open() true, so a state that follows can wait for the
// message to close. area_135_show_caption leaves the request alone and so is not waited for this
// way.
void show(uint16_t n) {
    sys_show_area_message(n);
    g_mode_request = REQUEST_MESSAGE;
}
bool message_open() { return g_mode_request == REQUEST_MESSAGE; }

// The machines' steps, level: the vertical speed stays 0.
void script_steps(uint8_t facing, uint8_t n) {
    area_script_steps(facing, n);
    if (g_current_object) g_current_object->vertical_velocity = 0;
}
// A signed count of steps along `facing`: a negative one walks the other way.
void script_steps_signed(uint8_t facing, int32_t count) {
    // Flipping bit 2 gives the opposite of the eight directions: facing 5 with count -3 becomes
    // facing 1 with 3 steps.
    if (count < 0) {
        count = -count;
        facing ^= 4;
    }
    // The count is narrowed to a byte, so callers must stay within 255 steps either way.
    script_steps(facing, static_cast<uint8_t>(count));
}

// A placement record of AREAOBJ.TBL for this area, whole for its kind; null (with a line) when
// the table lacks it or it is too short.
const uint8_t* placement_record(uint16_t number) {
    uint32_t length = 0;
    const uint8_t* r = area_object_record(135, number, &length);
    // The order of the tests matters: the length is checked before byte 0 is read, and the kind in
    // its high four bits is range-checked before it indexes the table of lengths.
    if (r && length > 0 && (r[0] >> 4) < PLACEMENT_KIND_COUNT && length >= k_placement_record_lengths[r[0] >> 4])
        return r;
    std::fprintf(stderr, "tarn: area 135: actor record %u missing or short\n", static_cast<unsigned>(number));
    return nullptr;
}

// The demonstration's picture window to state n, when the slot kept is still that window.
void demo_state(uint8_t n) {
    if (EffectObject* e = fx_live_effect(g_area_135_demo_slot, k_demo_kind)) e->mode = n;
}

void end_routine() {
    area_finish_event_routine();
}

// The cells of a block: (tx, tz) .. (tx + 1, tz + 1); byte (dx * 2 + dz) of the saved word.
int saved_shift(int dx, int dz) { return (dx * 2 + dz) * 8; }

// The block that the settle callout last found underneath, by its index in g_field_actors. Null
// when the byte is out of range; routine 18 then leaves out the part of the demonstration that
// moves a block.
FieldActor* demo_block() {
    return g_event_routine_param < FIELD_ACTOR_COUNT ? &g_field_actors[g_event_routine_param] : nullptr;
}

}  // namespace

// ---- shared routines ----

int area_135_block_at(int32_t x, int32_t z) {
    // Positions must match exactly, with no tolerance. The object running the callout is left out,
    // so a block can ask what else stands on its own spot without finding itself.
    for (int i = 0; i < FIELD_ACTOR_COUNT; i++) {
        const ObjectHead& o = g_field_actors[i].head;
        if ((o.flags & OBJ_ACTIVE) && o.kind == k_block_kind && &o != g_current_object && o.x == x && o.z == z) return i;
    }
    return -1;
}

// Counts occupied places from the first, two cells apart along z at x 32.5, and stops at the first
// empty one; a block beyond a gap is not counted.
uint8_t area_135_stack_height() {
    for (uint8_t i = 0; i < 4; i++)
        if (area_135_block_at(0x208000, 0xc8000 + i * 0x20000) < 0) return i;
    return 4;
}

// Sets up a purely vertical move to height h, given in the units of the height's upper 16 bits.
// From 640 to 1920, d is 1280, so it takes 10 * 16 = 160 frames at 8 units a frame. The product is
// taken in 64 bits because d * 65536 can exceed 32.
void area_135_move_to_height(int32_t h) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const int32_t d = h - (o->height >> 16);
    // The frame count is a byte: a short move (under 128) takes one frame, a long one at most
    // 255, never a division by 0 or a count wrapped past 255.
    int32_t frames = std::abs(d / 128) * 16;
    if (frames < 1) frames = 1;
    if (frames > 255) frames = 255;
    o->step_frames = static_cast<uint8_t>(frames);
    o->vertical_velocity = static_cast<int32_t>(static_cast<int64_t>(d) * 65536 / frames);
    o->velocity_x = 0;
    o->velocity_z = 0;
}

void area_135_show_caption(uint16_t n) {
    sys_show_area_message(n);
    MenuWindow* was = g_current_window;
    // g_current_window is lent to window 0 for the close call, which takes no argument, and given
    // back below so the caller's window stays current.
    g_current_window = &g_menu_windows[0];
    sys_close_menu_window();
    g_menu_windows[0].x = 960;
    g_menu_windows[0].y = 2720;
    g_current_window = was;
}

// Aims the view at the followed actor's present place, so it has to be called again while that
// actor moves. A speed of 0 keeps the scroll speed already set.
void area_135_view_follow(int16_t speed) {
    g_view_target_x = g_extra_actors[k_followed].head.x;
    g_view_target_z = g_extra_actors[k_followed].head.z;
    if (speed != 0) g_view_scroll_speed = speed;
}

// ---- choices ----

void area_135_choice_00() {
    // The message is cleared before the choice is tested, so declining also ends it.
    g_message_id = MESSAGE_NONE;
    if (g_message_choice != 0) return;
    fld_lock_player();
    area_start_routine(k_routine_18, 0, g_event_routine_param);
}
// Choice 1, for example, puts 2 in the message and in g_event_routine_param, and 5 in the
// platform's script_index. The sign prints the kept number again later.
void area_135_choice_01() {
    g_message_id = 132;
    const int n = g_message_choice + 1;
    g_event_routine_param = static_cast<uint8_t>(n);
    area_print_number(0, n);
    platform().script.script_index = static_cast<uint8_t>(g_message_choice + 4);
}
void area_135_choice_02() {
    g_message_id = MESSAGE_NONE;
    // Both accepted answers start the demonstration at state 20; they differ only in the effect's
    // kind byte. Any other answer starts nothing.
    if (g_message_choice != 0 && g_message_choice != 1) return;
    fld_lock_player();
    area_start_routine(k_routine_18, 20, g_event_routine_param);
    EffectObject* e = fx_spawn_effect(k_demo_kind);
    if (e) e->kind = g_message_choice == 1 ? 1 : 0;  // its `param`: 1 draws the box
    // The slot is kept rather than the pointer, so demo_state can check on each use that the
    // window is still there.
    g_area_135_demo_slot = area_effect_slot(e);
}
void area_135_choice_03() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) sys_set_flag(g_global_flags, k_flag_choice_3);
    else sys_clear_flag(g_global_flags, k_flag_choice_3);
}

// ---- callouts ----

void area_135_callout_00() {
    sys_clear_flag(g_global_flags, k_flag_sign);
    g_event_routine_param = 0;
}

namespace {
// One frame of vertical movement at the speed area_135_move_to_height set, then a request to run
// the callout again. Callouts 1 and 2 share it with opposite zone tests, so in a given zone just
// one of them moves the object.
void rise_by_velocity() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->height = fx_wrap_add(o->height, o->vertical_velocity);
    area_callout_repeat();
}
}  // namespace

void area_135_callout_01() {
    if (g_area_entry_zone == 4) rise_by_velocity();
}
void area_135_callout_02() {
    if (g_area_entry_zone != 4) rise_by_velocity();
}

// Script numbers 6 to 8 pick the three points and others are ignored: number 7 in entry zone 4
// asks for a change to cell (6, 122) of this same area.
void area_135_go_to_stop() {
    MoveScriptState* s = g_script_context;
    if (!s) return;
    const int k = s->script_index - 6;
    if (k < 0 || k >= 3) return;
    const uint8_t(&p)[2] = g_area_entry_zone == 4 ? k_stop_points_zone4[k] : k_stop_points[k];
    sys_request_area_change(135, p[0] << 16, p[1] << 16, 0x81);
    g_view_actor.script.flags |= VIEW_SCRIPT_ENDED;
}

// Each actor that runs this leaves the platform for the target of the stop the platform is at. The
// platform's cell is read once before the loop and no two rows share a cell, so at most one row
// applies.
void area_135_ride_platform() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    const int tx = platform().head.x >> 16, tz = platform().head.z >> 16;
    for (const Stop& stop : k_stops) {
        if (stop.x != tx || stop.z != tz) continue;
        if (stop.target_x == 255) {
            // No way on from here: the script waits on the callout, and the leader tells the scene.
            area_callout_advance(-4);
            if (leader_is_current()) g_script_scratch[3] = 8;
            continue;
        }
        const int32_t x = half(stop.target_x, stop.half_x), z = half(stop.target_z, stop.half_z);
        // The riding flag and the state are cleared before the move begins, so the actor walks on
        // its own rather than as a rider.
        o->draw_flags &= static_cast<uint8_t>(~DRAW_RIDING);
        o->state = 0;
        fld_begin_move_to_point(x, z, 16, s);
        s->steps_left = 1;
        // Only the low three bits hold the direction; the others are kept.
        o->facing = static_cast<uint8_t>((o->facing & ~7) | stop.facing);
        // The view is aimed once, by the leader, though the other actors run the same code.
        if (leader_is_current()) {
            g_view_target_x = x;
            g_view_target_z = z;
            g_view_scroll_speed = 32;
        }
    }
}

// Keeps its caller with the platform. The view actor only has its target moved, so the view
// scrolls there; any other object is put straight onto the platform's position and height.
void area_135_callout_05() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const ObjectHead& p = platform().head;
    if (o == &g_view_actor.head) {
        g_view_target_x = p.x;
        g_view_target_z = p.z;
        g_view_scroll_speed = 32;
        return;
    }
    o->x = p.x;
    o->z = p.z;
    o->height = p.height;
}

// Turns the followers the way the leader faces. The leader is left out as the source of the
// direction, and objects outside the party are ignored.
void area_135_callout_06() {
    ObjectHead* o = g_current_object;
    if (!o || o == &g_party_actors[0].head) return;
    bool party = false;
    for (const PartyActor& p : g_party_actors) party = party || o == &p.head;
    if (!party) return;
    const uint8_t f = area_leader_facing();
    o->facing = static_cast<uint8_t>((o->facing & ~7) | f);
    fld_set_animation(f);
}

namespace {
// Moves one cell, as two half-cell steps, and repeats while the button is held and the caller's
// limit allows. Letting go or reaching the limit ends the repeats, and the script can go on.
void walk_while_held(bool on, uint8_t facing) {
    if (!on || !(g_pad1.now & k_pad_go)) return;
    script_steps(facing, 2);
    area_callout_repeat();
}
}  // namespace

void area_135_callout_07() {
    if (g_current_object) walk_while_held((g_current_object->z >> 16) >= 7, 1);
}
void area_135_callout_08() {
    if (g_current_object) walk_while_held((g_current_object->x >> 16) >= 6, 7);
}

// Finds the height to lower a block to. It samples eight points, x from 1.5 cells below the centre
// to 1.5 above and z half a cell either side, and uses the highest ground so that no part sinks
// in.
void area_135_settle_block() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    int32_t m = INT32_MIN;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 2; j++) {
            const int32_t x = fx_wrap_add(fx_wrap_sub(o->x, 0x18000), i * 0x10000);
            const int32_t z = fx_wrap_add(fx_wrap_sub(o->z, 0x8000), j * 0x10000);
            const int32_t h = fld_actor_ground_height(x, z);
            if (h > m) m = h;
        }
    const int below = area_135_block_at(o->x, o->z);
    // Kept for the demonstration, which reads it as an actor index; -1, no block, is stored as
    // 255.
    g_event_routine_param = static_cast<uint8_t>(below);
    if (below < 0) area_135_move_to_height(m + 384);
    else area_135_move_to_height(fld_ground_height(o->x, o->z) + 640);
}

void area_135_callout_10() { area_135_move_to_height(1920); }

// Makes the floor under a block solid at its height, first keeping the old attributes in work_word
// for area_135_restore_block_floor. It must run once per restore: a second run would save the 17s
// it wrote itself. It waits while an area change is pending.
void area_135_raise_block_floor() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (g_mode_request == REQUEST_AREA_CHANGE) {
        area_callout_repeat();
        return;
    }
    const int tx = fx_wrap_sub(o->x, 0x8000) >> 16, tz = fx_wrap_sub(o->z, 0x8000) >> 16;
    uint32_t saved = 0;
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++) {
            const int16_t x = static_cast<int16_t>(tx + dx), z = static_cast<int16_t>(tz + dz);
            fld_set_height_step(x, z, 16);
            // The old attribute has to be read before the next line overwrites it. Cell (tx + 1,
            // tz) goes to byte 2, bits 16 to 23.
            saved |= static_cast<uint32_t>(fld_read_attr_grid(x, z)) << saved_shift(dx, dz);
            fld_set_attr_grid(x, z, 17);
        }
    o->work_word = static_cast<int32_t>(saved);
}

// Undoes area_135_raise_block_floor and relies on work_word being untouched since. The cell is
// found without the half-cell shift used there; the two agree for a block centred on a half cell,
// such as x 0x208000, which gives 32 both ways.
void area_135_restore_block_floor() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const int tx = o->x >> 16, tz = o->z >> 16;
    const uint32_t saved = static_cast<uint32_t>(o->work_word);
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++) {
            const int16_t x = static_cast<int16_t>(tx + dx), z = static_cast<int16_t>(tz + dz);
            fld_set_height_step(x, z, 0);
            fld_set_attr_grid(x, z, static_cast<uint8_t>(saved >> saved_shift(dx, dz)));
        }
}

// The reverse wait of the raising callout: it repeats until an area change is requested, then
// gives the floor back before the area is left.
void area_135_callout_13() {
    if (g_mode_request != REQUEST_AREA_CHANGE) {
        area_callout_repeat();
        return;
    }
    area_135_restore_block_floor();
}

// Branches the script by which stacking point the block is on, given that another block is there
// too. At (0x138000, 0xA8000) k is 1 and the script advances by 3; with no match k ends at 4 and
// it advances by 12.
void area_135_callout_14() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    int k = 0;
    for (; k < 4; k++) {
        const int32_t x = k_stack_points[k][0] << 15, z = k_stack_points[k][1] << 15;
        if (o->x == x && o->z == z && area_135_block_at(x, z) >= 0) break;
    }
    area_callout_advance(3 * k);
}

// The column machine: the block walks to the stack's next free place.
void area_135_column_start() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const uint8_t n = area_135_stack_height();
    // One step is half a cell, hence the shift by 15. With one block stacked the goal is z
    // 0xE8000, so a block at 0xA8000 walks 8 steps. The cast to int8_t limits the distance to 127
    // steps forward or 128 back.
    script_steps_signed(5, static_cast<int8_t>(fx_wrap_sub(fx_wrap_add(n << 17, 0xc8000), o->z) >> 15));
    o->sub_sub_state = 1;
    area_callout_repeat();
}
// Counts the stack again; the walking block is not included, as the search skips the current
// object. With three blocks stacked the column is x 22.5, apart from the line at 32.5 that the
// count looks along.
void area_135_column_across() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const uint8_t n = area_135_stack_height();
    if (n == 4) return;
    const int32_t x = fx_wrap_add(k_column_x[n] << 16, 0x8000);
    // A block past its column walks back to it.
    script_steps_signed(3, fx_wrap_sub(x, o->x) >> 15);
    o->sub_sub_state = 0;
}

// The corner machine: along x to the corner, then along z.
void area_135_corner_along_x() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // A positive distance walks toward lower x, so the operands are the other way round from the
    // column machine's: from 0x208000 to the corner at 0x1C8000 is 8 steps.
    script_steps_signed(7, fx_wrap_sub(o->x, 0x1c8000) >> 15);
    o->sub_sub_state = 1;
    area_callout_repeat();
}
void area_135_corner_along_z() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Unsigned, unlike the x leg: the block has to start at z 0x148000 or below, as a negative
    // distance would wrap to a large step count.
    script_steps(5, static_cast<uint8_t>(fx_wrap_sub(0x148000, o->z) >> 15));
    o->sub_sub_state = 0;
}

// The wobble: the view up and down by 4 a frame over eight frames, then on at its place.
void area_135_wobble_step() {
    // The offsets add up to 0, so after eight frames the view height is back where it began.
    // Changing an entry alone would leave the view shifted.
    static const int8_t k_steps[8] = {4, -4, -4, 4, 4, -4, -4, 4};
    ObjectHead* o = g_current_object;
    if (!o) return;
    g_view_height += k_steps[o->sub_sub_state & 7];
    g_map_redraw = 2;
    o->sub_sub_state++;
    area_callout_repeat();
}
void area_135_wobble_end() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // This is the place the column machine gives the fourth block: x 22.5, z 18.5. There the
    // script skips ahead by one.
    if (o->x == 0x168000 && o->z == 0x128000) area_callout_advance(1);
    o->sub_sub_state = 0;
}

// The shatter: a kind-9 actor in the block's place, then the block breaks up and goes.
void area_135_shatter_start() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Asked for first, so that when no actor slot is free the callout simply tries again, with
    // nothing changed yet.
    area_callout_repeat();
    const uint8_t slot = fld_find_free_actor();
    if (slot >= FIELD_ACTOR_COUNT) return;
    area_135_restore_block_floor();
    uint8_t k = g_event_routine_param;
    if (k >= k_shatter_record_count) {
        // Settle and choice 1 write the same byte: a value past the three records is another's.
        std::fprintf(stderr, "tarn: area 135: shatter record %u past the three; record 0 taken\n", static_cast<unsigned>(k));
        assert(!"area 135 shatter record past the three");
        k = 0;
    }
    if (const uint8_t* record = placement_record(static_cast<uint16_t>(k_shatter_records + k))) {
        g_field_actors[slot].head.flags = OBJ_ACTIVE;
        if (FieldActor* a = fld_create_actor_in_slot(slot, fld_create_kind9_actor, record)) {
            a->head.x = o->x;
            a->head.z = o->z;
            a->head.height = o->height;
        }
    }
    // Makes the block current again after the new actor's creation, because the shatter call takes
    // no argument and has to work on the block.
    g_current_object = o;
    fx_start_model_shatter();
    // The frame count is moved to half_mark and step_frames is held at 0 between calls;
    // area_135_shatter_step lends it back just for the update.
    o->half_mark = o->step_frames;
    o->step_frames = 0;
    o->sub_sub_state = 1;
}
void area_135_shatter_step() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    area_callout_repeat();
    // With a count of 3 the update runs three times, seeing 2, 1 and 0; the fourth call finds 0
    // and takes the block out of play.
    const uint8_t old = o->half_mark;
    o->half_mark = static_cast<uint8_t>(old - 1);
    if (old != 0) {
        o->step_frames = o->half_mark;
        fx_update_model_shatter();
        o->step_frames = 0;
        return;
    }
    o->flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
    o->sub_sub_state = 0;
}

namespace {
const AreaRoutine k_column[] = {area_135_column_start, area_135_column_across};
const AreaRoutine k_corner[] = {area_135_corner_along_x, area_135_corner_along_z};
// sub_sub_state is the index: entries 0 to 7 each take one offset from the table, and entry 8 ends
// the wobble.
const AreaRoutine k_wobble[] = {area_135_wobble_step, area_135_wobble_step, area_135_wobble_step,
                                area_135_wobble_step, area_135_wobble_step, area_135_wobble_step,
                                area_135_wobble_step, area_135_wobble_step, area_135_wobble_end};
const AreaRoutine k_shatter[] = {area_135_shatter_start, area_135_shatter_step};
}  // namespace

void area_135_callout_15() { area_dispatch_local(k_column, 4); }
void area_135_callout_16() { area_dispatch_local(k_corner, 4); }
void area_135_callout_17() { area_dispatch_local(k_wobble, 4); }
void area_135_callout_18() { area_dispatch_local(k_shatter, 4); }
void area_135_callout_19() {
    area_balloon_over_member(0, 1, k_balloon_heights, sizeof k_balloon_heights, 1);
}

// ---- hooks ----

int8_t area_135_action_hook(int32_t tile_x, int32_t tile_z) {
    const uint8_t facing = area_leader_facing();
    int8_t state;
    if (tile_x == 39 && tile_z == 47 && facing == 7) state = 5;
    else if (tile_x == 23 && tile_z == 75 && facing == 1) state = 10;
    else return 0;
    fld_lock_player();
    g_event_routine = k_routine_18;
    g_event_routine_state = state;
    return 1;
}

int8_t area_135_step_trigger(int32_t x, int32_t z) {
    const uint8_t zone = g_area_entry_zone;
    if ((zone != 4 && zone != 6 && zone != 7) || !flag(k_flag_sign) || !g_current_object) return 0;
    const ObjectHead& p = platform().head;
    // Tests against where the platform will be when its present steps are done, not where it is
    // now. 64 bits keep the products and differences from overflowing.
    const int64_t px = static_cast<int64_t>(p.x) + static_cast<int64_t>(p.velocity_x) * p.step_frames;
    const int64_t pz = static_cast<int64_t>(p.z) + static_cast<int64_t>(p.velocity_z) * p.step_frames;
    // Half the sum of the sizes plus one cell: two objects of size 2 give 0x30000, three cells on
    // each axis.
    const int64_t reach = (static_cast<int64_t>(g_current_object->size) + p.size + 2) * 0x8000;
    if (std::llabs(x - px) >= reach || std::llabs(z - pz) >= reach) return 0;
    fld_run_cast_script(0);
    return 1;
}

void area_135_entry() {
    const uint8_t zone = g_area_entry_zone;
    if (zone == 4) {
        // Coming from entry zone 1 starts afresh, with the sign unread and no number chosen; other
        // ways into zone 4 keep both.
        if (g_previous_entry_zone == 1) {
            if (const uint8_t* record = placement_record(k_model_record)) fld_create_model_actor(record);
            sys_clear_flag(g_global_flags, k_flag_sign);
            g_event_routine_param = 0;
        }
        // The platform keeps its own angle steps whatever the ground's slope.
        g_model_turn_states[k_platform].busy |= 1;
    }
    if (zone == 4 || zone == 6 || zone == 7) platform().head.flags = OBJ_ACTIVE;
    if (zone == 0) {
        if (EffectObject* e = fx_spawn_effect(k_beam_kind)) {
            e->carrier = k_followed;
            e->carrier_offset = 6;
        }
        // Cleared so that no old count is taken for a step of the demonstration.
        g_script_scratch[3] = 0;
    }
}

// ---- routine 18 ----

void area_135_event_routine_18() {
    switch (g_event_routine_state) {
    case 0:
        if (message_open()) return;
        if (!area_add_reward_item(k_key_items, k_gift, 1)) {
            sys_show_system_message(k_no_room_message);
            g_mode_request = REQUEST_MESSAGE;
            g_event_routine_state = 11;
            return;
        }
        show(129);
        sys_pause_music();
        sys_play_sound_stream(2);
        g_event_routine_state = 1;
        return;
    case 1:
        // The music comes back only when both the sound has finished and the message is closed.
        if (!sys_sound_stream_done() || message_open()) return;
        sys_resume_music();
        end_routine();
        return;
    case 5: {
        // While a party member is in the strip x 44 to 45, z 48 to 55, the lever refuses with a
        // message and its flag stays as it was.
        const int in_strip = area_find_party_end_point([](const PartyActor& p, int32_t, int32_t) {
            const int x = p.head.x >> 16, z = p.head.z >> 16;
            return (x == 44 || x == 45) && z >= 48 && z <= 55;
        });
        if (in_strip >= 0) {
            show(135);
            g_event_routine_state = 11;
            return;
        }
        sys_toggle_flag(g_global_flags, k_flag_lever);
        sys_play_sound_effect(515);
        g_event_routine_timer = 10;
        g_event_routine_state = 6;
        return;
    }
    case 6:
        if (--g_event_routine_timer == 0) end_routine();
        return;
    case 10:
        if (!flag(k_flag_sign)) {
            show(131);
            sys_set_flag(g_global_flags, k_flag_sign);
        } else {
            // The number is filled in before the message that contains it is shown.
            area_print_number(0, g_event_routine_param);
            show(132);
        }
        g_event_routine_state = 11;
        return;
    case 11:
        if (!message_open()) end_routine();
        return;
    case 20:
        if (message_open()) return;
        area_135_view_follow(static_cast<int16_t>(g_speed_steps[3] * 8));
        g_view_height_step = 0;
        g_event_routine_state = 21;
        return;
    case 21:
        if (g_view_scrolling) return;
        area_135_show_caption(139);
        demo_state(2);
        g_view_scroll_speed = static_cast<int16_t>(g_speed_steps[3] * 8);
        g_event_routine_state = 22;
        return;
    case 22:
        // A held button is enough here, but state 24 asks for a new press, so holding it down
        // cannot run through both prompts.
        if (!(g_pad1.now & k_pad_go)) return;
        area_135_show_caption(140);
        demo_state(3);
        sys_play_sound_effect(521);
        g_script_scratch[3] = 10;
        g_event_routine_state = 23;
        return;
    case 23:
        area_135_view_follow(0);
        // Tested for equality, here and below: the scripts must leave each number in place until
        // this routine has seen it.
        if (g_script_scratch[3] != 11) return;
        area_135_show_caption(141);
        demo_state(2);
        g_event_routine_state = 24;
        return;
    case 24:
        if (g_pad1.pressed & k_pad_go) g_event_routine_state = 25;
        return;
    case 25:
        if (!(g_pad1.now & k_pad_go)) return;
        area_135_show_caption(142);
        demo_state(3);
        sys_play_sound_effect(521);
        g_script_scratch[3] = 12;
        g_event_routine_state = 26;
        return;
    case 26:
        area_135_view_follow(0);
        if (g_script_scratch[3] != 13) return;
        demo_state(4);
        g_event_routine_state = 27;
        return;
    case 27:
        area_135_view_follow(0);
        if (g_script_scratch[3] != 16) return;
        // With a block, states 28 and 29 attach it and later let it go. Without one they are
        // skipped, and the last caption appears at once.
        if (FieldActor* b = demo_block()) {
            b->head.mode = 7;
            b->head.carrier = 0;
            b->head.carrier_offset = 5;
            b->script.program_counter = static_cast<uint16_t>(b->script.program_counter + 3);
            g_event_routine_state = 28;
        } else {
            area_135_show_caption(143);
            g_event_routine_state = 30;
        }
        return;
    case 28:
        if (g_script_scratch[3] != 17) return;
        if (AreaModelEntry* m = fld_area_model(0)) m->flags |= 0x10;
        g_event_routine_state = 29;
        return;
    case 29:
        area_135_view_follow(0);
        if (g_script_scratch[3] != 18) return;
        // Reverses state 27: the block stops riding and its script moves on, and the model flag
        // set in state 28 is cleared.
        if (FieldActor* b = demo_block()) {
            b->head.mode = 4;
            b->head.draw_flags &= static_cast<uint8_t>(~DRAW_RIDING);
            b->script.program_counter = static_cast<uint16_t>(b->script.program_counter + 1);
        }
        if (AreaModelEntry* m = fld_area_model(0)) m->flags &= static_cast<uint8_t>(~0x10);
        area_135_show_caption(143);
        g_event_routine_state = 30;
        return;
    case 30:
        area_135_view_follow(0);
        if (g_script_scratch[3] != 21) return;
        // The view returns to the leader, and state 31 waits for the scroll to finish before the
        // routine ends.
        g_view_target_x = g_party_actors[0].head.x;
        g_view_target_z = g_party_actors[0].head.z;
        g_view_scroll_speed = static_cast<int16_t>(g_speed_steps[3] * 8);
        demo_state(5);
        g_event_routine_state = 31;
        return;
    case 31:
        if (g_view_scrolling) return;
        g_script_scratch[3] = 0;
        end_routine();
        return;
    default: return;
    }
}

namespace {

const AreaRoutine k_135_choices[] = {area_135_choice_00, area_135_choice_01, area_135_choice_02, area_135_choice_03};
// A routine's position is its callout number, so the named ones count too: area_135_go_to_stop is
// 3 and area_135_settle_block is 9. Inserting one in the middle would renumber the rest.
const AreaRoutine k_135_callouts[] = {
    area_135_callout_00,    area_135_callout_01,         area_135_callout_02,          area_135_go_to_stop,
    area_135_ride_platform, area_135_callout_05,         area_135_callout_06,          area_135_callout_07,
    area_135_callout_08,    area_135_settle_block,       area_135_callout_10,          area_135_raise_block_floor,
    area_135_restore_block_floor, area_135_callout_13,   area_135_callout_14,          area_135_callout_15,
    area_135_callout_16,    area_135_callout_17,         area_135_callout_18,          area_135_callout_19,
};

}  // namespace

// Filled by position, so the null has to stay to keep the action hook in its own field.
const AreaCodeTables g_area_135_code = {k_135_choices,  area_count(k_135_choices), k_135_callouts,
                                        area_count(k_135_callouts), area_135_entry, area_135_step_trigger,
                                        nullptr,        area_135_action_hook};
