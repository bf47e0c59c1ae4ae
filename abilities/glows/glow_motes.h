// What the glow particles and the twinkles share: both are screen-space motes that start at a
// launch offset above their owner's screen point, sway sideways while they grow, then fade; both
// draw as a disc with four spokes and four rays. The steps are written once for either record
// (they carry the same fields under the same names).
#pragma once

#include <cstdint>

#include "abilities/ability_helpers.h"
#include "battle/flow/battle_tasks.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Launch offsets (x, y) in pixels by spawn index & 31.
extern const int8_t k_glow_mote_offsets[32][2];

constexpr uint8_t GLOW_MOTE_IN_USE = 0x01;

// The disc of `radius` at the screen point, centre `centre`, rim grey `brightness`; the four
// spokes of `length` from angle step a0 (32 steps a turn), grey 6 x brightness fading out; the
// four rays through the point at length / 2. Each group after an additive draw mode, all linked
// at the map row of (x, z) + 2.
struct AblMoteAt {
    int32_t x, z;
    int16_t screen_x, screen_y;
    uint8_t brightness;
};
void abl_twinkle_disc_draw(const AblMoteAt& at, int radius, AblRgb centre);
void abl_twinkle_spokes_draw(const AblMoteAt& at, uint32_t a0, int length);
void abl_twinkle_rays_draw(const AblMoteAt& at, uint32_t a0, int length);

// The launcher states of the modules whose motes glow round the target: after 8 frames the
// target's glow rises for 8, waits for at most four motes left, falls for 8 with the tint back,
// and the target is marked once every mote is gone.
#define GLOW_TARGET_STATES(start)                                                                    \
    {                                                                                                \
        start,                                /* 0 */                                                \
            abl_launch_target_glow_start,     /* 1: after 8 frames */                                \
            abl_launch_target_glow_up,        /* 2: 8 frames */                                      \
            abl_launch_wait_few_children,     /* 3 */                                                \
            abl_step_target_flash_down,       /* 4: 8 frames, then the tint back */                  \
            abl_launch_finish_mark_when_idle, /* 5 */                                                \
    }

template <typename Mote>
void glow_motes_clear(Mote* pool, int count) {
    for (int i = 0; i < count; i++) pool[i].flags = pool[i].state = pool[i].substate = 0;
}

// The first free record marked in use: its index, or -1 when every one is taken.
template <typename Mote>
int glow_mote_take(Mote* pool, int count) {
    for (int i = 0; i < count; i++) {
        if (pool[i].flags & GLOW_MOTE_IN_USE) continue;
        pool[i].flags |= GLOW_MOTE_IN_USE;
        return i;
    }
    return -1;
}

// Every mote in use, in pool order, through the pool's current pointer with its owner as
// g_battle_task_owner (restored after each); the current object stays the launcher.
template <typename Mote>
void glow_motes_run(Mote* pool, int count, Mote*& current, BattleTaskFn run) {
    ObjectHead* saved_owner = g_battle_task_owner;
    for (int i = 0; i < count; i++) {
        if (!(pool[i].flags & GLOW_MOTE_IN_USE)) continue;
        current = &pool[i];
        g_battle_task_owner = btl_owner_record(pool[i].owner);
        run();
        g_battle_task_owner = saved_owner;
    }
    current = nullptr;
}

template <typename Mote>
void glow_mote_free(Mote& m) {
    m.flags = m.state = m.substate = m.colour = m.variant = 0;
}

// Waits out the delay in brightness, then takes the owner's place and a launch offset.
template <typename Mote>
void glow_mote_launch(Mote& m, uint8_t sway_base) {
    if (--m.brightness != 0) return;
    if (const ObjectHead* o = g_battle_task_owner) {
        m.x = o->x;
        m.z = o->z;
        m.height = o->height;
        m.screen_x = o->screen_x;
        m.screen_y = o->screen_y;
    }
    const int ox = k_glow_mote_offsets[m.index & 31][0], oy = k_glow_mote_offsets[m.index & 31][1];
    if (ox >= 0) m.screen_x = static_cast<int16_t>(m.screen_x + ox + (plat_rand() & 7));
    else m.screen_x = static_cast<int16_t>(m.screen_x + ox - (plat_rand() & 7));
    m.screen_y = static_cast<int16_t>(m.screen_y - (plat_rand() & 7) - oy);
    m.base_x = m.screen_x;
    m.drift = static_cast<int16_t>(plat_rand() & 1);
    m.phase = static_cast<uint16_t>(plat_rand());
    m.index = static_cast<uint8_t>((plat_rand() & 6) + sway_base);
    m.brightness = 16;
    m.size = 0;
    m.substate = 1;
}

template <typename Mote>
void glow_mote_move(Mote& m) {
    m.screen_x = static_cast<int16_t>(m.base_x + ((plat_geo_sin((m.phase & 63) * 64) * 24) >> 12));
    m.screen_y = static_cast<int16_t>(m.screen_y + m.drift);
}

template <typename Mote>
void glow_mote_sway(Mote& m) {
    m.phase++;
    glow_mote_move(m);
    m.size++;
    if (m.size == m.index) m.substate = 2;
}

// Shrinks every fourth frame while it fades; at 0 its owner counts it gone.
template <typename Mote>
void glow_mote_fade(Mote& m) {
    glow_mote_move(m);
    if ((g_frame_counter & 3) == 0) m.size--;
    if (--m.brightness != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    glow_mote_free(m);
}

// After its step: a mote in flight is drawn, its spokes and rays three frames out of four.
template <typename Mote>
void glow_mote_draw(const Mote& m, AblRgb factors) {
    if (!(m.flags & GLOW_MOTE_IN_USE) || m.substate == 0) return;
    const AblMoteAt at{m.x, m.z, m.screen_x, m.screen_y, m.brightness};
    const uint8_t b = m.brightness;
    abl_twinkle_disc_draw(at, m.size + (plat_rand() & 3), abl_rgb(factors.r * b, factors.g * b, factors.b * b));
    if ((m.phase & 3) == 0) return;
    const uint32_t a0 = (g_frame_counter >> 1) & 0xFFFF;
    abl_twinkle_spokes_draw(at, a0, m.size);
    abl_twinkle_rays_draw(at, a0 + 4, m.size + m.size / 2);
}
