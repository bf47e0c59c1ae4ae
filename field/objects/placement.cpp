// The placement script runner, its conditions and the record creators.
#include "field/objects/placement.h"

#include <cstdio>
#include <cstring>

#include "core/data/area_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_roster.h"
#include "field/actors/view_actor.h"

// Reads an area's placement script and fills the object pools from it. The script mixes
// fixed-length records with control codes; a recursive walk steps over the bytes, tests conditions
// against the game state and passes each record in an active branch to the creator its high nibble
// selects. Inactive branches are walked too, since that is how a block's end is found. Actor
// creators make their actor current before calling helpers, because the helpers read the current
// object, and those using the counted pool raise the count when the slot is kept. A full run
// empties the extra actors first and frees the unused field slots last.
int16_t g_placement_count;
// Selects the flag block that condition kind 2 reads. It starts as the event module, 0xF9 sets it
// to a byte and 0xFA puts the module back.
int16_t g_placement_variant;
uint8_t g_scene_effect_slot;

// Lengths include the head byte and must cover the highest offset the creator reads: kind 2 reads
// byte 18, so it is 19 long. A wrong length puts the walk out of step for the rest of the script.
const uint8_t k_placement_record_lengths[PLACEMENT_KIND_COUNT] = {17, 16, 19, 18, 17, 18, 16, 17, 12, 13, 14, 14, 2, 4, 7};

// Step speeds by speed index (half cells per step in 1/16).
static const uint8_t k_speed_steps[9] = {0, 1, 2, 4, 8, 16, 0, 0, 64};

static void say_once(bool& said, const char* text) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "tarn: placement script: %s\n", text);
}

// ---------------------------------------------------------------------------------------------
// Conditions

enum class Cond { FALSE, TRUE, INVALID };

// INVALID stays apart from FALSE because 0xF1 negates the answer, and an unknown kind must not
// turn into a true condition.
static Cond condition(uint8_t k, uint8_t a) {
    bool t = false;
    switch (k) {
    case 0: t = static_cast<uint8_t>(g_event_module) == a; break;
    case 1: t = g_area_number == a; break;
    case 2:
        t = g_placement_variant >= 0 && g_placement_variant < STORY_MODULE_COUNT &&
            sys_test_flag(g_module_flag_blocks[g_placement_variant], a);
        break;
    case 3: case 4: case 5: case 6: t = g_script_scratch[k - 3] == a; break;
    case 7: t = static_cast<uint8_t>(g_scene_step) == a; break;
    case 8: t = g_area_entry_zone == a; break;
    case 9: t = ((g_event_scene_flags & SCENE_FLAG_ALT_MAP) != 0) == (a == 1); break;
    case 11: t = g_party_members[0] == a; break;
    case 12: t = sys_test_flag(g_global_flags, a); break;
    case 13: t = sys_has_key_item(a); break;
    case 14: t = static_cast<uint8_t>(g_event_module) <= a; break;
    case 15: t = a < CHARACTER_RECORD_COUNT && (reinterpret_cast<const uint8_t*>(&g_character_records[a])[11] & 1); break;
    case 16: t = a < 32 && ((g_owned_genes >> a) & 1); break;
    default: return Cond::INVALID;  // 10 and the move-script kinds have no meaning here
    }
    return t ? Cond::TRUE : Cond::FALSE;
}

// ---------------------------------------------------------------------------------------------
// The walk. A script carries its length; every read stops at its end.

struct Script {
    const uint8_t* bytes;
    uint32_t length;
    uint32_t pos;
    // Once set, nested walks return without running anything more.
    bool ended;
};

// -1 cannot be confused with a script byte, so callers test the sign for the end.
static int byte_at(const Script& s, uint32_t at) { return at < s.length ? s.bytes[at] : -1; }

static void end_script(Script& s, const char* why) {
    static bool said;
    if (why) say_once(said, why);
    s.ended = true;
}

static int walk(Script& s, bool active, const uint8_t* stops, int stop_count);

// The head is three bytes: code, condition kind, operand. Then come the first part, an optional
// 0xFD with the other part, and 0xFE. With F0 01 05 A FD B FE, area 5 creates A and another area
// creates B; 0xF1 in place of 0xF0 swaps them.
static void conditional_block(Script& s, bool active, uint8_t code) {
    const int k = byte_at(s, s.pos + 1), a = byte_at(s, s.pos + 2);
    if (a < 0) return end_script(s, "a block runs past the script's end");
    s.pos += 3;
    bool t = false;
    // A skipped block leaves its condition untested, so an unknown kind inside it does not end the
    // script.
    if (active) {
        const Cond c = condition(static_cast<uint8_t>(k & 31), static_cast<uint8_t>(a));
        if (c == Cond::INVALID) return end_script(s, "an unknown condition kind ends the script");
        t = (c == Cond::TRUE) != (code == 0xF1);
    }
    static const uint8_t first_stops[] = {0xFD, 0xFE}, second_stops[] = {0xFE};
    int r = walk(s, active && t, first_stops, 2);
    if (r == 0xFD) {
        s.pos++;
        r = walk(s, active && !t, second_stops, 1);
    }
    if (r == 0xFE) s.pos++;
}

// The head names one condition kind that the cases share. With F4 01 F6 02 A F6 03 B F8 F7 C F8
// F5, area 2 creates A and B, area 3 creates B, and other areas create C.
static void selection_block(Script& s, bool active) {
    const int k = byte_at(s, s.pos + 1);
    if (k < 0) return end_script(s, "a block runs past the script's end");
    s.pos += 2;
    static const uint8_t case_stops[] = {0xF6, 0xF7, 0xF5}, body_stops[] = {0xF8, 0xF6, 0xF7, 0xF5};
    bool done = false;
    for (;;) {
        const int r = walk(s, false, case_stops, 3);
        if (r < 0) return;
        if (r == 0xF5) {
            s.pos++;
            return;
        }
        bool run = false;
        if (r == 0xF6) {
            const int a = byte_at(s, s.pos + 1);
            if (a < 0) return end_script(s, "a block runs past the script's end");
            s.pos += 2;
            if (active && !done) {
                const Cond c = condition(static_cast<uint8_t>(k), static_cast<uint8_t>(a));
                if (c == Cond::INVALID) return end_script(s, "an unknown condition kind ends the script");
                run = c == Cond::TRUE;
            }
        } else {
            s.pos++;
            // 0xF7 runs when no case before it has run, so its place matters: a matching case
            // after it is passed over unless the body of 0xF7 runs on into it.
            run = active && !done;
        }
        if (run) {
            done = true;
            // A running body goes on through the next case heads up to its 0xF8.
            for (;;) {
                const int b = walk(s, true, body_stops, 4);
                if (b == 0xF6) s.pos += 2;
                else if (b == 0xF7) s.pos++;
                else {
                    if (b == 0xF8) s.pos++;
                    break;
                }
            }
        } else {
            // A skipped body stops at the next head, which stays unread so the outer loop can test
            // it.
            const int b = walk(s, false, body_stops, 4);
            if (b == 0xF8) s.pos++;
        }
        if (s.ended) return;
    }
}

// One control code at s.pos (0xF0, 0xF1, 0xF4, 0xF9, 0xFA, or the end mark); leaves s.pos after it,
// after the whole block for blocks. Answers false when the script has ended.
static bool fld_placement_control(Script& s, bool active, uint8_t c) {
    switch (c) {
    case 0xF0:
    case 0xF1: conditional_block(s, active, static_cast<uint8_t>(c)); break;
    case 0xF4: selection_block(s, active); break;
    case 0xF9: {
        const int n = byte_at(s, s.pos + 1);
        if (n < 0) {
            end_script(s, "a record runs past the script's end");
            return false;
        }
        if (active) g_placement_variant = static_cast<int16_t>(n);
        s.pos += 2;
        break;
    }
    case 0xFA:
        if (active) g_placement_variant = g_event_module;
        s.pos++;
        break;
    // The end mark ends the script even inside a skipped block, as active is not consulted.
    case 0xFF: s.ended = true; return false;
    // A stop code arrives here when the current walk was not given it, such as 0xFE outside a
    // block.
    default: end_script(s, "a control code that is not valid here ends the script"); return false;
    }
    return !s.ended;
}

// Runs (or, inactive, skips) items until a byte of `stops` (left in place) or the end; answers
// that byte, or -1 at the end.
static int walk(Script& s, bool active, const uint8_t* stops, int stop_count) {
    while (!s.ended) {
        const int c = byte_at(s, s.pos);
        if (c < 0) {
            s.ended = true;
            return -1;
        }
        // Stops are compared before anything else, and just those of the innermost block: a nested
        // block must close before its parent's codes count.
        for (int i = 0; i < stop_count; i++)
            if (c == stops[i]) return c;
        if (c < 240) {
            const uint32_t len = k_placement_record_lengths[c >> 4];
            // Creators read fixed offsets with no length to test, so the whole record must fit
            // before one is called.
            if (s.pos + len > s.length) {
                end_script(s, "a record runs past the script's end");
                return -1;
            }
            if (active) fld_create_object_from_record(s.bytes + s.pos);
            s.pos += len;
            continue;
        }
        if (!fld_placement_control(s, active, static_cast<uint8_t>(c))) return -1;
    }
    return -1;
}

// Adds to what is already placed: neither the count nor the pools are cleared here.
void fld_run_placement_records(AreaScript script) {
    g_placement_variant = g_event_module;
    if (!script.bytes) return;
    Script s{script.bytes, script.length, 0, false};
    walk(s, true, nullptr, 0);
}

void fld_run_placement_script(const AreaScript& script) {
    g_placement_count = 0;
    for (FieldActor& a : g_extra_actors) a.head.flags = 0;
    fld_run_placement_records(script);
    for (int i = g_placement_count; i < FIELD_ACTOR_COUNT; i++) g_field_actors[i].head.flags = 0;
    // A full count makes take_actor_slot refuse further records until the next run, or until
    // fld_create_actor_in_slot lowers it for one call.
    g_placement_count = FIELD_ACTOR_COUNT;
}

// ---------------------------------------------------------------------------------------------
// Creators

static uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Cells in 16.16: half 1, cell 10 gives 0x000A8000.
static int32_t position(uint8_t half, uint8_t cell) { return static_cast<int32_t>(cell) << 16 | (half ? 0x8000 : 0); }

// Where each field of a field-actor record lies; -1 not in the record.
struct ActorLayout {
    // sprite, range, x, z and talk point at two bytes: range is x then z, a position is half flag
    // then cell, and the other two are big-endian.
    int8_t sprite, drawing, range, x, z, mode, speed, state, behaviour, talk, script;
};
// Kind 9 has -1 for mode, speed and state, so create_field_actor must branch before using them as
// offsets.
static const ActorLayout k_actor_layouts[10] = {
    {1, 3, 4, 6, 8, 10, 11, 12, 13, 14, 16},   // 0
    {1, 3, 4, 6, 8, 10, 11, 12, 13, 14, -1},   // 1
    {1, 3, 4, 6, 8, 10, 11, 12, 13, 14, 16},   // 2
    {1, 3, 4, 6, 8, 10, 11, 12, 13, 14, 16},   // 3
    {1, 3, 4, 6, 8, 10, 11, 12, 13, 14, -1},   // 4
    {1, -1, 3, 5, 7, 9, 10, 11, 12, 13, 15},   // 5
    {-1, -1, 2, 4, 6, 8, 9, 10, 11, 12, 14},   // 6
    {1, -1, 3, 5, 7, 9, 10, 11, 12, 13, 15},   // 7
    {1, 3, -1, 4, 6, 8, 9, 10, 11, -1, -1},    // 8
    {1, 3, -1, 4, 6, -1, -1, -1, 11, -1, -1},  // 9
};

// Call it after speed_index is set, as the half mark comes from it: index 4 steps 8, so 16 / 8
// gives 2. Index 0 leaves the mark alone. OBJ_HIDDEN is or-ed in, so the head's flags have to be
// assigned before this call as well.
void fld_set_actor_behaviour_flags(uint8_t flags) {
    FieldActor& a = *g_current_field_actor;
    a.head.behaviour_flags = flags;
    if (flags & 0x01) a.head.flags |= OBJ_HIDDEN;
    if (flags & 0x04) a.script.flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
    a.head.model_flag = (flags & 0x40) ? 0 : 1;
    // A speed index whose step length is 0 never steps: no half mark (and no division by 0).
    const uint8_t speed = a.script.speed_index < 9 ? k_speed_steps[a.script.speed_index] : 0;
    if (a.script.speed_index != 0) a.head.half_mark = speed ? static_cast<uint8_t>(16 / speed) : 0;
}

static void reset_actor(FieldActor& a) {
    a.head.sub_state = a.head.sub_sub_state = 0;
    a.head.draw_flags = 0;
    a.head.step_frames = 0;
    a.head.half_mark = 0;
    a.head.scale_x = a.head.scale_y = 0x10000;
    a.head.angle_x = a.head.angle_z = a.head.yaw = 0;
    a.script.flags = a.script.pause = a.script.loop_counter = 0;
    a.script.saved_facing = 0;
    a.script.talk_handler = TALK_HANDLER_NONE;
    a.script.steps_left = 0;
    a.script.program_counter = 0;
    a.push_counter = 0;
}

static void make_current(FieldActor& a) {
    g_current_object = &a.head;
    g_current_field_actor = &a;
}

// Steps 1 and 2: the next slot, current and reset; null when all 30 are placed.
static FieldActor* take_actor_slot() {
    if (g_placement_count < 0 || g_placement_count >= FIELD_ACTOR_COUNT) return nullptr;
    // The count is not raised here; the creator does that at its end, so an abandoned slot goes to
    // the next record.
    FieldActor& a = g_field_actors[g_placement_count];
    make_current(a);
    a.head.slot = static_cast<uint8_t>(g_placement_count);
    reset_actor(a);
    return &a;
}

static void place(FieldActor& a, const uint8_t* half_cell_x, const uint8_t* half_cell_z) {
    a.head.x = position(half_cell_x[0], half_cell_x[1]);
    a.head.z = position(half_cell_z[0], half_cell_z[1]);
    a.home_x = a.head.x;
    a.home_z = a.head.z;
    a.best_distance = 0;
    // The ground is looked up at the new position, so x and z must be stored first.
    a.head.height = static_cast<int32_t>(fld_ground_height(a.head.x, a.head.z)) << 16;
}

// The cells an object at (x, z) covers: its cell, and the next ones where it stands on a half.
static void mark_footprint(int32_t x, int32_t z) {
    const int16_t cx = static_cast<int16_t>(x >> 16), cz = static_cast<int16_t>(z >> 16);
    // A fraction means the object straddles two cells on that axis: x at 10.5 and z at 4 mark (10,
    // 4) and (11, 4).
    const bool hx = (x & 0xFFFF) != 0, hz = (z & 0xFFFF) != 0;
    fld_set_attr_grid(cx, cz, 16);
    if (hx) fld_set_attr_grid(static_cast<int16_t>(cx + 1), cz, 16);
    if (hz) fld_set_attr_grid(cx, static_cast<int16_t>(cz + 1), 16);
    if (hx && hz) fld_set_attr_grid(static_cast<int16_t>(cx + 1), static_cast<int16_t>(cz + 1), 16);
}

static void fld_set_initial_actor_animation(FieldActor& a) {
    a.head.animation = 255;
    const uint8_t facing = a.head.facing & 7;
    // With fixed facing, the facing itself is the animation number and bit 0x10 picks the variant;
    // behaviour_flags must be set by now.
    if (a.head.behaviour_flags & ACTOR_FACING_FIXED) {
        a.head.variant = (a.head.behaviour_flags & 0x10) ? 1 : 0;
        fld_set_animation(facing);
    } else {
        fld_choose_actor_animation(facing);
    }
}

void fld_reset_actor_head() {
    ObjectHead& o = *g_current_object;
    o.mode = o.state = o.sub_state = o.sub_sub_state = 0;
    o.draw_flags = 0;
    o.step_frames = o.half_mark = o.frame_timer = 0;
    o.scale_x = o.scale_y = 0x10000;
    // The current object may be something other than the current field actor, whose talk handler
    // must then stay as it is.
    if (g_current_field_actor && &g_current_field_actor->head == &o)
        g_current_field_actor->script.talk_handler = TALK_HANDLER_NONE;
}

void fld_start_actor_animation() { fld_set_initial_actor_animation(*g_current_field_actor); }

// Kinds 0 to 9.
static void create_field_actor(const uint8_t* r) {
    const uint8_t kind = r[0] >> 4;
    const ActorLayout& l = k_actor_layouts[kind];
    FieldActor* slot = take_actor_slot();
    if (!slot) return;
    FieldActor& a = *slot;
    if (kind == 6) fld_init_party_actor_model(r[1], r[15]);
    else fld_set_sprite_sheet(be16(r + l.sprite));
    // Assigned, not or-ed, to drop the slot's old bits; the hidden and semi-transparent bits are
    // or-ed in further down, so this must come first.
    a.head.flags = OBJ_ACTIVE;
    place(a, r + l.x, r + l.z);
    a.head.facing = r[0] & 7;
    a.head.kind = kind;
    if (kind == 9) {
        a.head.mode = 6;
        a.head.state = 0;
        a.script.speed_index = 0;
        a.script.talk_id = 0;
    } else {
        a.head.mode = r[l.mode];
        a.head.state = r[l.state];
        a.script.speed_index = r[l.speed];
        a.script.talk_id = l.talk >= 0 ? be16(r + l.talk) : TALK_ID_NONE;
    }
    a.range_x = l.range >= 0 ? r[l.range] : 0;
    a.range_z = l.range >= 0 ? r[l.range + 1] : 0;
    if (l.script >= 0) a.script.script_index = r[l.script];
    a.behaviour = kind == 4 ? r[16] : ACTOR_BEHAVIOUR_DEFAULT;
    fld_set_actor_behaviour_flags(r[l.behaviour]);
    if (l.drawing >= 0) {
        // Bit 7 is the flag and the low four bits the mode: 0x81 gives semi-transparent with mode
        // 1.
        if (r[l.drawing] & 0x80) a.head.flags |= OBJ_SEMI_TRANSPARENT;
        a.head.blend_mode = r[l.drawing] & 15;
    } else {
        a.head.blend_mode = 2;
    }
    a.head.colour_r = a.head.colour_g = a.head.colour_b = 0;
    switch (kind) {
    case 2: a.head.carrier = r[17]; a.head.carrier_offset = static_cast<int8_t>(r[18]); break;
    case 3: a.head.size = r[17]; break;
    case 5: a.head.carrier = r[16]; a.head.carrier_offset = static_cast<int8_t>(r[17]); break;
    case 7: a.spare = r[16]; break;
    default: break;
    }
    if (kind == 8) {
        a.head.variant = (a.head.behaviour_flags & 0x10) ? 1 : 0;
        a.head.animation = 255;
        fld_set_animation(a.head.facing);
        mark_footprint(a.head.x, a.head.z);
    } else if (kind == 9) {
        a.head.layer = 6;
        // From here slot holds the number in g_chest_flags, not the pool index.
        a.head.slot = r[8];
        a.head.carrier = be16(r + 9);
        a.head.parameter = r[12];
        a.head.variant = (a.head.behaviour_flags & 0x10) ? 1 : 0;
        a.head.animation = 255;
        // With the flag set, bit 0 of the parameter decides whether the chest is gone or stays,
        // opened, with animation 1 and its cell blocked.
        if (sys_test_flag(g_chest_flags, r[8])) {
            if (a.head.parameter & 1) {
                a.head.flags = 0;  // taken and gone: the slot stays free
                return;
            }
            fld_block_opened_chest_cell(a.head.x, a.head.z);
            fld_set_animation(1);
        } else {
            fld_set_animation(0);
        }
    } else {
        fld_set_initial_actor_animation(a);
    }
    g_placement_count++;
}

// These ten differ in name alone: the kind, and with it the layout, is read from the record's
// first byte.
void fld_create_sprite_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_actor_no_script(const uint8_t* record) { create_field_actor(record); }
void fld_create_riding_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_sized_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_behaviour_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_riding_actor_b(const uint8_t* record) { create_field_actor(record); }
void fld_create_actor_spare(const uint8_t* record) { create_field_actor(record); }
void fld_create_party_model_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_block_actor(const uint8_t* record) { create_field_actor(record); }
void fld_create_kind9_actor(const uint8_t* record) { create_field_actor(record); }

// Kinds 10 and 11 on an actor made current.
static void make_model_actor(FieldActor& a, const uint8_t* r) {
    a.head.flags = OBJ_ACTIVE;
    a.head.x = position(r[1], r[2]);
    a.head.z = position(r[3], r[4]);
    a.head.height = static_cast<int32_t>(fld_ground_height(a.head.x, a.head.z)) << 16;
    a.home_x = a.home_z = 0;
    a.best_distance = 0;
    a.head.facing = r[0] & 7;
    a.head.kind = ACTOR_KIND_MODEL;
    a.head.mode = r[5];
    a.script.speed_index = r[6];
    a.head.state = r[7];
    a.script.script_index = r[10];
    a.script.talk_id = be16(r + 12);
    a.range_x = a.range_z = 0;
    a.behaviour = ACTOR_BEHAVIOUR_DEFAULT;
    fld_set_actor_behaviour_flags(r[8]);
    // Sets model_id, which the fld_model_entry call below needs for the size.
    fld_init_model_object(r[9]);
    fld_model_turn_state(&a) = ModelTurnState{};
    a.head.carrier = a.head.carrier_offset = a.head.work_word = 0;
    const AreaModelEntry* e = fld_model_entry(a.head);
    a.head.size = e ? static_cast<uint8_t>(e->row_bias) : 0;
    a.head.colour_r = a.head.colour_g = a.head.colour_b = 128;
    a.head.blend_mode = 2;
    if (a.script.speed_index == 0) mark_footprint(a.head.x, a.head.z);
}

void fld_create_model_field_actor(const uint8_t* record) {
    FieldActor* a = take_actor_slot();
    if (!a) return;
    make_model_actor(*a, record);
    g_placement_count++;
}

void fld_create_model_actor(const uint8_t* record) {
    // Two bits address the four extra actors; a later record with the same number replaces the
    // earlier actor, and the placement count is not involved.
    const uint8_t i = record[11] & 3;
    FieldActor& a = g_extra_actors[i];
    make_current(a);
    a.head.slot = i;
    reset_actor(a);
    make_model_actor(a, record);
}

void fld_start_view_script_record(const uint8_t* record) {
    g_view_actor.head.kind = 12;
    fld_start_view_script(record[1]);
}

// The last created actor is the current one; a talk script runs with the talking actor current.
void fld_set_actor_talk_data(const uint8_t* record) {
    FieldActor* a = g_current_field_actor;
    if (!a) return;
    // Type 0 gives a 16-bit talk id from bytes 2 and 3; other values give a handler from byte 3
    // alone.
    if (record[1] == 0) a->script.talk_id = be16(record + 2);
    else a->script.talk_handler = record[3];
}

void fld_create_effect_from_record(const uint8_t* record) {
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) return;
    EffectObject& o = g_effect_objects[n];
    // A placed object starts from a clean slot: the record gives only its kind, point and
    // parameter, and what the slot's last user left (often from the area before) must not
    // reach it. Spawners in code keep the pool's hand-over, as their kinds expect.
    o = EffectObject{};
    o.flags = OBJ_ACTIVE;
    o.slot = record[1];
    o.x = position(record[2], record[3]);
    o.z = position(record[4], record[5]);
    o.height = static_cast<int32_t>(fld_ground_height(o.x, o.z)) << 16;
    o.parameter = record[6];
}

FieldActor* fld_create_actor_in_slot(uint8_t slot, PlacementCreatorFn creator, const uint8_t* record) {
    if (slot >= FIELD_ACTOR_COUNT || !creator) return nullptr;
    const int16_t count = g_placement_count;
    ObjectHead* const current = g_current_object;
    FieldActor* const current_actor = g_current_field_actor;
    // take_actor_slot uses the count as its index, so lowering it aims the creator at this slot;
    // the count and current pointers are put back so that the caller goes on undisturbed.
    g_placement_count = slot;
    creator(record);
    g_placement_count = count;
    g_current_object = current;
    g_current_field_actor = current_actor;
    return &g_field_actors[slot];
}

// Indexed by kind, so the order must match k_placement_record_lengths and k_actor_layouts.
static const PlacementCreatorFn k_placement_creators[PLACEMENT_KIND_COUNT] = {
    fld_create_sprite_actor,        // 0
    fld_create_actor_no_script,     // 1
    fld_create_riding_actor,        // 2
    fld_create_sized_actor,         // 3
    fld_create_behaviour_actor,     // 4
    fld_create_riding_actor_b,      // 5
    fld_create_party_model_actor,   // 6
    fld_create_actor_spare,         // 7
    fld_create_block_actor,         // 8
    fld_create_kind9_actor,         // 9 chest
    fld_create_model_field_actor,   // 10
    fld_create_model_actor,         // 11
    fld_start_view_script_record,   // 12
    fld_set_actor_talk_data,        // 13
    fld_create_effect_from_record,  // 14
};

// Reads the record without a length check, so the caller makes sure it is complete; kind 15
// creates nothing and steps one byte.
const uint8_t* fld_create_object_from_record(const uint8_t* record) {
    const uint8_t kind = record[0] >> 4;
    if (kind >= PLACEMENT_KIND_COUNT) return record + 1;
    k_placement_creators[kind](record);
    return record + k_placement_record_lengths[kind];
}
