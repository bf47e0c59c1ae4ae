// Stand-ins for what the battle set-up and the battle tasks call in parts not built yet: the
// later flow phases, the battle actors and enemies, captions, windows and painters, and the
// field's battle sprite pass. None of them calls into a library: a stand-in pulled in after the
// libraries could not reach one.
#include <cstdint>

#include "app/pending.h"
#include "battle/display/battle_display.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_setup.h"
#include "field/field.h"

// battle flow phases, actors and enemies
PENDING void btl_phase_actions() { PENDING_SAY("btl_phase_actions"); }
PENDING void btl_phase_round_end() { PENDING_SAY("btl_phase_round_end"); }
PENDING void btl_phase_end() { PENDING_SAY("btl_phase_end"); }
PENDING void btl_run_formation_setup(uint8_t) { PENDING_SAY("btl_run_formation_setup"); }

// battle captions and windows
PENDING void btl_captions_update() { PENDING_SAY("btl_captions_update"); }
PENDING void btl_clear_captions() { PENDING_SAY("btl_clear_captions"); }
PENDING void btl_clear_message_ring() { PENDING_SAY("btl_clear_message_ring"); }
PENDING void btl_queue_battle_message(uint8_t, uint8_t, uint16_t) { PENDING_SAY("btl_queue_battle_message"); }
PENDING bool btl_message_ring_empty() { PENDING_SAY("btl_message_ring_empty"); return true; }
PENDING void btl_show_caption(uint8_t, uint8_t, uint16_t) { PENDING_SAY("btl_show_caption"); }
PENDING void btl_open_member_window(uint8_t) { PENDING_SAY("btl_open_member_window"); }
PENDING void btl_open_party_status_window() { PENDING_SAY("btl_open_party_status_window"); }
PENDING void btl_open_command_window() { PENDING_SAY("btl_open_command_window"); }
PENDING void btl_open_help_window(uint8_t) { PENDING_SAY("btl_open_help_window"); }
PENDING void btl_open_caption_window() { PENDING_SAY("btl_open_caption_window"); }

// battle status display painters
PENDING void btl_draw_number(int16_t, int16_t, int32_t, uint8_t) { PENDING_SAY("btl_draw_number"); }
PENDING void btl_draw_digit(int16_t, int16_t, uint8_t, uint8_t) { PENDING_SAY("btl_draw_digit"); }
PENDING void btl_draw_word(int16_t, int16_t, uint8_t) { PENDING_SAY("btl_draw_word"); }
PENDING void btl_draw_screen_subtract(uint8_t) { PENDING_SAY("btl_draw_screen_subtract"); }
PENDING void btl_draw_screen_blend(uint16_t) { PENDING_SAY("btl_draw_screen_blend"); }

// command sub-menus and dragon menus: until built, each backs out to the command menu
PENDING void btl_menu_attack() { PENDING_SAY("btl_menu_attack"); g_battle_subphase = 2; }
PENDING void btl_menu_ability() { PENDING_SAY("btl_menu_ability"); g_battle_subphase = 2; }
PENDING void btl_menu_item() { PENDING_SAY("btl_menu_item"); g_battle_subphase = 2; }
PENDING void btl_menu_observe() { PENDING_SAY("btl_menu_observe"); g_battle_subphase = 2; }
PENDING void btl_menu_flee() { PENDING_SAY("btl_menu_flee"); g_battle_subphase = 2; }
PENDING void btl_menu_dragon() { PENDING_SAY("btl_menu_dragon"); g_battle_subphase = 2; }
PENDING void btl_caption_actor_name(ObjectHead*) { PENDING_SAY("btl_caption_actor_name"); }
PENDING void btl_free_caption_slot(uint8_t) { PENDING_SAY("btl_free_caption_slot"); }
PENDING void btl_draw_command_help() { PENDING_SAY("btl_draw_command_help"); }
PENDING void btl_eval_enemy_conditions() { PENDING_SAY("btl_eval_enemy_conditions"); }
PENDING void btl_eval_enemy_hit_conditions() { PENDING_SAY("btl_eval_enemy_hit_conditions"); }
PENDING uint8_t btl_run_enemy_callback(uint8_t) { PENDING_SAY("btl_run_enemy_callback"); return 0; }

// field engine
PENDING void fld_queue_battle_actor_sprites() { PENDING_SAY("fld_queue_battle_actor_sprites"); }
// captions of the party actors' rescues
PENDING void btl_open_centre_caption_window() { PENDING_SAY("btl_open_centre_caption_window"); }
PENDING void btl_caption_text(uint8_t, uint8_t) { PENDING_SAY("btl_caption_text"); }
