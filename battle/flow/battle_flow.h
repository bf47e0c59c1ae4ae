// The battle flow: the phase machine that btl_frame steps, its routine tables and the battle
// hooks, and the per-frame passes of the battle objects. Phases 1 to 5 and the passes belong to
// the command input, action loop, round end, actors, captions and windows.
#pragma once

#include <cstdint>

// Flow points at which a scripted battle's flow hook is called.
enum : uint8_t {
    FLOW_ACTION_FINISHED = 0,
    FLOW_NEXT_ACTOR = 1,
    FLOW_ROUND_END = 2,
    FLOW_EVERY_STEP = 3,
    FLOW_FILES_RELOADED = 4,
    FLOW_NEXT_ACTOR_END = 5,
    FLOW_INIT_END = 6,
};
constexpr uint8_t FLOW_HOOK_STAY = 255;

void btl_flow_step();
// Calls the flow hook in a scripted battle; 0 in a random battle.
uint8_t btl_call_flow_hook(uint8_t point);

void btl_phase_start();       // 0
void btl_phase_command();     // 1
void btl_phase_input_end();   // 2
void btl_phase_actions();     // 3
void btl_phase_round_end();   // 4
void btl_phase_end();         // 5

void btl_battle_init();       // phase 0, sub-phase 0
void btl_phase_intro();       // phase 0, sub-phase 1

// Per-frame passes.
void btl_party_actors_update();
void btl_enemies_update();
void btl_captions_update();
void btl_party_actors_animate();
void btl_enemies_animate();

// Captions and the battle message ring.
void btl_clear_captions();
void btl_clear_message_ring();
void btl_queue_battle_message(uint8_t flags, uint8_t frames, uint16_t system_text);
bool btl_message_ring_empty();
// A battle caption of `kind` for `frames` frames with caption text `text`.
void btl_show_caption(uint8_t kind, uint8_t frames, uint16_t text);
// A centred caption of 45 frames with the caption text of (row, column) of the caption table.
void btl_caption_text(uint8_t row, uint8_t column);

// Battle windows.
void btl_open_member_window(uint8_t position);  // slot 13 + position
void btl_open_party_status_window();            // slot 1
void btl_open_command_window();                 // slot 2
void btl_open_help_window(uint8_t sub_state);   // slot 3
void btl_open_caption_window();                 // slot 4
void btl_open_centre_caption_window();          // slot 0, for centred captions
