// Rising dark motes (kind 129): small dark motes rise from 16 fixed cells, flickering and
// speeding up, until cue 12; then the last ones die out. The mote table and its helpers are
// shared with the rising sparks (kind 171).
#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/motes.h"
#include "effects/scene_effects.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// ---------------------------------------------------------------------------------------------
// The mote table

constexpr int32_t MOTE_RISE_STEP = 0x20000;

FxMote* fx_claim_motes() { return reinterpret_cast<FxMote*>(fx_claim_effect_scratch(FX_SCRATCH_MOTES)); }

FxMote* fx_mote_table() { return reinterpret_cast<FxMote*>(fx_effect_scratch()); }

void fx_clear_motes() {
    FxMote* motes = fx_mote_table();
    if (!motes) return;
    for (int i = 0; i < FX_MOTE_COUNT; i++) motes[i].active = motes[i].state = motes[i].life = 0;
}

FxMote* fx_find_free_mote() {
    FxMote* motes = fx_mote_table();
    if (!motes) return nullptr;
    for (int i = 0; i < FX_MOTE_COUNT; i++)
        if (motes[i].active == 0) return &motes[i];
    return nullptr;
}

void fx_emitter_point(uint8_t cx, uint8_t cz, int32_t point[3]) {
    point[0] = cx << 16;
    point[1] = cz << 16;
    point[2] = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(point[0], point[1])) << 16);
}

// Somewhere in the cell before the corner: -0x10000 .. -0x100 from it.
static int32_t in_cell_before(int32_t corner) { return fx_wrap_add(corner, ((plat_rand() & 255) - 256) * 256); }

void fx_emit_mote_pair(uint8_t& countdown, const int32_t point[3]) {
    const uint8_t d = countdown--;
    if (d != 0) return;
    for (int k = 0; k < 2; k++) {
        FxMote* m = fx_find_free_mote();
        if (!m) continue;
        m->active = 1;
        m->life = static_cast<uint8_t>((plat_rand() & 31) + 32);
        m->point[0] = in_cell_before(point[0]);
        m->point[1] = in_cell_before(point[1]);
        m->point[2] = point[2];
        m->rise_speed = 0;
        m->blink = static_cast<uint8_t>(plat_rand() & 1);
    }
    countdown = static_cast<uint8_t>(plat_rand() & 7);
}

bool fx_run_motes(void (*draw)(const FxMote& mote)) {
    FxMote* motes = fx_mote_table();
    if (!motes) return false;
    sys_load_camera_view();
    bool any = false;
    for (int i = 0; i < FX_MOTE_COUNT; i++) {
        FxMote& m = motes[i];
        if (!m.active) continue;
        any = true;
        m.rise_speed = fx_wrap_add(m.rise_speed, MOTE_RISE_STEP);
        m.point[2] = fx_wrap_add(m.point[2], m.rise_speed);
        m.blink ^= 1;
        draw(m);
        // Drawn in its last frame too.
        if (--m.life == 0) m.active = m.state = 0;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Kind 129

constexpr uint8_t MOTES_STOP_CUE = 12;

// 16 records directly after the 256 motes.
struct FxMoteEmitter {
    uint8_t active;
    uint8_t state;
    uint8_t delay;      // frames until the next pair of motes
    uint8_t unused_3;
    int32_t point[3];   // a cell corner and the ground height word there
};
static_assert(sizeof(FxMoteEmitter) == FX_MOTE_EMITTER_SIZE);

// The emitters' cells (x, z).
static const uint8_t g_mote_emitter_cells[FX_MOTE_EMITTER_COUNT][2] = {
    {12, 35}, {15, 33}, {17, 38}, {14, 36}, {18, 36}, {17, 32}, {15, 30}, {15, 38},
    {13, 31}, {15, 35}, {16, 37}, {17, 29}, {14, 29}, {16, 39}, {13, 35}, {19, 36},
};

static FxMoteEmitter* mote_emitters() {
    return reinterpret_cast<FxMoteEmitter*>(fx_mote_table() + FX_MOTE_COUNT);
}

static void fx_init_mote_emitters() {
    FxMoteEmitter* e = mote_emitters();
    for (int i = 0; i < FX_MOTE_EMITTER_COUNT; i++) {
        e[i].active = 1;
        e[i].state = 0;
        plat_rand();  // drawn and not used
        e[i].delay = static_cast<uint8_t>(plat_rand() & 31);
        fx_emitter_point(g_mote_emitter_cells[i][0], g_mote_emitter_cells[i][1], e[i].point);
    }
}

static bool fx_run_mote_emitters() {
    FxMoteEmitter* e = mote_emitters();
    bool any = false;
    for (int i = 0; i < FX_MOTE_EMITTER_COUNT; i++) {
        if (!e[i].active) continue;
        any = true;
        fx_emit_mote_pair(e[i].delay, e[i].point);
    }
    return any;
}

// A black pixel and, subtracted around it, a 3 x 3 square of grey 8; shown every other frame.
static void fx_draw_dark_mote(const FxMote& m) {
    if (m.blink != 1) return;
    const VertXYZ p = fx_project_point(m.point[0], m.point[1], m.point[2]);
    const FxTarget row = fx_at_row(m.point[0], m.point[1]);
    fx_draw_pixel(row, p.x, p.y, FX_BLACK, false);
    fx_draw_mode(row, 0, 2, 960, 0, 0);
    fx_draw_tile(row, p.x - 1, p.y - 1, 3, 3, {8, 8, 8}, true);
}

static bool fx_run_dark_motes() { return fx_run_motes(fx_draw_dark_mote); }

static void rising_motes_start(EffectObject& o) {
    if (!fx_claim_motes()) {
        fld_deactivate_current();
        return;
    }
    fx_clear_motes();
    fx_init_mote_emitters();
    o.mode = 1;
}

static void rising_motes_run(EffectObject& o) {
    if (g_script_scratch[0] == MOTES_STOP_CUE) o.mode = 2;  // this frame still runs in full
    fx_run_mote_emitters();
    fx_run_dark_motes();
}

static void rising_motes_die_out(EffectObject&) {
    if (!fx_run_dark_motes()) fld_deactivate_current();
}

static void (*const k_rising_motes_states[])(EffectObject&) = {rising_motes_start, rising_motes_run,
                                                               rising_motes_die_out};

void fx_run_rising_motes() { dispatch(k_rising_motes_states, g_current_object->mode, *g_current_object); }
