// The state of a running move script. It is part of its owner's record (a field actor, a party
// actor, the view actor), so other code addresses it by byte: the layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    SCRIPT_BEHAVIOUR = 0x01,       // behaviour running
    SCRIPT_FADE_IN = 0x02,
    SCRIPT_FADE_OUT = 0x04,
    SCRIPT_RECHOOSE_ANIM = 0x08,
    SCRIPT_READY_TO_TALK = 0x10,
    SCRIPT_TALKED_TO = 0x20,
    SCRIPT_ANIM_BY_SCRIPT = 0x40,
    SCRIPT_KEEP_HEIGHT = 0x80,     // no ground snap at the end of a step
};

constexpr uint8_t TALK_HANDLER_NONE = 255;
constexpr uint16_t TALK_ID_NONE = 0xFFFF;
constexpr uint8_t SPEED_INDEX_REST = 3;

struct MoveScriptState {
    uint8_t flags;
    uint8_t pause;            // frames to pause
    uint8_t loop_counter;
    uint8_t script_index;     // into the owner's script list
    uint8_t speed_index;      // into g_speed_steps
    uint8_t saved_facing;     // facing before a talk
    uint8_t talk_handler;     // 255 none
    uint8_t steps_left;       // count of the last step command
    uint16_t talk_id;         // 0xFFFF none
    uint16_t program_counter; // byte offset of the next command
};
static_assert(sizeof(MoveScriptState) == 12);
static_assert(offsetof(MoveScriptState, speed_index) == 4);
static_assert(offsetof(MoveScriptState, talk_handler) == 6);
static_assert(offsetof(MoveScriptState, talk_id) == 8);
static_assert(offsetof(MoveScriptState, program_counter) == 10);

// The state the interpreter is running.
extern MoveScriptState* g_current_move_state;
