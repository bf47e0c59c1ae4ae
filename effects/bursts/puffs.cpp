// Soft round puffs: the white burst (kind 108), the rising green glow (110), the dark smoke blown
// toward +x (115), the smoke from the vents round a block (143) and the drifting smoke (144).
// Each puff is one 32 x 32 texture cell drawn as a square facing the camera, sized by depth.
#include <utility>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/particles/orb_steps.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Vents round the 2 x 2 cell block at (24.5..26.5, 21.5..23.5), each pushing straight outward.
const FxSmokeVent g_smoke_vents[16] = {
    {6272, 5760, -256, 0},    {6272, 5632, -256, -128}, {6272, 5504, -256, -256}, {6400, 5504, -128, -256},
    {6528, 5504, 0, -256},    {6656, 5504, 128, -256},  {6784, 5504, 256, -256},  {6784, 5632, 256, -128},
    {6784, 5760, 256, 0},     {6784, 5888, 256, 128},   {6784, 6016, 256, 256},   {6656, 6016, 128, 256},
    {6528, 6016, 0, 256},     {6400, 6016, -128, 256},  {6272, 6016, -256, 256},  {6272, 5888, -256, 128},
};
// Kind 143's last phase, by level: vents per wave and frames to the next wave.
const uint8_t g_smoke_wave_counts[5] = {2, 4, 4, 2, 1};
// Indexed by the same level as g_smoke_wave_counts, so the two tables must keep equal lengths.
const uint8_t g_smoke_wave_delays[5] = {30, 30, 15, 30, 15};
// Runs on across all drifting smokes; its low byte becomes the owner id of the next one.
uint32_t g_smoke_owner_count;

namespace {

using StateFn = void (*)(EffectObject&);

// Set in g_player_flags by glow_start and taken off again by glow_end once the last puff is gone.
constexpr uint16_t PLAYER_FLAG_GLOW = 0x40;

// Bit 4 lets the brightness through to red, 2 to green and 1 to blue, so mask 7 gives grey and
// mask 2 pure green.
FxColour masked(uint8_t mask, uint8_t b) {
    return {static_cast<uint8_t>(mask & 4 ? b : 0), static_cast<uint8_t>(mask & 2 ? b : 0),
            static_cast<uint8_t>(mask & 1 ? b : 0)};
}

// The puff square: centred on the projected point, as wide as `size` at its depth.
void puff_square(const FxTarget& t, const int32_t point[3], int16_t size, int blend, uint16_t clut, FxColour c) {
    // Both inputs are the same size, so the scaled sides match and only side[0] is read. Halving
    // it as a float keeps an odd side centred: 5 gives 2.5 each way.
    const int16_t sizes[2] = {size, size};
    int16_t side[2] = {};
    sys_scale_by_depth(point, sizes, side);
    const VertXYZ p = fx_project_point(point[0], point[1], point[2]);
    const float h = side[0] / 2.0f;
    fx_draw_textured_rect(t, p.x - h, p.y - h, p.x + h, p.y + h, 224, 48, 255, 79,
                          plat_texture_page_word(0, blend, 704, 256), clut, c, true);
}

// A puff at the current object's point, in use, in its first state.
template <typename P>
void puff_at_object(P& p, int16_t size, uint8_t brightness, uint8_t mask, uint8_t timer) {
    // The object's position must be final before this runs, because the puff takes a copy of it.
    // Velocity, rise and direction are not touched here and are left to the caller.
    const EffectObject& o = *g_current_object;
    p.point[0] = o.x;
    p.point[1] = o.z;
    p.point[2] = o.height;
    p.active = 1;
    p.state = 0;
    p.size = size;
    p.brightness = brightness;
    p.colour_mask = mask;
    p.timer = timer;
}

// Moves the point along the ground plane by the given number of velocity steps, leaving height
// alone.
void add_xz(int32_t point[3], const int32_t v[2], int times) {
    point[0] = fx_wrap_add(point[0], fx_wrap_mul(v[0], times));
    point[1] = fx_wrap_add(point[1], fx_wrap_mul(v[1], times));
}

int32_t ground_word(const int32_t point[3]) { return fx_ground_word(point[0], point[1]); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Glow puffs (kinds 108, 110)

FxGlowPuff* fx_glow_puffs() { return fx_scratch_records<FxGlowPuff>(); }

// Returns an index rather than a pointer because fx_start_vent_puff uses it on vent records in the
// same scratch area. Both record types must therefore agree in size and in where the in-use byte
// lies. The result is -1 when no record is free.
int fx_find_free_glow_puff() {
    FxGlowPuff* p = fx_glow_puffs();
    const FxGlowPuff* free = fx_first_free(p, FX_GLOW_PUFFS, &FxGlowPuff::active);
    return free ? static_cast<int>(free - p) : -1;
}

void fx_init_glow_puffs() {
    FxGlowPuff* puffs = fx_glow_puffs();
    if (!puffs) return;
    for (int i = 0; i < FX_GLOW_PUFFS; i++) {
        FxGlowPuff& p = puffs[i];
        // Size 0 is never drawn, since each puff is stepped, and so grown, before it is drawn.
        puff_at_object(p, 0, 64, 7, 4);
        // Speeds run from 0 to 508 in steps of 4. Multiplying by the sine or cosine before
        // shifting down by 7 keeps the small speeds from being rounded away.
        const int32_t s = (plat_rand() & 0x7F) << 2;
        const int32_t a = (plat_rand() & 0x3FF) + 0x200;  // a quarter turn either side of 1024
        p.velocity[0] = plat_geo_cos(a) * s >> 7;
        p.velocity[1] = plat_geo_sin(a) * s >> 7;
        // No rise of their own: kind 110 starts these too, and its puffs rise by this.
        p.rise = 0;
    }
}

void fx_start_rising_puff(FxGlowPuff& p) {
    // 32 frames at 6 a frame take the brightness from 192 exactly to 0, while the size grows from
    // 128 to 384.
    puff_at_object(p, 128, 192, 2, 32);  // green
    p.rise = 0;
}

void fx_draw_glow_puff(const FxGlowPuff& p) {
    puff_square(fx_to_layer(2), p.point, p.size, 1, plat_clut_word(80, 483), masked(p.colour_mask, p.brightness));
}

namespace {

// The mode is sent once a frame because all glow puffs go to the same layer; smoke puffs are
// sorted by row and send theirs one by one.
void glow_frame_start() {
    sys_load_camera_view();
    fx_draw_mode(fx_to_layer(2), 0, 1, 960, 0, 0);
}

// Four quick frames at double speed bring the size from 0 to 512. The timer is then reloaded with
// 64 to match the brightness of 64, which the fade lowers by 1 a frame.
void burst_puff_out(FxGlowPuff& p) {
    add_xz(p.point, p.velocity, 2);
    p.size = static_cast<int16_t>(p.size + 128);
    if (--p.timer != 0) return;
    p.timer = 64;
    p.state = 1;
}

void burst_puff_fade(FxGlowPuff& p) {
    add_xz(p.point, p.velocity, 1);
    p.brightness--;
    if (--p.timer == 0) p.active = 0;
}

using GlowPuffFn = void (*)(FxGlowPuff&);
// Indexed by the puff's own state, not the object's, so each puff changes over by its own timer.
const GlowPuffFn k_burst_puff[] = {burst_puff_out, burst_puff_fade};

}  // namespace

namespace {

void rising_puff_step(FxGlowPuff& p) {
    p.point[2] = fx_wrap_add(p.point[2], p.rise);
    p.size = static_cast<int16_t>(p.size + 8);
    p.brightness = static_cast<uint8_t>(p.brightness - 6);
    if (--p.timer == 0) p.active = 0;
}

// Steps and draws every puff in use (in the frame it ends too); 1 when any was in use.
int run_glow_puffs(GlowPuffFn step) {
    glow_frame_start();
    FxGlowPuff* puffs = fx_glow_puffs();
    int any = 0;
    for (int i = 0; puffs && i < FX_GLOW_PUFFS; i++) {
        FxGlowPuff& p = puffs[i];
        if (!p.active) continue;
        // Taken before the step, so the result covers puffs that end in this very frame.
        any = 1;
        step(p);
        fx_draw_glow_puff(p);
    }
    return any;
}

}  // namespace

int fx_run_burst_puffs() {
    // The lambda captures nothing, which is what lets it pass as a plain GlowPuffFn.
    return run_glow_puffs([](FxGlowPuff& p) { dispatch(k_burst_puff, p.state, p); });
}

int fx_run_rising_puffs() { return run_glow_puffs(rising_puff_step); }

// ---------------------------------------------------------------------------------------------
// Smoke puffs (kind 115)

void fx_clear_smoke_puffs() { fx_free_all(fx_scratch_records<FxSmokePuff>(), FX_SMOKE_PUFFS, &FxSmokePuff::active); }

FxSmokePuff* fx_find_free_smoke_puff() {
    return fx_first_free(fx_scratch_records<FxSmokePuff>(), FX_SMOKE_PUFFS, &FxSmokePuff::active);
}

// Brightness 64 falls by 2 a frame in fx_run_smoke_puffs and reaches 0 as the 32-frame timer runs
// out.
void fx_start_smoke_puff(FxSmokePuff& p) { puff_at_object(p, 128, 64, 7, 32); }

void fx_draw_smoke_puff(const FxSmokePuff& p) {
    const FxTarget row = fx_at_row(p.point[0], p.point[1], 3);
    fx_draw_mode(row, 0, 2, 960, 0, 0);
    puff_square(row, p.point, p.size, 2, plat_clut_word(160, 483), masked(p.colour_mask, p.brightness));
}

int fx_run_smoke_puffs() {
    sys_load_camera_view();
    // Puffs do not record which form they belong to; the mode of the object running them decides
    // how they move.
    const bool stream = g_current_object->mode == 0;
    FxSmokePuff* puffs = fx_scratch_records<FxSmokePuff>();
    int any = 0;
    for (int i = 0; puffs && i < FX_SMOKE_PUFFS; i++) {
        FxSmokePuff& p = puffs[i];
        if (!p.active) continue;
        any = 1;
        if (stream) {
            p.point[0] = fx_wrap_add(p.point[0], 0x2000);
            p.size = static_cast<int16_t>(p.size + 8);
        } else {
            // Round a circle of 1/16 cell a frame in the upright plane, while drifting on.
            const int32_t a = p.direction * 256;
            // A puff's direction never changes, so it flies straight while the sixteen together
            // open into a ring, 2 cells in radius after 32 frames. Direction 4 gives angle 1024, a
            // quarter turn: that puff climbs 16 height units a frame and moves along x only by the
            // common drift of 1/8 cell.
            p.point[0] = fx_wrap_add(p.point[0], 0x2000 + plat_geo_cos(a));
            p.point[2] = fx_wrap_add(p.point[2], plat_geo_sin(a) * 256);
        }
        p.brightness = static_cast<uint8_t>(p.brightness - 2);
        if (--p.timer == 0) p.active = 0;
        fx_draw_smoke_puff(p);
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Vent puffs (kind 143)

void fx_start_vent_puff(int vent) {
    const int i = fx_find_free_glow_puff();
    // A full record area or a vent outside the table drops the puff quietly.
    if (i < 0 || vent < 0 || vent >= 16) return;
    FxVentPuff& p = fx_scratch_records<FxVentPuff>()[i];
    const FxSmokeVent& v = g_smoke_vents[vent];
    p.owner = 1;
    p.phase = 0;
    p.timer = 0;
    p.brightness = 32;
    p.size = 128;
    // Vent positions are in 1/256 cell, so 6272 << 8 is 24.5 cells. A vent speed of 256 << 5 comes
    // to 1/8 cell a frame.
    p.point[0] = v.x << 8;
    p.point[1] = v.z << 8;
    p.point[2] = 0;
    p.velocity[0] = v.vx << 5;
    p.velocity[1] = v.vz << 5;
    p.velocity[2] = 0;
}

// Shuffles all sixteen vent numbers by random swaps and takes the first k. The array stays a
// permutation, so one wave never uses the same vent twice, which separate random picks could do.
void fx_start_random_vents(int k) {
    int order[16];
    for (int i = 0; i < 16; i++) order[i] = i;
    for (int n = 0; n < 16; n++) {
        const int a = plat_rand() & 15;
        const int b = plat_rand() & 15;
        std::swap(order[a], order[b]);
    }
    for (int i = 0; i < k && i < 16; i++) fx_start_vent_puff(order[i]);
}

void fx_draw_vent_puff(const FxVentPuff& p) {
    const uint8_t b = p.brightness;
    // Red is strongest and blue weakest, for a warm tint: brightness 96 gives 96, 72, 48.
    const FxColour c = {b, static_cast<uint8_t>(3 * (b >> 2)), static_cast<uint8_t>(b >> 1)};
    puff_square(fx_at_row(p.point[0], p.point[1], 3), p.point, p.size, 1, plat_clut_word(160, 483), c);
}

int fx_run_vent_puffs() {
    sys_load_camera_view();
    FxVentPuff* puffs = fx_scratch_records<FxVentPuff>();
    int any = 0;
    for (int i = 0; puffs && i < FX_VENT_PUFFS; i++) {
        FxVentPuff& p = puffs[i];
        if (!p.owner) continue;
        any = 1;
        if (p.phase == 0) {
            p.brightness = static_cast<uint8_t>(p.brightness + 4);
            // The timer is not reset between phases, so the second one ends at 32. Brightness
            // climbs from 32 to 96 in 16 frames and falls back to 32, where the puff is dropped.
            if (++p.timer == 16) p.phase = 1;
        } else {
            p.brightness = static_cast<uint8_t>(p.brightness - 4);
            if (++p.timer == 32) p.owner = 0;
        }
        p.point[0] = fx_wrap_add(p.point[0], p.velocity[0]);
        p.point[1] = fx_wrap_add(p.point[1], p.velocity[1]);
        p.size = static_cast<int16_t>(p.size + 8);
        // Looked up after the move, so the puff follows the ground at its new spot. This also
        // replaces the height of 0 it was started with before it is first drawn.
        p.point[2] = ground_word(p.point);
        fx_draw_vent_puff(p);
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Drift puffs (kind 144): byte 0 the owning object's id, 0 free.

FxDriftPuff* fx_drift_puffs() { return fx_scratch_records<FxDriftPuff>(); }

// Frees the records of every owner at once, so it must not be called while another drifting smoke
// is live.
void fx_clear_drift_puffs() { fx_free_all(fx_drift_puffs(), FX_DRIFT_PUFFS, &FxDriftPuff::owner); }

FxDriftPuff* fx_find_free_drift_puff() { return fx_first_free(fx_drift_puffs(), FX_DRIFT_PUFFS, &FxDriftPuff::owner); }

void fx_start_drift_puff() {
    const EffectObject& o = *g_current_object;
    FxDriftPuff* p = fx_find_free_drift_puff();
    // An object with id 0 may not start puffs, because its records would still count as free.
    if (!p || o.kind == 0) return;
    p->owner = o.kind;
    p->phase = 0;
    p->timer = 0;
    p->brightness = 128;
    p->size = 128;
    p->point[0] = o.x;
    p->point[1] = o.z;
    p->point[2] = 0;
    // 6144 is 3/32 of a cell, which carries a puff 3 cells along x in its 32 frames.
    p->velocity[0] = 6144;
    p->velocity[1] = 0;
    p->velocity[2] = 0;
}

void fx_draw_drift_puff(const FxDriftPuff& p) {
    const uint8_t b = p.brightness;
    puff_square(fx_to_layer(1), p.point, p.size, 1, plat_clut_word(160, 483), {b, b, b});
}

namespace {

// The phases: swell, fade, then shrink twice; the frame count runs on through all four.
void drift_phase(FxDriftPuff& p) {
    static constexpr uint8_t k_phase_end[4] = {8, 16, 24, 32};
    // fx_run_drift_puffs adds another 8 each frame, so the net steps are 12, 8, -8 and -8. Size
    // goes from 128 to 224, 288, 224 and ends at 160.
    static constexpr int8_t k_size_step[4] = {4, 0, -16, -16};
    // Keeps a phase outside the tables from being used as an index.
    if (p.phase > 3) return;
    const uint8_t phase = p.phase;
    p.size = static_cast<int16_t>(p.size + k_size_step[phase]);
    // Brightness falls only in this phase, from 128 to 64, and stays there until the puff ends.
    if (phase == 1) p.brightness = static_cast<uint8_t>(p.brightness - 8);
    if (++p.timer != k_phase_end[phase]) return;
    // The record is freed here but the caller still draws it this frame.
    if (phase == 3) p.owner = 0;
    else p.phase++;
}

}  // namespace

int fx_run_drift_puffs() {
    sys_load_camera_view();
    const uint8_t id = g_current_object->kind;
    FxDriftPuff* puffs = fx_drift_puffs();
    int any = 0;
    // Id 0 would match every free record, so the loop is skipped for it.
    for (int i = 0; puffs && id != 0 && i < FX_DRIFT_PUFFS; i++) {
        FxDriftPuff& p = puffs[i];
        // Several smokes can share the records. Each steps only its own puffs, so none is moved
        // twice in a frame.
        if (p.owner != id) continue;
        any = 1;
        drift_phase(p);
        p.size = static_cast<int16_t>(p.size + 8);
        p.point[0] = fx_wrap_add(p.point[0], p.velocity[0]);
        p.point[1] = fx_wrap_add(p.point[1], p.velocity[1]);
        p.point[2] = ground_word(p.point);
        fx_draw_drift_puff(p);
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// The kinds

namespace {

// Counts down before testing, so a preset of 60 is done on the sixtieth call.
bool timer_done(EffectObject& o) { return --o.step_frames == 0; }

// Kind 108
void puff_burst_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    // The burst has a fixed place, 11.5 by 84.5 cells at height 256. It must be set before
    // fx_init_glow_puffs, which copies the object's position into each puff.
    o.x = 0xB8000;
    o.z = 0x548000;
    o.height = 0x1000000;
    fx_init_glow_puffs();
    fx_next_state();
}

void puff_burst_run(EffectObject&) {
    if (!fx_run_burst_puffs()) fld_deactivate_current();
}

const StateFn k_puff_burst[] = {puff_burst_start, puff_burst_run};

// Kind 110: vel_x the rise speed of the next puff.
constexpr int32_t GLOW_RISE = 0x200000;

// Puffs are skipped when no record is free. The rise is written last because fx_start_rising_puff
// sets it to 0.
void rising_puff_at(int32_t rise) {
    const int i = fx_find_free_glow_puff();
    if (i < 0) return;
    FxGlowPuff& p = fx_glow_puffs()[i];
    fx_start_rising_puff(p);
    p.rise = rise;
}

void glow_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    g_player_flags |= PLAYER_FLAG_GLOW;
    // This fills every record with a white puff of 4 frames, so green puffs due before those end
    // find no free record.
    fx_init_glow_puffs();
    o.step_frames = 180;
    fx_next_state();
}

void glow_rise(EffectObject& o) {
    // Only one puff is started every fourth frame; the moving and drawing are done by
    // fx_run_rising_glow after the state returns.
    if ((g_frame_counter & 3) == 0) rising_puff_at(GLOW_RISE);
    if (!timer_done(o)) return;
    o.velocity_x = GLOW_RISE;
    o.step_frames = 64;
    fx_next_state();
}

void glow_slow(EffectObject& o) {
    if ((g_frame_counter & 3) == 0) {
        // Each new puff rises one height unit a frame slower than the one before: 31, then 30, and
        // so on. Puffs already in the air keep their own speed.
        o.velocity_x = fx_wrap_sub(o.velocity_x, 0x10000);
        rising_puff_at(o.velocity_x);
    }
    if (timer_done(o)) fx_next_state();
}

void glow_end(EffectObject&) {
    // This run comes on top of the one in fx_run_rising_glow, so in this state the remaining puffs
    // move, grow and fade two steps a frame.
    if (fx_run_rising_puffs()) return;
    fld_deactivate_current();
    g_player_flags &= static_cast<uint16_t>(~PLAYER_FLAG_GLOW);
}

const StateFn k_rising_glow[] = {glow_start, glow_rise, glow_slow, glow_end};

// Kind 115: state 0 the stream, 1 the ring; substate the step within it.
constexpr uint16_t SOUND_SMOKE_STREAM = 524;
constexpr uint16_t SOUND_SMOKE_RING = 518;

void smoke_run_until_none(EffectObject&) {
    if (!fx_run_smoke_puffs()) fld_deactivate_current();
}

void stream_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    fx_clear_smoke_puffs();
    o.step_frames = 64;
    sys_play_sound_effect(SOUND_SMOKE_STREAM);
    // The step is kept in state, not advanced with fx_next_state, because the mode selects stream
    // or ring and has to stay as it is.
    o.state = 1;
}

void stream_emit(EffectObject& o) {
    // Tested before the countdown, so puffs start at 64, 60 and so on down to 4, sixteen in all.
    // With lives of 32 frames, no more than 8 of them are in use together.
    if ((o.step_frames & 3) == 0)
        if (FxSmokePuff* p = fx_find_free_smoke_puff()) fx_start_smoke_puff(*p);
    fx_run_smoke_puffs();
    if (timer_done(o)) o.state = 2;
}

void ring_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    // The first ring of a pair empties the records; the second adds its puffs beside them.
    if (o.parameter != 0) fx_clear_smoke_puffs();
    // Sixteen directions 256 apart make a full turn of 4096. If the records run out, the ring is
    // left with a gap.
    for (uint8_t i = 0; i < 16; i++) {
        FxSmokePuff* p = fx_find_free_smoke_puff();
        if (!p) break;
        fx_start_smoke_puff(*p);
        p->size = 128;
        p->direction = i;
    }
    sys_play_sound_effect(SOUND_SMOKE_RING);
    o.state = 1;
}

const StateFn k_smoke_stream[] = {stream_start, stream_emit, smoke_run_until_none};
const StateFn k_smoke_ring[] = {ring_start, smoke_run_until_none};

void smoke_stream(EffectObject& o) { dispatch(k_smoke_stream, o.state, o); }
void smoke_ring(EffectObject& o) { dispatch(k_smoke_ring, o.state, o); }

const StateFn k_dark_smoke[] = {smoke_stream, smoke_ring};

// Kind 143: screen_x the wave counter, screen_y the delay to the next wave.
void vents_run_for(EffectObject& o) {
    fx_run_vent_puffs();
    if (timer_done(o)) fx_next_state();
}

void vents_run_until_none(EffectObject&) {
    if (!fx_run_vent_puffs()) fx_next_state();
}

// Indexed by mode, and each entry moves on to the next with fx_next_state, so their order is the
// script: three fixed vents, ten random pairs, a pause until the air is clear, then waves that
// swell and die down.
const StateFn k_vent_smoke[] = {
    [](EffectObject& o) {
        if (!fx_claim_scratch_or_end(o)) return;
        fx_free_all(fx_scratch_records<FxVentPuff>(), FX_VENT_PUFFS, &FxVentPuff::owner);
        fx_next_state();
    },
    [](EffectObject& o) {
        for (int vent : {6, 9, 13}) fx_start_vent_puff(vent);
        o.step_frames = 60;
        fx_next_state();
    },
    vents_run_for,
    [](EffectObject& o) {
        o.step_frames = 150;
        fx_next_state();
    },
    [](EffectObject& o) {
        // The count runs from 150, so pairs start at 150, 135 and on down to 15. The test must
        // come before vents_run_for, which lowers the count.
        if (o.step_frames % 15 == 0) fx_start_random_vents(2);
        vents_run_for(o);
    },
    vents_run_until_none,
    [](EffectObject& o) {
        o.screen_x = 0;
        o.screen_y = 0;
        fx_next_state();
    },
    [](EffectObject& o) {
        const int n = o.screen_x;
        // The wave counter is in frames: level 0 lasts 60, levels 1 and 2 last 120 each, and
        // levels 3 and 4 last 60 each.
        const int level = n < 60 ? 0 : n < 180 ? 1 : n < 300 ? 2 : n < 360 ? 3 : 4;
        // A wave takes a frame of its own before the delay counts down, so a delay of 30 puts
        // waves 31 frames apart: at 0, 31 and 62, the last already at level 1. A change of level
        // is felt only when the running delay is over.
        if (o.screen_y == 0) {
            fx_start_random_vents(g_smoke_wave_counts[level]);
            o.screen_y = g_smoke_wave_delays[level];
        } else {
            o.screen_y--;
        }
        fx_run_vent_puffs();
        if (++o.screen_x >= 420) fx_next_state();
    },
    [](EffectObject&) {
        if (!fx_run_vent_puffs()) fld_deactivate_current();
    },
};

// Kind 144: param the owner id of its puffs.
bool another_drifting_smoke(const EffectObject& self) {
    // Looks for a live object of the same kind other than this one, whose puffs would be lost if
    // the records were emptied.
    for (const EffectObject& e : g_effect_objects)
        if (&e != &self && e.flags != 0 && e.slot == 144) return true;
    return false;
}

void drift_start(EffectObject& o) {
    if (!fx_claim_scratch_or_end(o)) return;
    // Records no live kind-144 object owns may hold another kind's bytes: start from empty.
    if (!another_drifting_smoke(o)) fx_clear_drift_puffs();
    o.step_frames = 128;
    // Id 0 marks a free record, so the count steps over every multiple of 256.
    if ((++g_smoke_owner_count & 0xFF) == 0) ++g_smoke_owner_count;
    // Overwrites the object's own parameter, and must happen before drift_emit, since starting and
    // running puffs both read the id from here. After 255 comes 257, whose low byte is 1.
    o.kind = static_cast<uint8_t>(g_smoke_owner_count);
    fx_next_state();
}

void drift_emit(EffectObject& o) {
    if ((o.step_frames & 3) == 0) fx_start_drift_puff();
    if (timer_done(o)) fx_next_state();
    // Run after the start so a new puff gets its ground height before it is drawn, and also in the
    // frame that changes state so no frame is left out.
    fx_run_drift_puffs();
}

void drift_fade(EffectObject&) {
    if (!fx_run_drift_puffs()) fld_deactivate_current();
}

const StateFn k_drifting_smoke[] = {drift_start, drift_emit, drift_fade};

}  // namespace

void fx_run_puff_burst() { dispatch(k_puff_burst, g_current_object->mode, *g_current_object); }
void fx_run_rising_glow() {
    EffectObject& o = *g_current_object;
    // The states mostly just start puffs; the run below moves and draws them every frame whichever
    // state is active.
    dispatch(k_rising_glow, o.mode, o);
    fx_run_rising_puffs();
}
void fx_run_dark_smoke() { dispatch(k_dark_smoke, g_current_object->mode, *g_current_object); }
void fx_run_vent_smoke() { dispatch(k_vent_smoke, g_current_object->mode, *g_current_object); }
void fx_run_drifting_smoke() { dispatch(k_drifting_smoke, g_current_object->mode, *g_current_object); }
