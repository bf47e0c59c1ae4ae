// Stand-ins for what the battle set-up and the battle tasks call in parts not built yet: the
// later flow phases, the battle actors and enemies, captions, windows and painters, the field's
// sprite services, and the sprite types of the gene menu, the dragon forms, the scripted
// formations and the party actors (each frees itself at once).
#include <cstdint>

#include "app/pending.h"
#include "battle/battle_display.h"
#include "battle/battle_flow.h"
#include "battle/battle_tasks.h"
#include "battle/effect_start.h"
#include "battle/enemy_setup.h"
#include "battle/sprite_tasks.h"
#include "field/field_services.h"

// battle flow phases, actors and enemies
PENDING void btl_phase_command() { PENDING_SAY("btl_phase_command"); }
PENDING void btl_phase_input_end() { PENDING_SAY("btl_phase_input_end"); }
PENDING void btl_phase_actions() { PENDING_SAY("btl_phase_actions"); }
PENDING void btl_phase_round_end() { PENDING_SAY("btl_phase_round_end"); }
PENDING void btl_phase_end() { PENDING_SAY("btl_phase_end"); }
PENDING void btl_party_actors_update() { PENDING_SAY("btl_party_actors_update"); }
PENDING void btl_enemies_update() { PENDING_SAY("btl_enemies_update"); }
PENDING void btl_party_actors_animate() { PENDING_SAY("btl_party_actors_animate"); }
PENDING void btl_enemies_animate() { PENDING_SAY("btl_enemies_animate"); }
PENDING EnemyCombatant* g_enemy_current;  // enemy runner
PENDING void btl_run_formation_setup(uint8_t) { PENDING_SAY("btl_run_formation_setup"); }
PENDING void btl_launcher_member_pose() { PENDING_SAY("btl_launcher_member_pose"); btl_launcher_generic(); }
PENDING void btl_enemy_fx_2() { PENDING_SAY("btl_enemy_fx_2"); btl_task_free_current(); }
PENDING void btl_enemy_fx_3() { PENDING_SAY("btl_enemy_fx_3"); btl_task_free_current(); }
PENDING void btl_enemy_fx_4() { PENDING_SAY("btl_enemy_fx_4"); btl_task_free_current(); }
PENDING void btl_enemy_fx_5() { PENDING_SAY("btl_enemy_fx_5"); btl_task_free_current(); }
PENDING void btl_enemy_fx_6() { PENDING_SAY("btl_enemy_fx_6"); btl_task_free_current(); }
PENDING void btl_enemy_fx_7() { PENDING_SAY("btl_enemy_fx_7"); btl_task_free_current(); }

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

// sprite task types of the captions, scripted formations, gene menu, dragon forms, party actors
#define SPRITE_TYPE(name) PENDING void name() { PENDING_SAY(#name); btl_task_free_current(); }
SPRITE_TYPE(btl_sprite_jolt_flash)
SPRITE_TYPE(btl_sprite_formation)
SPRITE_TYPE(btl_sprite_gene_icon)
SPRITE_TYPE(btl_sprite_gene_cursor)
SPRITE_TYPE(btl_sprite_form_end_second)
SPRITE_TYPE(btl_sprite_form_end)
SPRITE_TYPE(btl_sprite_gene_history_a)
SPRITE_TYPE(btl_sprite_gene_history_b)
SPRITE_TYPE(btl_sprite_leaping_double)
SPRITE_TYPE(btl_sprite_member_overlay)
SPRITE_TYPE(btl_sprite_form_end_member)
SPRITE_TYPE(btl_sprite_trail_image)

// field sprites, animation and map
PENDING bool fld_advance_animation() { PENDING_SAY("fld_advance_animation"); return true; }
PENDING bool fld_advance_animation_once() { PENDING_SAY("fld_advance_animation_once"); return true; }
PENDING void fld_set_animation(uint8_t) { PENDING_SAY("fld_set_animation"); }
PENDING bool fld_set_sprite_sheet(uint16_t) { PENDING_SAY("fld_set_sprite_sheet"); return true; }
PENDING int16_t fld_ground_height(int32_t, int32_t) { PENDING_SAY("fld_ground_height"); return 0; }
PENDING void fld_queue_sprite() { PENDING_SAY("fld_queue_sprite"); }
PENDING void fld_queue_screen_sprite() { PENDING_SAY("fld_queue_screen_sprite"); }
PENDING void fld_queue_battle_actor_sprites() { PENDING_SAY("fld_queue_battle_actor_sprites"); }
PENDING int16_t g_view_vertical_step;
