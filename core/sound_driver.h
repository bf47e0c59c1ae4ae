// The sound driver's services that the frame loop and the window procedure call.
#pragma once

#include <cstdint>

// Services the music stream and advances music fades; called repeatedly while the frame loop
// waits for the frame deadline.
void sys_update_sound();
// On deactivation and on the pause key: stops the samples and pauses the music.
void sys_pause_all_sound();
// On reactivation and when the pause ends.
void sys_resume_music();
// Installs a data file's sound-bank chunk as bank `bank` (1..15); the payload is only borrowed
// for the call.
void sys_install_sound_bank(uint32_t bank, const uint8_t* payload, uint32_t size);
// Plays sound effect `id` (bank and cue).
void sys_play_sound_effect(uint16_t id);
