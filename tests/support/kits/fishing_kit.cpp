/*
 * Puts the fishing game into a known state and steps it one pass at a time, noting which sounds
 * were started in each pass. fishing_kit_reset fills the globals and the data image, then starts a
 * thread that dispatches the current game mode. fishing_pass sets the pad, runs a pass and adds
 * its sounds to g_fishing_kit; the helpers that tap, wait or get the angler ready go through it,
 * so their passes are logged too. fishing_kit_end resets the threads and the sound driver.
 */
#include "support/kits/fishing_kit.h"

#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/game_loop.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_texts.h"
#include "extras/extras.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/sound/sound_output.h"
#include "platform/threads.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/sound_bank_builder.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/pad_kit.h"

FishingKit g_fishing_kit;

namespace {

constexpr int32_t CELL = 0x10000;
constexpr uint8_t KIT_FISHING_MODEL = 3;
constexpr uint8_t KIT_FISHING_PAGE = 12;

// The fishing's sounds (bank 2) on channels 0..13, the menus' (bank 1) on 14..22: each cue
// loops on a channel of its own, so a pass can tell which of them started.
constexpr uint16_t FISHING_SOUND_FIRST = 512;
constexpr int FISHING_SOUND_CUES = 14;
constexpr uint16_t MENU_SOUND_FIRST = 256;
constexpr int MENU_SOUND_CUES = 9;

void install_sound_probe() {
    plat_init_sound(nullptr);
    SoundBankBuilder fishing;
    fishing.sample(0, wave_image(16));
    for (int c = 0; c < FISHING_SOUND_CUES; c++) fishing.cue(c, {sound_voice(0, static_cast<uint32_t>(c), true)});
    // The bank is the high byte of the first sound id: 512 >> 8 is 2, and 256 >> 8 is 1 for the
    // menus. Menu cue 2, id 258, therefore plays on channel 14 + 2 = 16.
    fishing.install(FISHING_SOUND_FIRST >> 8);
    SoundBankBuilder menus;
    menus.sample(0, wave_image(16));
    for (int c = 0; c < MENU_SOUND_CUES; c++)
        menus.cue(c, {sound_voice(0, static_cast<uint32_t>(FISHING_SOUND_CUES + c), true)});
    menus.install(MENU_SOUND_FIRST >> 8);
    sys_stop_sound_effects();
}

// A busy channel means its cue was started since the last check. Stopping everything afterwards is
// essential, because the cues loop and would otherwise be logged again in every later pass. A cue
// started twice within one pass gives a single entry.
void record_sounds() {
    for (int c = 0; c < FISHING_SOUND_CUES; c++)
        if (g_sound_channels[c]) g_fishing_kit.sounds.push_back({g_fishing_kit.pass, static_cast<uint16_t>(FISHING_SOUND_FIRST + c)});
    for (int c = 0; c < MENU_SOUND_CUES; c++)
        if (g_sound_channels[FISHING_SOUND_CUES + c])
            g_fishing_kit.sounds.push_back({g_fishing_kit.pass, static_cast<uint16_t>(MENU_SOUND_FIRST + c)});
    sys_stop_sound_effects();
}

// Every sheet the angler, the lures, the fish and the result sprite use, on one model.
void load_sprite_fixture() {
    std::memset(g_data_image + DATA_MODEL_TABLE, 0, DATA_FIELD_MAP - DATA_MODEL_TABLE);
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
    KitSequence s;
    // Every frame lasts one step, and u moves on by 8 per frame, starting over after eight: frame
    // 9 has u 8 again.
    for (int i = 0; i < FISHING_KIT_PAIRS; i++) {
        s.pairs.push_back({1, static_cast<uint8_t>(i)});
        s.frames.push_back(kit_frame({{0, -8, -16, static_cast<int>(8 * (i % 8)), 0}}));
    }
    ObjectDataBuilder models;
    models.model(KIT_FISHING_MODEL).assign(12, s);
    const KitBytes table = models.bytes();
    std::memcpy(g_data_image + DATA_MODEL_TABLE, table.data(), table.size());
    std::vector<uint16_t> ids = {71, 509, 43};
    for (const LureRecord& l : g_lure_records) ids.push_back(l.sprite_id);
    for (const FishKind& k : g_fish_kinds) {
        ids.push_back(k.swim_sprite);
        ids.push_back(k.leap_sprite);
    }
    std::vector<SpriteSheetEntry> sheet;
    // Lures and fish may share a sprite, so an id already in the sheet is skipped and each sprite
    // has one entry.
    for (uint16_t id : ids) {
        bool known = false;
        for (const SpriteSheetEntry& e : sheet) known = known || e.sprite_id == id;
        if (!known) sheet.push_back({id, FISHING_KIT_LEADER_CLUT, 0, KIT_FISHING_PAGE, 0, 2, KIT_FISHING_MODEL});
    }
    const KitBytes b = kit_sprite_sheet(sheet);
    // The count takes the four bytes before the table, so that the entries begin exactly where
    // g_area_sprite_table points.
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, b.data(), b.size());
}

void load_fishing_map() {
    FieldMapBuilder map(32, 72);
    // Rows from z 63 on are shore, where the angler stands at z 65; the rows before them are water
    // bottom. Corner bytes hold heights in steps of 32, hence the division.
    for (int z = 0; z < 72; z++)
        for (int x = 0; x < 32; x++) map.flat(x, z, static_cast<int8_t>(z >= 63 ? FISHING_KIT_SHORE / 32 : FISHING_KIT_BOTTOM / 32));
    fx_kit_load_map(map);
}

void load_texts() {
    std::memset(g_fishing_texts, 0, sizeof g_fishing_texts);
    for (int i = 0; i < FISHING_TEXT_COUNT; i++) {
        // The text tells its own index: "T0", "T1" and on for banners, one mark each for the next
        // few, then the name and the numbered tabs.
        std::string t = i < BANNER_TEXT_COUNT ? "T" + std::to_string(i)
                        : i < FISHING_TEXT_KIND22_NAME ? std::string(1, "*+!?"[i - BANNER_TEXT_COUNT])
                        : i == FISHING_TEXT_KIND22_NAME ? "Rare"
                                                        : "Tab" + std::to_string(i - FISHING_TEXT_TAB);
        const std::vector<uint8_t> bytes = glyph_text(t);
        std::memcpy(g_fishing_texts[i], bytes.data(), bytes.size());
    }
    std::memcpy(g_fish_kind22_name, g_fishing_texts[FISHING_TEXT_KIND22_NAME], sizeof g_fish_kind22_name);
    // Area texts "A<n>", so that a drawing shows which text it is.
    uint32_t at = 2 * FISHING_KIT_AREA_TEXTS;
    // Each table entry is a 2-byte offset, low byte first. The texts start 2 *
    // FISHING_KIT_AREA_TEXTS bytes into the data image and follow one another without gaps.
    for (uint16_t n = 0; n < FISHING_KIT_AREA_TEXTS; n++) {
        const std::vector<uint8_t> bytes = glyph_text("A" + std::to_string(n));
        g_data_image[DATA_AREA_TEXT_TABLE + 2u * n] = static_cast<uint8_t>(at);
        g_data_image[DATA_AREA_TEXT_TABLE + 2u * n + 1] = static_cast<uint8_t>(at >> 8);
        std::memcpy(g_data_image + at, bytes.data(), bytes.size());
        at += static_cast<uint32_t>(bytes.size());
    }
}

void place_angler() {
    PartyActor& a = g_party_actors[0];
    std::memset(&a, 0, sizeof a);
    a.head.flags = OBJ_ACTIVE;
    a.head.mode = 9;  // the angler's leader mode
    a.head.x = 15 * CELL;
    a.head.z = 65 * CELL;
    a.character.character_id = 0;
    g_party_count = 1;
    // fld_set_sprite_sheet is given an id and no object, so the angler has to be the current
    // object before the call.
    g_current_object = &a.head;
    fld_set_sprite_sheet(71);
    // A row of the image holds eight palettes of 32 colours: palette 10 would be row 1, colours 64
    // to 95. The colours all differ, so a drawn one can be traced to its place.
    for (int i = 0; i < 32; i++)
        g_clut_image[FISHING_KIT_LEADER_CLUT / 8][(FISHING_KIT_LEADER_CLUT % 8) * 32 + i] = static_cast<uint16_t>(0x100 + i);
}

// Runs until the threads are reset. The sleep gives control back after each dispatch, and the mode
// is read afresh every time round, so a change of mode takes effect on the next turn.
void modes_thread() {
    for (;;) {
        dispatch(g_game_mode_table, g_game_mode);
        plat_thread_sleep(1);
    }
}

}  // namespace

// The order matters: the log of the previous test is dropped first, the sprite sheet is loaded
// before place_angler asks for sheet 71, and the thread is created last, when all the state it
// reads is in place.
void fishing_kit_reset(uint8_t spot) {
    gameloop_reset_world();
    fx_kit_reset();
    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_fishing_kit = FishingKit{};
    load_fishing_map();
    load_sprite_fixture();
    load_texts();
    install_sound_probe();
    g_area_flags = AREA_FISHING;
    g_area_entry_index = spot;
    g_button_map[BUTTON_CONFIRM] = 0x0020;
    g_button_map[BUTTON_CANCEL] = 0x0040;
    place_angler();
    g_view_target_x = 15 * CELL;
    g_view_target_z = 60 * CELL;
    fld_init_map();
    // The spot's placement: the seven objects in their slots.
    for (uint8_t kind : {5, 2, 3, 15, 13, 12, 26}) fx_kit_place(kind);
    g_fishing_rod = 49;
    g_fishing_lure = 31;
    g_fishing_lure_count = 1;
    g_fishing_state = FishingState{};
    g_hooked_fish = FISH_NONE;
    g_game_mode = GAME_MODE_FISHING;
    g_game_submode = 0;
    g_frame_counter = 1;
    plat_create_thread(GAME_THREAD_SLOT, modes_thread);
}

// The threads go first, so that no mode code is left running when the sound driver is reset.
void fishing_kit_end() {
    plat_reset_threads();
    sys_reset_sound_driver();
}

// The pass number goes up before the pass runs, so its sounds carry that number. The answer refers
// to last_trace, which the next call overwrites; copy it to compare two passes.
const std::vector<std::string>& fishing_pass(uint16_t held) {
    kit_hold_pad(held);
    g_fishing_kit.pass++;
    g_fishing_kit.last_trace = gameloop_pass();
    g_frame_counter++;
    record_sounds();
    return g_fishing_kit.last_trace;
}

// The condition is tested after each pass, so one pass runs even if it already holds. A limit of 0
// runs none and answers false.
bool fishing_run_until(const std::function<bool()>& done, int limit, uint16_t held) {
    for (int i = 0; i < limit; i++) {
        fishing_pass(held);
        if (done()) return true;
    }
    return false;
}

// The second pass lets go of the button, so that another tap counts as a new press.
void fishing_tap(uint16_t button) {
    fishing_pass(button);
    fishing_pass(0);
}

// Pass `from` itself is included.
int fishing_sound_count(uint16_t id, int from) {
    int n = 0;
    for (const auto& [pass, sound] : g_fishing_kit.sounds) n += pass >= from && sound == id;
    return n;
}

// Tries seeds from 1 upwards and answers the first whose draws suit `want`. The search has no
// limit, so the condition must be one the generator can meet. The draws have moved g_rand_state on
// by then, so the caller has to store the answer there to get the same numbers again.
uint32_t fishing_seed_where(const std::function<bool(const std::vector<int>&)>& want, int draws) {
    for (uint32_t s = 1;; s++) {
        g_rand_state = s;
        std::vector<int> r;
        for (int i = 0; i < draws; i++) r.push_back(plat_rand());
        if (want(r)) return s;
    }
}

// False when the angler has not got there within 200 passes.
bool fishing_kit_to_ready() {
    return fishing_run_until([] { return mini_angler_head().state == ANGLER_READY && mini_angler_head().sub_state == 2; }, 200);
}
