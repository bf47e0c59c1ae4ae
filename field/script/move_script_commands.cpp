// The action commands of move scripts from 0x60 on, the sound commands, and the moves they start:
// rides, jumps, slides, carrier and model points, effect objects.
#include <cstdlib>

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "core/data/area_state.h"
#include "field/map/area_tables.h"
#include "field/map/cell_objects.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/script/move_script.h"
#include "field/script/move_script_internal.h"
#include "field/party/movement.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "platform/geometry.h"

// Carries out the action commands of a move script on the object a ScriptCall describes.
// fld_run_script_action picks a handler by the command's high digit; the handler reads its
// operands through c.op, changes the object head and the script state, and returns the facing to
// go on with. Two flags in the call answer the interpreter: c.hold keeps the program counter on
// the command, and c.moved_pc says the command set it. A command that lasts several frames is run
// again from the start each time, so its progress lives in the object, the state or globals.
// Sounds enter separately through fld_run_script_sound.
constexpr uint16_t SOUND_CELL_SWITCH = 259;

// Operands are stored high byte first and read as signed: FF 00 gives -256. Callers that want 0 to
// 65535 cast the result back to uint16_t.
static int16_t word(const uint8_t* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }
// Heights carry 16 fraction bits. This drops them and rounds down, so 0x18000 reads as 1 and a raw
// -1 reads as -1.
static int32_t units(int32_t height) { return height >> 16; }
// The shift is done unsigned so that a negative height keeps its bit pattern: -2 becomes
// 0xFFFE0000.
static int32_t height_word(int32_t units) { return static_cast<int32_t>(static_cast<uint32_t>(units) << 16); }

// Gives the byte where the owner keeps its palette effect number. An owner that is neither party
// nor actor gets a shared spare byte, set back to 255 on every call, so a number stored there is
// not seen by the next call.
static uint8_t* palette_slot(ScriptCall& c) {
    static uint8_t none;
    if (c.party) return &c.party->palette_slot;
    if (c.actor) return &c.actor->palette_slot;
    none = 255;
    return &none;
}

// The animation that follows a turn: party actors by facing number, others by kind.
static void follow_facing(ScriptCall& c, uint8_t facing) {
    if (c.party) fld_set_animation(facing);
    else fld_choose_actor_animation(facing);
}

// Map positions have 16 fraction bits, so x 0x28000 lies in cell 2. The sound depends on the state
// call reporting a change, so switching a cell that reports none stays silent.
static void cell_switch(ScriptCall& c, bool on, bool with_sound) {
    const int32_t cx = c.o->x >> 16, cz = c.o->z >> 16;
    const bool changed = on ? fld_cell_state_on(cx, cz) : fld_cell_state_off(cx, cz);
    if (changed && with_sound) sys_play_sound_effect(SOUND_CELL_SWITCH);
}

static bool battle_requested() { return g_mode_request == REQUEST_BATTLE; }

// 0xD1 and 0xFE: a sound on the frame the animation reaches position p.
static void sound_at_position(ScriptCall& c, uint8_t p, uint16_t id) {
    if (battle_requested()) return;
    // Comparing with the current position keeps a sequence that stays on p from sounding again. No
    // hold is set, so the test is made once per run of the command.
    const uint16_t next = fld_next_sequence_position();
    if (next != c.o->sequence_position && next == p) sys_play_sound_effect(id);
}

// 0x87 and 0x88: the first call starts the fade (blend mode 1), later calls step the colour by 4.
static void fade(ScriptCall& c, bool in) {
    ObjectHead& o = *c.o;
    // The two ends are 64 apart, so after the starting call it takes 16 steps of 4. The sixteenth
    // lands on the target and lets the script go on.
    const uint8_t from = in ? 128 : 192, to = in ? 192 : 128;
    if (o.blend_mode != 1) {
        *palette_slot(c) = sys_start_palette_effect(&o, 0, 0, 0, 1);
        if (in) o.flags = static_cast<uint8_t>((o.flags & ~OBJ_HIDDEN) | OBJ_SEMI_TRANSPARENT);
        o.blend_mode = 1;
        o.colour_r = o.colour_g = o.colour_b = from;
        c.hold = true;
        return;
    }
    const int step = in ? 4 : -4;
    o.colour_r = static_cast<uint8_t>(o.colour_r + step);
    o.colour_g = static_cast<uint8_t>(o.colour_g + step);
    o.colour_b = static_cast<uint8_t>(o.colour_b + step);
    // The end is found by equality, so start and target must differ by a multiple of the step;
    // otherwise the colour would pass the target and wrap.
    if (o.colour_r != to || o.colour_g != to || o.colour_b != to) {
        c.hold = true;
        return;
    }
    sys_stop_palette_effect(*palette_slot(c));
    if (in) {
        o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.blend_mode = 0;
        o.colour_r = o.colour_g = o.colour_b = 0;
    } else {
        o.flags |= OBJ_HIDDEN;
    }
}

// 0x85: the view glides back over party slot 0.
static void view_to_leader(ScriptCall& c) {
    const ObjectHead& leader = g_party_actors[0].head;
    const int32_t ground = fld_ground_height(leader.x, leader.z);
    c.hold = true;
    if (g_view_target_x == leader.x && g_view_target_z == leader.z) {
        if (g_view_scrolling) return;
        fld_set_view_height(ground);
        c.hold = false;
        return;
    }
    // The differences are taken in 64 bits so that far-apart positions can't overflow, then
    // shifted by 15 to count half cells.
    const int64_t dx = std::abs((static_cast<int64_t>(leader.x) - g_view_target_x) >> 15);
    const int64_t dz = std::abs((static_cast<int64_t>(leader.z) - g_view_target_z) >> 15);
    const int64_t far = dx > dz ? dx : dz;
    g_view_target_x = leader.x;
    g_view_target_z = leader.z;
    g_view_scroll_speed = 32;
    // Spreads the height change over the scroll, at four frames per half cell for speed 32. With
    // the leader 3 half cells away and the ground 48 higher, the step is 48 / 12 = 4. The division
    // drops a remainder, and a far of 0 gives no step; the final fld_set_view_height makes up the
    // difference.
    g_view_height_step = static_cast<int16_t>(far ? (static_cast<int64_t>(ground) - g_view_height) / (4 * far) : 0);
}

// 0x86: another script of the owner's list, from its start.
static void switch_script(ScriptCall& c, uint8_t n) {
    if (c.party) {
        const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
        const AreaScript s = r ? fld_area_script(r->party_move_scripts, r->party_move_script_count, n)
                               : AreaScript{nullptr, 0};
        c.party->move_script = s.bytes && g_area_data ? static_cast<uint32_t>(s.bytes - g_area_data) : 0;
    }
    c.state->script_index = n;
    c.state->program_counter = 0;
    c.moved_pc = true;
}

// The talk commands 0xE0, 0xE1 and 0xE3.
static void start_talk(ScriptCall& c, uint8_t m, bool talked_to) {
    c.state->talk_id = m;
    fld_start_actor_message(c.state);
    c.state->flags &= static_cast<uint8_t>(~SCRIPT_READY_TO_TALK);
    if (talked_to) c.state->flags |= SCRIPT_TALKED_TO;
    else c.state->flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
}

static bool talk_ends_at_once(const ScriptCall& c) {
    return c.o->behaviour_flags & ACTOR_TALK_ENDS_AT_ONCE;
}

// 0xF2, 0xF3, 0xFA: n half-cell steps in facing f.
static bool script_step(ScriptCall& c, uint8_t f, uint8_t n) {
    c.state->steps_left = n;
    if (n == 0) return false;
    if (c.view) fld_view_step(f);
    else fld_begin_script_step(c.state, f);
    return true;
}

// Commands 0x60 to 0x64 have one animation per facing: 0x62 at facing 3 gives 28 + 3 = 31. 0x65
// and 0x66 have four, one for each pair of facings, and turn the object to the odd facing of the
// pair: 0x65 at facing 4 gives 2 + 52 = 54 and facing 5.
static uint8_t animation_by_facing(ScriptCall& c, uint8_t facing) {
    static const uint8_t bases[] = {0, 20, 28, 36, 44, 52, 16};  // 0x60-0x66
    const uint8_t k = c.command & 0x0F;
    uint8_t anim;
    if (k == 0) anim = facing & 7;
    else if (k <= 4) anim = static_cast<uint8_t>(facing + bases[k]);
    else {
        anim = static_cast<uint8_t>(((facing >> 1) & 3) + bases[k]);
        facing = static_cast<uint8_t>((facing & 6) + 1);
    }
    // Both marks outlive the command. 0xE4 clears them and asks for the facing animation again.
    c.state->flags |= SCRIPT_ANIM_BY_SCRIPT;
    c.o->behaviour_flags |= ACTOR_FACING_FIXED;
    fld_set_animation(anim);
    return facing;
}

void fld_run_script_sound(ScriptCall& c) {
    const uint8_t* op = c.op;
    switch (c.command) {
    // The low two bits of the command are the high part of the sound number, so 0xB2 with operand
    // 0x10 plays 0x210 = 528. The four commands together reach 0 to 1023; 0xBC and 0xBD take a
    // full word instead.
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3: sys_play_sound_effect(static_cast<uint16_t>((c.command & 3) << 8 | op[0])); break;
    case 0xB4:
    case 0xBE: sys_play_music(op[0], 8); break;
    case 0xB5: sys_fade_out_music(8); break;
    case 0xB9: sys_fade_out_music(10); break;
    case 0xBA: sys_fade_in_music(op[3]); break;
    case 0xBB: sys_fade_music_volume_out(op[3]); break;
    case 0xBC:
    case 0xBD: sys_play_sound_effect(static_cast<uint16_t>(word(op))); break;
    default: break;
    }
}

static uint8_t effects_and_story(ScriptCall& c, uint8_t facing) {
    ObjectHead& o = *c.o;
    MoveScriptState& s = *c.state;
    const uint8_t* op = c.op;
    const uint8_t cmd = c.command;
    // The effect's slot number is kept in the object's parameter, where 0x9F looks for it. A
    // second spawn overwrites it, so the wait is then for the later effect.
    if (cmd >= 0x90 && cmd <= 0x95) {
        o.parameter = fld_spawn_effect(cmd - 0x90, static_cast<int8_t>(op[0]), static_cast<int8_t>(op[1]),
                                       static_cast<uint16_t>(o.screen_x), static_cast<uint16_t>(o.screen_y));
        return facing;
    }
    if (cmd >= 0x98 && cmd <= 0x9D) {
        o.parameter = fld_spawn_effect_kind25(cmd - 0x98, static_cast<int8_t>(op[0]), static_cast<int8_t>(op[1]),
                                              o.x, o.z, o.height);
        return facing;
    }
    switch (cmd) {
    case 0x80: g_player_flags |= PLAYER_LOCKED; break;
    case 0x81: g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED); break;
    case 0x82: s.flags |= SCRIPT_FADE_IN; break;
    case 0x83: s.flags |= SCRIPT_FADE_OUT; break;
    // Puts the object on a model point of a carrier. When the carrier or the point doesn't exist
    // the object stays where it is. The height comes back in whole units, unlike x and z, and so
    // needs converting.
    case 0x84: {
        int32_t x, z, h;
        if (fld_carrier_point_world(op[0], op[1], &x, &z, &h)) {
            o.x = x;
            o.z = z;
            o.height = height_word(h);
        }
        break;
    }
    case 0x85: view_to_leader(c); break;
    case 0x86: switch_script(c, op[0]); break;
    case 0x87: fade(c, true); break;
    case 0x88: fade(c, false); break;
    case 0x89: sys_play_sound_stream(static_cast<uint16_t>(word(op))); break;
    case 0x8B: c.hold = !sys_sound_stream_done(); break;
    // The rise over the object depends on which character the member is; with no member, id 0 is
    // used. Masking the id with the count less one keeps it in range provided the count is a power
    // of two.
    case 0x8C: {
        const PartyActor* p = fld_script_member(c.state);
        const uint8_t id = p ? p->character.character_id : 0;
        const int8_t rise = g_member_bubble_heights[g_character_slot_of_id[id & (CHARACTER_ID_COUNT - 1)]];
        // The sum wraps in eight bits: operand 0x94 gives kind 0x04.
        o.parameter = fld_spawn_effect_kind25(static_cast<uint8_t>(op[0] + 0x70), op[0] == 0x94 ? 10 : 0, rise,
                                              o.x, o.z, o.height);
        break;
    }
    // A failed spawn leaves 255 in parameter. The range test keeps a number past the slots from
    // being used as an index, and the script then goes on without waiting.
    case 0x9F: c.hold = o.parameter < EFFECT_OBJECT_COUNT && g_effect_objects[o.parameter].flags != 0; break;
    default: break;
    }
    return facing;
}

static uint8_t look(ScriptCall& c, uint8_t facing) {
    ObjectHead& o = *c.o;
    MoveScriptState& s = *c.state;
    const uint8_t* op = c.op;
    switch (c.command) {
    case 0xC0:
        *palette_slot(c) = sys_start_palette_effect(&o, static_cast<int8_t>(op[0]), static_cast<int8_t>(op[1]),
                                                    static_cast<int8_t>(op[2]), op[3]);
        break;
    // 0xC2 undoes 0xC1 when given the same operands, because the sums wrap in eight bits both
    // ways.
    case 0xC1:
    case 0xC2: {
        const uint8_t slot = *palette_slot(c);
        if (slot >= PALETTE_EFFECT_COUNT) break;
        PaletteEffectSlot& e = g_palette_effects[slot];
        const int sign = c.command == 0xC1 ? 1 : -1;
        e.red = static_cast<int8_t>(e.red + sign * static_cast<int8_t>(op[0]));
        e.green = static_cast<int8_t>(e.green + sign * static_cast<int8_t>(op[1]));
        e.blue = static_cast<int8_t>(e.blue + sign * static_cast<int8_t>(op[2]));
        break;
    }
    // 0xC3 adds to the scales and 0xC4 subtracts the same amounts, but both store op[0] in
    // model_flag. Scale operands carry 8 fraction bits, hence the factor 256.
    case 0xC3:
    case 0xC4: {
        const int32_t sign = c.command == 0xC3 ? 1 : -1;
        o.model_flag = op[0];
        fld_wrap_add_to(o.scale_x, sign * (word(op + 1) * 256));
        fld_wrap_add_to(o.scale_y, sign * (word(op + 3) * 256));
        break;
    }
    // One operand packs two settings: the top bit is semi-transparency and the low two bits the
    // blend mode, so 0x81 means semi-transparent with mode 1.
    case 0xC5:
        if (op[0] >= 128) o.flags |= OBJ_SEMI_TRANSPARENT;
        else o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.blend_mode = op[0] & 3;
        break;
    case 0xC6:
        o.colour_r = static_cast<uint8_t>(o.colour_r + op[0]);
        o.colour_g = static_cast<uint8_t>(o.colour_g + op[1]);
        o.colour_b = static_cast<uint8_t>(o.colour_b + op[2]);
        break;
    // Five words change size and position together. For x and z an operand of 0x0080 moves the
    // object 0x8000, half a cell.
    case 0xC7:
        o.model_flag = 2;
        fld_wrap_add_to(o.scale_x, word(op) * 256);
        fld_wrap_add_to(o.scale_y, word(op + 2) * 256);
        fld_wrap_add_to(o.x, word(op + 4) * 256);
        fld_wrap_add_to(o.z, word(op + 6) * 256);
        fld_wrap_add_to(o.height, word(op + 8) * 256);
        break;
    // Turns one facing per run until op[0] is reached. The top bit of op[1] picks the direction
    // and its low four bits the pause between turns. From facing 6 to 1 with 0x82 it passes 7, 0
    // and 1 with a pause of 2 after each; the next run finds the facings equal and lets go.
    case 0xC8:
        if (facing == (op[0] & 7)) break;
        facing = static_cast<uint8_t>((facing + (op[1] >= 128 ? 1 : -1)) & 7);
        follow_facing(c, facing);
        s.pause = op[1] & 15;
        c.hold = true;
        break;
    case 0xC9: o.depth_bias = op[0]; break;
    case 0xCA:
        if (c.actor) c.actor->behaviour = op[0];
        break;
    case 0xCB:
        fld_set_sprite_sheet(static_cast<uint16_t>(word(op)));
        fld_set_animation(op[2]);
        o.variant = op[3] & 1;
        break;
    case 0xCC: c.hold = (s.flags & SCRIPT_READY_TO_TALK) && !(s.flags & SCRIPT_TALKED_TO); break;
    case 0xCD: sys_stop_object_palette_effects(&o); break;
    // Turns the object opposite to the way the leader faces, wherever the leader stands. The
    // shorter way round is taken: from 1 to target 6, ahead is 5, so it goes down through 0 and 7.
    // The target is read anew on each run, so it follows a leader that turns.
    case 0xCE: {
        const uint8_t target = (g_party_actors[0].head.facing & 7) ^ 4;
        if (facing == target) break;
        const uint8_t ahead = (target - facing) & 7;
        facing = static_cast<uint8_t>((facing + (ahead <= 4 ? 1 : -1)) & 7);
        follow_facing(c, facing);
        s.pause = 2;
        c.hold = true;
        break;
    }
    default: break;
    }
    return facing;
}

static uint8_t misc(ScriptCall& c, uint8_t facing) {
    ObjectHead& o = *c.o;
    MoveScriptState& s = *c.state;
    const uint8_t* op = c.op;
    switch (c.command) {
    case 0xD0:
        g_view_actor.head.x = g_view_target_x;
        g_view_actor.head.z = g_view_target_z;
        g_view_actor.head.height = height_word(fld_ground_height(g_view_target_x, g_view_target_z));
        break;
    case 0xD1: sound_at_position(c, op[2], static_cast<uint16_t>(word(op))); break;
    case 0xD2:
        o.behaviour_flags ^= 0x40;
        o.model_flag = (o.behaviour_flags & 0x40) ? 0 : 1;
        break;
    case 0xD3: o.behaviour_flags ^= ACTOR_NOT_COLLIDABLE; break;
    // With a frame count of 0 the three words are angles to take at once. Otherwise they are
    // amounts to turn by, divided into equal steps with the remainder dropped: 100 over 8 frames
    // gives a step of 12.
    case 0xD4:
        if (op[6] == 0) {
            o.angle_x = word(op);
            o.angle_z = word(op + 2);
            o.yaw = word(op + 4);
        } else {
            ModelTurnState& t = fld_model_turn_state(c.actor);
            t.tilt_frames = t.yaw_frames = op[6];
            t.x_tilt_step = word(op) / op[6];
            t.z_tilt_step = word(op + 2) / op[6];
            t.yaw_step = word(op + 4) / op[6];
        }
        s.flags |= SCRIPT_RECHOOSE_ANIM;
        break;
    // Waits for a turn started by 0xD4. The range test limits the wait to extra actors; for other
    // owners the script passes straight on.
    case 0xD5:
        if (c.actor >= g_extra_actors && c.actor < g_extra_actors + EXTRA_ACTOR_COUNT) {
            const ModelTurnState& t = fld_model_turn_state(c.actor);
            c.hold = t.tilt_frames != 0 || t.yaw_frames != 0;
        }
        break;
    case 0xD6: fld_model_turn_state(c.actor).busy ^= 1; break;
    case 0xD7: s.talk_handler = op[0]; break;
    case 0xD8:
        g_player_flags &= static_cast<uint16_t>(~0x8);
        s.flags |= SCRIPT_RECHOOSE_ANIM;
        break;
    case 0xD9: c.hold = g_mode_request == REQUEST_MESSAGE; break;
    case 0xDA: c.hold = g_fade_busy != 0; break;
    // The order counts: the ground height and the cell to switch are both taken at the position
    // after snapping.
    case 0xDB:
        fld_snap_to_half_cell();
        o.height = height_word(fld_ground_height(o.x, o.z));
        cell_switch(c, true, false);
        break;
    case 0xDC: cell_switch(c, true, false); break;
    case 0xDD: cell_switch(c, false, false); break;
    case 0xDE:
        // The callout sees the program counter on its command and may move it: a wait moves
        // it back 2 to run again next frame, a skip moves it on. The 2 is added to what it left.
        fld_call_area_routine(op[0]);
        // The routine may have turned the current object or changed which one it is, so the facing
        // is read again.
        if (g_current_object) facing = g_current_object->facing & 7;
        // A halted script must keep its marker: 0xFFFF + 2 would wrap to 1 and start it running
        // again.
        if (s.program_counter != MOVE_SCRIPT_HALTED) s.program_counter = static_cast<uint16_t>(s.program_counter + 2);
        c.moved_pc = true;
        break;
    case 0xDF: c.hold = battle_requested(); break;
    default: break;
    }
    return facing;
}

static uint8_t talk_and_flags(ScriptCall& c, uint8_t facing) {
    ObjectHead& o = *c.o;
    MoveScriptState& s = *c.state;
    const uint8_t* op = c.op;
    switch (c.command) {
    // The old facing is saved before the actor turns opposite to the leader. 0xE3 does the same
    // without turning, and 0xE1 turns to a given facing and sets the talked-to mark whatever the
    // ends-at-once bit says.
    case 0xE0:
        s.flags |= SCRIPT_RECHOOSE_ANIM;
        s.saved_facing = facing;
        facing = (g_party_actors[0].head.facing ^ 4) & 7;
        fld_choose_actor_animation(facing);
        start_talk(c, op[0], !talk_ends_at_once(c));
        break;
    case 0xE1:
        s.saved_facing = facing;
        follow_facing(c, op[0] & 7);
        start_talk(c, op[1], true);
        facing = 255;
        break;
    case 0xE2: s.talk_id = static_cast<uint16_t>(word(op)); break;
    case 0xE3:
        s.saved_facing = facing & 7;
        start_talk(c, op[0], !talk_ends_at_once(c));
        break;
    case 0xE4:
        // The actor pass re-chooses the facing animation when it sees the request.
        g_anim_refresh_request = 255;
        // This lifts the fixed facing set by 0x60 to 0x66 and the animation stop set by 0xFD.
        o.behaviour_flags &= static_cast<uint8_t>(~(ACTOR_FACING_FIXED | ACTOR_NO_ANIM_STEP));
        s.flags &= static_cast<uint8_t>(~SCRIPT_ANIM_BY_SCRIPT);
        break;
    case 0xE5:
        g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED);
        o.mode = o.sub_state;
        break;
    case 0xE6: o.flags = 0; break;
    case 0xE7: {
        // Mode 4 runs this script again: a script that reaches 0xE7 from inside its own mode
        // call would recurse without end, so the inner call halts it.
        static bool in_mode_call = false;
        if (in_mode_call) {
            fld_halt_move_script(&s, "movement mode run from inside a movement mode run");
            facing = 255;
            break;
        }
        // The guard is one static shared by all scripts. It has to be cleared after the call, or
        // the next script to reach 0xE7 would be halted.
        in_mode_call = true;
        fld_run_actor_mode(op[0]);
        in_mode_call = false;
        s.steps_left = 0;
        facing = 255;
        break;
    }
    case 0xE8:
        s.speed_index = op[0];
        if (c.view) facing = 0;
        break;
    // The jump advances by one call per run and holds the script until it answers false. The same
    // operands are therefore passed on every frame of the jump.
    case 0xE9:
        if (fld_run_jump_routine(c.state, static_cast<int8_t>(op[0]), static_cast<int8_t>(op[1]), word(op + 2),
                                 word(op + 4), op[6], op[7])) {
            c.hold = true;
            facing = c.view ? facing : 255;
        }
        break;
    case 0xEA:
        if (o.kind == ACTOR_KIND_MODEL) {
            o.colour_r = op[0];
            o.colour_g = op[1];
            o.colour_b = op[2];
        } else {
            *palette_slot(c) = sys_start_palette_effect(&o, static_cast<int8_t>(op[0]), static_cast<int8_t>(op[1]),
                                                        static_cast<int8_t>(op[2]), op[3]);
        }
        break;
    // 0xEB to 0xEE flip their bit, so running the same command twice restores it; the outcome
    // depends on the state before.
    case 0xEB: o.flags ^= OBJ_HIDDEN; break;
    case 0xEC: o.behaviour_flags ^= ACTOR_TALK_ENDS_AT_ONCE; break;
    case 0xED: o.behaviour_flags ^= ACTOR_FACING_FIXED; break;
    case 0xEE: o.behaviour_flags ^= ACTOR_NO_ANIM_STEP; break;
    case 0xEF: s.flags |= SCRIPT_RECHOOSE_ANIM; break;
    default: break;
    }
    return facing;
}

static uint8_t moves_and_cells(ScriptCall& c, uint8_t facing) {
    ObjectHead& o = *c.o;
    MoveScriptState& s = *c.state;
    const uint8_t* op = c.op;
    switch (c.command) {
    case 0xF0: fld_unlock_player(); break;
    case 0xF1: fld_lock_player(); break;
    case 0xF2:
        script_step(c, op[0] & 7, op[1]);
        facing = op[0];
        break;
    case 0xF3: {
        const int32_t before = units(o.height);
        const int32_t h = word(op + 2);
        // With no steps nothing is started, the height is left alone and the divisions by op[1]
        // are not reached.
        if (script_step(c, op[0] & 7, op[1])) {
            if (c.view) {
                // Frames per half cell at the current scroll speed, at least 1. At speed 32 it is
                // 4, so two steps take 8 frames, and a climb of 16 units gives 0x20000, or 2 units
                // a frame.
                int per_half = g_view_scroll_speed > 0 ? 128 / g_view_scroll_speed : 1;
                if (per_half < 1) per_half = 1;
                o.vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(h - before) << 16) / (per_half * op[1]));
                s.flags |= VIEW_HEIGHT_BY_SCRIPT;
            } else {
                const int frames = o.step_frames ? o.step_frames : 1;
                o.vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(h) * 65536 - o.height) / (frames * op[1]));
                s.flags |= SCRIPT_KEEP_HEIGHT;
            }
        }
        facing = op[0];
        break;
    }
    case 0xF4: {
        // Moves to an absolute height on the spot in t frames, with 0 taken as 1 to avoid dividing
        // by zero. From 0 to 32 in 16 frames is 2 units a frame. The keep-height flag stays set
        // until 0xF5.
        const int t = op[2] ? op[2] : 1;
        s.flags |= SCRIPT_KEEP_HEIGHT;
        o.step_frames = static_cast<uint8_t>(t);
        o.vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(word(op)) * 65536 - o.height) / t);
        o.velocity_x = o.velocity_z = 0;
        break;
    }
    case 0xF5: s.flags &= static_cast<uint8_t>(~SCRIPT_KEEP_HEIGHT); break;
    case 0xF6: g_scene_step = static_cast<int8_t>(op[0]); break;
    case 0xF7:
        // Coordinates carry 8 fraction bits and are unsigned: 0x0180 becomes 0x18000, one and a
        // half cells.
        fld_begin_move_to_point(static_cast<uint16_t>(word(op)) << 8, static_cast<uint16_t>(word(op + 2)) << 8, op[4], c.state);
        if (c.party) s.steps_left = 1;
        facing = op[5];
        break;
    // Just mode 7 has three more operands; fld_set_actor_move_mode itself moves the program
    // counter past them.
    case 0xF8:
        fld_set_actor_move_mode(c.state, static_cast<int8_t>(op[0]), op[0] == 7 ? op[1] : 0, op[0] == 7 ? op[2] : 0,
                                op[0] == 7 ? static_cast<int8_t>(op[3]) : 0);
        break;
    case 0xF9:
        if (fld_slide_step(c.state, op[0], op[1])) c.hold = true;
        else facing = o.facing & 7;
        break;
    // Unlike 0xF3, the height is taken at once. It is set after the step has started, with the
    // vertical velocity cleared so that it doesn't drift during the steps.
    case 0xFA:
        script_step(c, op[0] & 7, op[1]);
        o.vertical_velocity = 0;
        o.height = height_word(word(op + 2));
        s.flags |= c.view ? uint8_t{VIEW_HEIGHT_BY_SCRIPT} : uint8_t{SCRIPT_KEEP_HEIGHT};
        if (c.view) g_view_height_step = 0;
        facing = op[0];
        break;
    case 0xFB: cell_switch(c, true, true); break;
    case 0xFC: cell_switch(c, false, true); break;
    case 0xFD:
        o.behaviour_flags |= ACTOR_NO_ANIM_STEP;
        c.hold = !fld_advance_animation_once();
        break;
    case 0xFE: sound_at_position(c, op[1], static_cast<uint16_t>(0x200 + op[0])); break;
    // Holds on every run, so the script stands here until something else changes its program
    // counter.
    case 0xFF: c.hold = true; break;
    default: break;
    }
    return facing;
}

uint8_t fld_run_script_action(ScriptCall& c, uint8_t facing) {
    const uint8_t cmd = c.command;
    if (!c.o) return facing;
    // The step commands pack facing and count in one byte: 0x2B is facing 3 with 3 steps. A count
    // of 0, as in 0x28, is a plain turn and leaves steps_left untouched.
    if (cmd >= 0x10 && cmd < 0x50) {
        const uint8_t f = static_cast<uint8_t>((cmd - 0x10) >> 3);
        const uint8_t n = cmd & 7;
        if (n == 0) return f;
        c.state->steps_left = n;
        if (c.view) fld_view_step(f);
        else fld_begin_script_step(c.state, f);
        return f;
    }
    switch (cmd >> 4) {
    case 0x5: c.state->pause = cmd & 15; return facing;
    case 0x6: return animation_by_facing(c, facing);
    case 0x8:
    case 0x9: return effects_and_story(c, facing);
    case 0xA: c.hold = true; return facing;
    case 0xC: return look(c, facing);
    case 0xD: return misc(c, facing);
    case 0xE: return talk_and_flags(c, facing);
    case 0xF: return moves_and_cells(c, facing);
    default: return facing;
    }
}
