// The move-script interpreter: the control layer, the step, pause and hold commands and the step
// helpers every scripted move begins with.
#include "field/script/move_script.h"

#include <cstdio>
#include <cstdlib>

#include "core/data/area_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/map/map.h"
#include "field/script/move_script_internal.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view_actor.h"

// By first byte; 0 marks bytes that are no command. 0x0E, 0x0F and 0xF8 vary (see below).
const uint8_t g_move_script_lengths[256] = {
    0, 3, 3, 2, 7, 7, 7, 7, 7, 7, 2, 1, 2, 5, 4, 4,  // 0x00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x10
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x30
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x50
    1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x70
    1, 1, 1, 1, 3, 1, 2, 1, 1, 3, 3, 1, 2, 0, 0, 0,  // 0x80
    3, 3, 3, 3, 3, 3, 0, 0, 3, 3, 3, 3, 3, 3, 0, 1,  // 0x90
    2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1,  // 0xA0
    2, 2, 2, 2, 2, 2, 0, 0, 4, 3, 5, 5, 5, 4, 2, 0,  // 0xB0
    5, 5, 4, 6, 6, 2, 4, 11, 3, 2, 2, 5, 1, 1, 1, 0, // 0xC0
    1, 5, 1, 1, 8, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1,  // 0xD0
    2, 3, 3, 2, 1, 1, 1, 2, 2, 9, 5, 1, 1, 1, 1, 1,  // 0xE0
    1, 1, 3, 5, 4, 1, 2, 7, 2, 3, 5, 1, 1, 1, 3, 1,  // 0xF0
};



// The table gives the base length, and 0x0E, 0x0F and 0xF8 then look at an operand. A nonzero
// answer means that the whole command lies inside the script, so callers may read its operands
// unchecked.
uint32_t fld_move_script_command_length(const AreaScript& script, uint32_t pc) {
    if (!script.bytes || pc >= script.length) return 0;
    const uint8_t* b = script.bytes;
    const uint8_t command = b[pc];
    uint32_t n = g_move_script_lengths[command];
    if (n == 0) return 0;
    if (command == 0x0E || command == 0x0F) {
        if (pc + 3 >= script.length) return 0;
        // Bit 1 of the flags byte adds a fifth byte, the start position: `0E 07 00 02 04` is 5
        // bytes long, `0E 07 00 00` is 4.
        n = (b[pc + 3] & 2) ? 5 : 4;
    } else if (command == 0xF8) {
        if (pc + 1 >= script.length) return 0;
        n = b[pc + 1] == 7 ? 5 : 2;
    }
    // A command cut off by the end counts as undecodable: 3 bytes at pc 8 of a 10-byte script end
    // at 11, so the answer is 0.
    return pc + n <= script.length ? n : 0;
}

// An index past the table gives length 0, which fld_begin_script_step takes as no step at all.
int fld_step_length(uint8_t speed_index) {
    return speed_index < SPEED_INDEX_COUNT ? g_speed_steps[speed_index] : 0;
}

// Facings 2 and 6 divide 32 by the step length, the others 16, rounding down: d = 5 gives 6 or 3
// frames. A positive d gives at least 1 frame; 0 or less gives 0 and keeps the division from
// running.
int fld_step_frames(uint8_t facing, int d) {
    if (d <= 0) return 0;
    const int half = ((facing & 7) == 2 || (facing & 7) == 6) ? 32 : 16;
    return half / d > 0 ? half / d : 1;
}

// The owner is found by address: `state` must be the very script state inside the actor, not a
// copy. A party member sets `party` and leaves `actor` null; a state found nowhere leaves both
// null. The caller fills in script, operands and command.
void fld_script_owner(ScriptCall& c, MoveScriptState* state) {
    c.state = state;
    c.o = g_current_object;
    c.actor = nullptr;
    c.party = nullptr;
    c.view = state == &g_view_actor.script;
    for (PartyActor& p : g_party_actors) {
        if (state == &p.state.script) c.party = &p;
    }
    if (c.view) c.actor = &g_view_actor;
    for (FieldActor& a : g_field_actors) {
        if (state == &a.script) c.actor = &a;
    }
    for (FieldActor& a : g_extra_actors) {
        if (state == &a.script) c.actor = &a;
    }
}

// A state that belongs to no party actor falls back to the member being run, which may be null;
// member_animation tests for that.
const PartyActor* fld_script_member(MoveScriptState* state) {
    for (const PartyActor& p : g_party_actors) {
        if (state == &p.state.script) return &p;
    }
    return g_party_member_current;
}

// Command 0x0F's animation: row k of the member table, by the character id of the member being
// run; 255 when the table has no such entry.
static uint8_t member_animation(MoveScriptState* s, uint8_t k) {
    const PartyActor* p = fld_script_member(s);
    // Row 2 and character id 3 give entry 2 x 11 + 3 = 25. Without a member, the column of id 0 is
    // used.
    const uint32_t i = k * MEMBER_ANIMATION_ROW + (p ? p->character.character_id : 0);
    return i < g_member_script_animation_count ? g_member_script_animations[i] : 255;
}

// Reasons are told apart by pointer and kept for the whole run, so pass string literals. Each is
// logged once and at most four are kept; later ones halt the script silently. The log line has to
// come before the program counter is overwritten, since it prints the old position.
void fld_halt_move_script(MoveScriptState* state, const char* why) {
    static const char* said[4];
    bool seen = false;
    for (const char*& s : said) {
        if (s == why) seen = true;
        if (!seen && !s) {
            s = why;
            std::fprintf(stderr, "tarn: move script halted: %s (at %u)\n", why, state->program_counter);
            seen = true;
        }
    }
    state->program_counter = MOVE_SCRIPT_HALTED;
}

// An area number out of range, a missing record or an empty entry makes this a no-op. The routine
// runs at once, inside the command that called it.
void fld_call_area_routine(uint8_t n) {
    const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (!r || !r->area_routines || n >= r->area_routine_count || !r->area_routines[n]) return;
    r->area_routines[n]();
}

// The lowest byte comes first, unlike the script's own words. With bit 31 set the result is
// negative, which matters to the less-than commands.
static int32_t flag_word(const uint8_t* flags) {
    if (!flags) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(flags[0]) | static_cast<uint32_t>(flags[1]) << 8 |
                                static_cast<uint32_t>(flags[2]) << 16 | static_cast<uint32_t>(flags[3]) << 24);
}

// Variables 3 to 6 are the scratch bytes that commands 0xA0 to 0xAF write. The flag words use all
// 32 bits, so a comparison with a literal by command 0x04 sees just their low byte.
int32_t fld_script_variable(uint8_t n) {
    switch (n) {
    case 0:
    case 14: return g_event_module;
    case 1: return g_area_number;
    case 2: return flag_word(g_module_flags);
    case 3:
    case 4:
    case 5:
    case 6: return g_script_scratch[n - 3];
    case 7: return g_scene_step;
    case 8: return g_area_entry_zone;
    case 9: return g_event_scene_flags & SCENE_FLAG_ALT_MAP;
    case 10: return g_current_object ? g_current_object->sequence_position : 0;
    case 11: return g_party_members[0];
    case 12: return flag_word(g_global_flags);
    case 13: return 1;
    default: return 255;
    }
}

uint32_t fld_resolve_script_target(MoveScriptState*, uint8_t low, const AreaScript& script) {
    // Walk command by command from the start: a byte that is no command, or the end, means the
    // label is not there.
    for (uint32_t pc = 0;;) {
        const uint32_t n = fld_move_script_command_length(script, pc);
        if (n == 0) return MOVE_SCRIPT_NO_LABEL;
        // The label command is 2 bytes long and has been checked to fit, so pc + 1 is readable.
        // The first of several equal labels wins, and the answer is the position of the label
        // command itself, which then runs as a no-op.
        if (script.bytes[pc] == 0x0A && script.bytes[pc + 1] == low) return pc;
        pc += n;
    }
}

// Script words have the high byte first: `12 34` reads as 0x1234.
static uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A 16-bit target: bit 14 names a label, anything else is a position. False: no such label.
static bool jump_to(MoveScriptState* s, const AreaScript& script, uint16_t target) {
    // 0x4005 means label 5, and bits 8 to 13 are ignored; 0x0120 means byte 0x120. A position is
    // not checked here: run_control tests it against the length before reading there.
    if (target & 0x4000) {
        const uint32_t at = fld_resolve_script_target(s, static_cast<uint8_t>(target), script);
        if (at == MOVE_SCRIPT_NO_LABEL) {
            fld_halt_move_script(s, "missing label");
            return false;
        }
        target = static_cast<uint16_t>(at);
    }
    s->program_counter = target;
    return true;
}

// The offset counts from the current program counter, so callers first put that back on the
// command's own first byte. The sum wraps at 16 bits: 2 - 5 becomes 65533.
static void jump_by(MoveScriptState* s, int32_t offset) {
    s->program_counter = static_cast<uint16_t>(s->program_counter + offset);
}

// Control commands a single call may run: a script whose control commands only loop among
// themselves goes on in the next call instead of hanging the frame.
constexpr int CONTROL_COMMANDS_PER_CALL = 1024;

// 0xB0 to 0xBF are the sound commands, which run in the control layer too; everything else outside
// these ranges is an action and ends the control run.
static bool is_control(uint8_t command) {
    return command < 0x10 || (command >= 0xA0 && command < 0xC0);
}

// Answers false when the call ends here (a failed scratch wait, a halt, the command budget).
static bool run_control(MoveScriptState* s, const AreaScript& script, uint8_t& facing) {
    for (int budget = CONTROL_COMMANDS_PER_CALL; budget > 0; budget--) {
        const uint32_t pc = s->program_counter;
        // Running off the end is no error: nothing is logged, the program counter stays and later
        // calls end here again.
        if (pc >= script.length) return false;
        const uint8_t command = script.bytes[pc];
        if (!is_control(command)) return true;
        const uint32_t n = fld_move_script_command_length(script, pc);
        if (n == 0) {
            fld_halt_move_script(s, "command cannot be decoded");
            return false;
        }
        const uint8_t* op = script.bytes + pc + 1;
        ObjectHead* o = g_current_object;
        // The counter moves on before the command runs, so a case that just breaks goes on with
        // the next command. Jumps and waits overwrite it, using the saved `pc`.
        s->program_counter = static_cast<uint16_t>(pc + n);
        switch (command) {
        case 0x00: fld_halt_move_script(s, "command 0x00"); return false;
        case 0x01:
            // Top bits 01 in the first operand select the label form, with the label in the
            // second. Otherwise both form a signed offset from this command's start: `FF FA` goes
            // back 6 bytes.
            if ((op[0] & 0xC0) == 0x40) {
                if (!jump_to(s, script, static_cast<uint16_t>(0x4000 | op[1]))) return false;
            } else {
                s->program_counter = static_cast<uint16_t>(pc);
                jump_by(s, static_cast<int16_t>(word(op)));
            }
            break;
        case 0x02:
            // A counter of 0 means the loop has not begun. With a count of 3 the jump is taken at
            // counter 3, 2 and 1 and falls through at 0, so a body ahead of it runs 4 times. A
            // count of 0 leaves the counter at 0 and jumps every time. The state has one counter,
            // so nested loops would share it.
            if (s->loop_counter == 0) {
                s->loop_counter = op[1];
            } else if (--s->loop_counter == 0) {
                break;
            }
            s->program_counter = static_cast<uint16_t>(pc);
            jump_by(s, static_cast<int8_t>(op[0]));
            break;
        case 0x03:
            // As with 0xDE the callout sees the program counter on its command and may move it;
            // the command's length is added to what it left.
            s->program_counter = static_cast<uint16_t>(pc);
            fld_call_area_routine(op[0]);
            if (g_current_object) facing = g_current_object->facing & 7;
            // A halt made by the callout must survive; adding the length would turn the halt mark
            // into an ordinary position.
            if (s->program_counter != MOVE_SCRIPT_HALTED) s->program_counter = static_cast<uint16_t>(s->program_counter + n);
            break;
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09: {
            // The second operand names the variable tested; the first is a literal in even
            // commands and another variable in odd ones. Command 0x04 compares the low byte, so
            // 0x105 equals 5. Command 0x06 sign-extends its literal, so `FF` means -1.
            const int32_t v = fld_script_variable(op[1]);
            const bool by_variable = command & 1;
            const int32_t a = by_variable ? fld_script_variable(op[0])
                              : command == 0x06 ? static_cast<int8_t>(op[0])
                                                : op[0];
            bool yes;
            if (command <= 0x05) yes = by_variable ? v == a : (v & 0xFF) == a;
            else if (command <= 0x07) yes = v < a;
            else yes = (v & a) != 0;
            // Both outcomes jump: the first target is for true, the second for false. The bytes
            // after the command are reached only if a target leads there.
            if (!jump_to(s, script, word(op + (yes ? 2 : 4)))) return false;
            break;
        }
        case 0x0A: break;
        case 0x0B: s->program_counter = 0; break;
        case 0x0C:
            if (op[0]) fld_show_party();
            else fld_hide_party();
            break;
        case 0x0D:
            if (o) {
                // Each pair is a cell and a half-cell switch: `0C 01` gives 0x000C8000, cell 12.5.
                // Both coordinates must be set before the ground height is looked up.
                o->x = op[0] << 16 | (op[1] ? 0x8000 : 0);
                o->z = op[2] << 16 | (op[3] ? 0x8000 : 0);
                o->height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o->x, o->z)) << 16);
                if (o == &g_view_actor.head) facing = 255;
            }
            break;
        case 0x0E:
        case 0x0F:
            // Flags and variant change even when the member table yields 255 and the animation is
            // left alone.
            if (o) {
                s->flags |= SCRIPT_ANIM_BY_SCRIPT;
                o->behaviour_flags |= ACTOR_FACING_FIXED;
                if (op[2] & 1) o->flags |= OBJ_MOVING;
                else o->flags &= static_cast<uint8_t>(~OBJ_MOVING);
                o->variant = op[1];
                const uint8_t anim = command == 0x0E ? op[0] : member_animation(s, op[0]);
                // With flags bit 1 the pair at `pos` is the first shown, with its own timer.
                if (anim != 255) fld_set_animation_at(anim, (op[2] & 2) ? op[3] : 0);
            }
            break;
        default:
            if (command >= 0xB0) {
                ScriptCall c{};
                fld_script_owner(c, s);
                c.script = &script;
                c.op = op;
                c.command = command;
                fld_run_script_sound(c);
                break;
            }
            {
                // Scratch byte (command >> 2) & 3: set, wait until equal, increment, nothing.
                uint8_t& b = g_script_scratch[(command >> 2) & 3];
                // The command's low two bits pick the action and the next two the byte: 0xA9 waits
                // on scratch byte 2. The bytes are shared by all scripts, so one script can
                // release another's wait.
                switch (command & 3) {
                case 0: b = op[0]; break;
                case 1:
                    if (b != op[0]) {
                        // Back onto the wait itself, so the next call tests it again; no action
                        // command runs in this call.
                        s->program_counter = static_cast<uint16_t>(pc);
                        return false;
                    }
                    break;
                case 2: b++; break;
                default: break;
                }
            }
            break;
        }
    }
    return false;
}

const AreaScript* g_current_move_script;

uint8_t fld_move_script_control(MoveScriptState* state, const AreaScript& script, uint8_t facing) {
    g_current_move_state = state;
    // The script is the callouts' running one only while the interpreter is inside it (a plain
    // save and restore: nothing with a destructor on a thread's stack).
    const AreaScript* outer = g_current_move_script;
    g_current_move_script = &script;
    run_control(state, script, facing);
    g_current_move_script = outer;
    return facing;
}

static uint8_t run_step(MoveScriptState* state, const AreaScript& script) {
    ObjectHead* o = g_current_object;
    uint8_t facing = o ? o->facing & 7 : 0;
    if (!script.bytes) return facing;
    // On false no action runs this call, and the object's facing is still answered.
    if (!run_control(state, script, facing)) return facing;
    const uint32_t pc = state->program_counter;
    const uint32_t n = fld_move_script_command_length(script, pc);
    // Control has passed, but the byte may still be no command, such as 0x67, or an action cut off
    // by the script's end.
    if (n == 0) {
        fld_halt_move_script(state, "command cannot be decoded");
        return facing;
    }
    ScriptCall c{};
    fld_script_owner(c, state);
    c.script = &script;
    c.op = script.bytes + pc + 1;
    c.command = script.bytes[pc];
    facing = fld_run_script_action(c, facing);
    // A held command stays under the program counter and runs again next call. An action that
    // moved the counter, or halted, keeps what it set.
    if (c.hold || c.moved_pc || state->program_counter == MOVE_SCRIPT_HALTED) return facing;
    // 0xF8 moves on past its ride operands itself.
    if (c.command == 0xF8) state->program_counter = static_cast<uint16_t>(state->program_counter + 2);
    else state->program_counter = static_cast<uint16_t>(pc + n);
    return facing;
}

uint8_t fld_run_move_script_step(MoveScriptState* state, const AreaScript& script) {
    g_current_move_state = state;
    const AreaScript* outer = g_current_move_script;
    g_current_move_script = &script;
    const uint8_t facing = run_step(state, script);
    g_current_move_script = outer;
    return facing;
}

// Needs a current object. The speed index gives the step length, that and the facing give the
// frame count, and the velocities are spread over those frames.
void fld_begin_script_step(MoveScriptState* state, uint8_t facing) {
    ObjectHead* o = g_current_object;
    facing &= 7;
    const int d = fld_step_length(state->speed_index);
    const int frames = fld_step_frames(facing, d);
    if (frames == 0) return;  // a step length of 0 begins no step
    o->step_frames = static_cast<uint8_t>(frames);
    o->velocity_x = g_facing_steps[facing][0] * d;
    o->velocity_z = g_facing_steps[facing][1] * d;
    if (!(state->flags & SCRIPT_KEEP_HEIGHT)) {
        const int32_t dest_x = fld_wrap_add(o->x, o->velocity_x * frames);
        const int32_t dest_z = fld_wrap_add(o->z, o->velocity_z * frames);
        const int32_t ground = fld_ground_height_slope(dest_x, dest_z, facing);
        // The climb is shared evenly: from height 1.0 to ground 3 in 8 frames is 131072 / 8 =
        // 16384 per frame. The 64-bit difference cannot overflow even for a position far off the
        // map.
        o->vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(ground) * 65536 - o->height) / frames);
    }
    o->flags |= OBJ_MOVING;
}

void fld_begin_move_to_point(int32_t x, int32_t z, int32_t frames, MoveScriptState* state) {
    if (state->speed_index == 0) return;
    ObjectHead* o = g_current_object;
    if (frames < 1) frames = 1;
    o->step_frames = static_cast<uint8_t>(frames > 255 ? 255 : frames);
    o->half_mark = static_cast<uint8_t>(frames + 1);
    // The division drops the remainder, so a move can end slightly short: 0x10000 in 3 frames is
    // 21845 each, 65535 in all.
    o->velocity_x = static_cast<int32_t>((static_cast<int64_t>(x) - o->x) / frames);
    o->velocity_z = static_cast<int32_t>((static_cast<int64_t>(z) - o->z) / frames);
    const int64_t ground = static_cast<int64_t>(fld_ground_height(x, z)) * 65536;
    o->vertical_velocity = static_cast<int32_t>((ground - o->height) / frames);
    o->flags |= OBJ_MOVING;
}

void fld_snap_to_half_cell() {
    ObjectHead* o = g_current_object;
    // The mask below rounds down, which would throw an object moving in the positive direction
    // back: 0x1F000 would become 0x18000. One more step of 0x1000 brings it to 0x20000 first.
    // Negative movement already rounds the way it travels.
    if (o->velocity_x > 0) fld_wrap_add_to(o->x, o->velocity_x);
    if (o->velocity_z > 0) fld_wrap_add_to(o->z, o->velocity_z);
    o->x &= ~0x7FFF;
    o->z &= ~0x7FFF;
}
