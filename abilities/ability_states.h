// Launcher states and effect sub-states that many modules' tables share. Each works on the
// running task; "frees" is btl_task_free_current, "ends" decrements the owner's param first.
// The launcher states advance `state`, the effect sub-states `substate`, unless said otherwise.
// Results are never used: every routine fits a BattleTaskFn table.
#pragma once

// Launcher states.
void abl_launch_wait_children_show();      // param 0: caster turned back (4, 0) and shown
void abl_launch_wait_children_restore();   // the same, the work row restored first
void abl_launch_wait_wrap_show();          // param 255: caster shown and turned back
void abl_launch_wait_wrap_finish();        // param 255: work row restored, turned back, done
void abl_launch_finish_restore();          // work row restored, done
void abl_launch_wait_children();           // param 0
void abl_launch_wait_timer();              // timer - 1, at 0
void abl_launch_wait_param_le1();          // param at most 1
void abl_launch_finish_when_idle();        // param 0: done
void abl_launch_finish_mark_when_idle();   // param 0: mark, done
void abl_launch_mark_when_idle();          // param 0: mark
void abl_launch_finish_mark_after_timer(); // timer - 1, at 0: mark, done
void abl_launch_finish_mark_on_signal();   // param 255: mark, done
void abl_launch_wait_last_child();         // param 1 (or 0: no child is left to bring it there)
void abl_launch_wait_le1_timer8();         // param at most 1: timer 8
void abl_launch_010_start();               // target's palette effects replaced by one slot in param
void abl_launch_target_glow_start();       // timer - 1, at 0: target glow slot in counter, timer 8
void abl_launch_target_glow_up();          // glow slot + 1 per frame; timer - 1, at 0
void abl_launch_finish_when_msg_idle();    // battle message window idle: done
void abl_launch_wait_few_children();       // param at most 4: timer 8
void abl_launch_sound_after_timer();       // timer - 1, at 0: sound 256
void abl_step_count_down_flinch();         // timer - 1, at 0: the targets flinch (0x10)
void abl_launch_condition20_after_timer(); // timer - 1, at 0: condition 0x20 on the targets
void abl_step_target_flash_start2();       // as abl_launch_target_glow_start
void abl_step_target_flash_down();         // glow slot - 1; timer - 1, at 0: tint restored
void abl_step_target_flash_down_to_zero(); // glow slot - 1 until its red is 0: tint restored

// Effect states and sub-states.
void abl_effect_end();                  // frees, the owner untouched
void abl_effect_end_child();            // ends
void abl_effect_end_timer();            // timer - 1, at 0 ends
void abl_effect_end_timer2();           // timer - 2, at 0 ends
void abl_step_count_down2_to_negative_end();  // timer - 2, below 0 as a signed byte ends
void abl_end_child_when_idle();         // own param 0: ends
void abl_end_brighten_child();          // colours + 16, colour_r 192 ends
void abl_end_fade_timer8();             // timer + 8, counter - 1, counter 0 ends
void abl_end_fade_timer1();             // timer + 1, counter - 1, counter 0 ends
void abl_next_substate();
void abl_wait_anim_end();
void abl_state_anim_end_black();
void abl_wait_owner_param_one();        // owner's param 1 (or 0, as abl_launch_wait_last_child)
void abl_wait_owner_param_le1();
void abl_wait_owner_param_below3();
void abl_wait_anim_release_owner();
void abl_state_cast_delay();
void abl_state_substep_to16();
void abl_state_timer_to16();
void abl_state_glow_up();
void abl_state_palette_slot_up();       // slot in param; advances `state`
void abl_state_timer_up1_to_16();
void abl_state_timer_to_30();
void abl_state_timer_to_32();
void abl_state_param_down_next();
void abl_state_counter_down_next();
void abl_state_counter_up2_to_16();
void abl_state_timer_down_next();
void abl_reset_timer_next_substate();
void abl_step_start_fade_136();         // timer 0, counter 136
void abl_step_start_fade_colours();     // timer - 1, at 0: semi-transparent, colour offsets 0
void abl_state_wait_idle();             // own param 0
void abl_state_glow_slot_rise();        // slot in counter + 1 per frame; timer - 1, at 0
void abl_state_animate_screen_once();
void abl_state_spiral_out_fast();
void abl_state_dust_start();
void abl_wave_drift_end();
void abl_map_tint_restore_end();
void abl_state_fade_counter_end();
void abl_step_copy_owner_position();    // owner's x, z, height; timer, counter 0
void abl_step_counter_down_end();       // counter - 1, at 0 ends
void abl_step_fade_in_16();             // timer + 1, counter + 1, at counter 16
void abl_step_phase_count_down();       // param + 1, timer - 1, at 0
void abl_step_phase_fade2_end();        // param + 1, counter - 2, at 0 ends
void abl_step_rise_to_25_signal();      // timer + 1, counter + 1, at 25: owner's param bit 7
void abl_step_swirl_grow();             // timer + 2 up to 192
void abl_step_swirl_shrink();           // timer - 2 down to 96
void abl_step_wait_children_le4();      // own param at most 4: timer 8
void abl_step_mark_work_target_end();   // own param 0: substep marked hit, ends
void abl_state_apply_stat_change();     // kind substep, target step; param 1
void abl_clear_current_task();          // a pool record's or a task's end without the full free
void abl_nop();
