// The pillar, petal-ring, shard, strand and helix modules: their private pools and the group
// centring they share.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_093_POOL_COUNT = 32;
extern BattleTask g_abl_093_pool[ABL_093_POOL_COUNT];

// The index of the first free record of the pool, now in use and owned by the current task; 255
// when none is free.
uint8_t abl_093_pool_alloc();

// The current task at the mean of the present members of the target group (enemies when the
// target code has bit 0x40, the party otherwise), x and z averaged in view units; with nobody
// present it keeps its position.
void abl_093_center_on_targets();

// The single target's record; a group code, which names no one combatant, gives the record the
// battle named as its target (possibly none).
ObjectHead* abl_strands_target();
// The single-target launchers' end: the target's colours restored and re-tinted, the target
// marked, the done bit, the launcher freed.
void abl_strands_finish_on_target();

// Semi-transparent ground glows under the current matrix, `count` pieces a full turn, linked at
// the current task's map row + 2: a fan from the centre in `centre` to `radius` in `rim`, after
// one additive draw mode or one before each triangle; and a halo of quads fading from `inner` in
// `colour` to `outer` in (1, 1, 1), after one additive draw mode.
void abl_strands_ground_fan(int count, int32_t radius, const uint8_t (&centre)[3], const uint8_t (&rim)[3],
                            bool mode_each);
void abl_strands_ground_halo(int count, int32_t outer, int32_t inner, const uint8_t (&colour)[3]);

// 95's whirl jitter: seven rows of eight values in -15..15, filled at each start.
extern int8_t g_abl_095_jitter[56];

// 96's shards: offset (16.16, before turning by facing), start delay and size reached.
struct AblShard {
    int32_t x, z;
    uint8_t delay, size;
};
extern const AblShard k_abl_096_shards[16];

// The twisting strand: a ribbon of 17 segments rising 64 units each in the plane x = 0 of the
// current matrix, its spine swinging by the twist phase in param over a radius jittered by the
// mask, four bands across it of half-width `width` less (rand & 3), brightness counter. The fine
// phase steps 128 units over 32 values instead of 256 over 16; the wide side takes the +y outer
// band out to four half-widths instead of two. The edged strand keeps its width, lights its
// edges blue from (1, 1, 1), and draws its three other bands only while its first band's upper
// spine point lies below the top of the screen.
struct AblStrand {
    int width, radius, mask;
    bool fine_phase, wide_side, edged;
};
void abl_097_draw_strand(const AblStrand& s);

// The spark chain up a strand's axis: counter - 1 gouraud lines (none below 2), point 0 at
// `first_radius`, the others at `radius` jittered by the mask; a draw mode 0xB5 per line linked
// at the line's point, or one 0x35 at the task.
struct AblSparks {
    int first_radius, radius, mask;
    bool mode_per_line;
};
void abl_097_draw_sparks(const AblSparks& s);

// The side glow at the task's screen point: 8 triangles of radius (rand & 7) + 4 counter, centre
// (fr, fg, fb) x counter, rim (1, 1, 1), after an additive draw mode, at its map row + 2.
void abl_097_draw_side_glow(int fr, int fg, int fb);

// 167's helix point j of a ribbon at `phase` and age `timer`: at azimuth ((phase - j) & 31) x 128,
// radius 2 (96 + j - timer), height 12 (j - timer), in the ribbon's matrix space.
struct AblHelixPoint {
    int x, y, height;
};
AblHelixPoint abl_helix_point(uint8_t phase, uint8_t timer, int j);

// A task placed at another record's x, z and height.
inline void abl_place_at_record(ObjectHead& task, const ObjectHead& record) {
    task.x = record.x;
    task.z = record.z;
    task.height = record.height;
}

// A helix ribbon's drawing under the current matrix: the ribbon over points 0 .. counter - 1
// (nothing for a counter below 2), and a spark trail every n points below the timer.
void abl_helix_ribbon_draw();
void abl_helix_sparks_draw(int n);

// The combatants a group module covers: every enemy for a code with bit 0x40, the one combatant
// a single code names, the party otherwise. Slots count from the side's first combatant.
struct AblGroup {
    int first, last;  // combatant ids
    bool enemies;
};
AblGroup abl_strands_group();
inline uint8_t abl_strands_slot_code(const AblGroup& g, int slot) {
    return static_cast<uint8_t>(g.enemies ? slot + 3 : slot);
}
