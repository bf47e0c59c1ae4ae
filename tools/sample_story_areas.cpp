#include "tools/sample_story_areas.h"

#include "core/data/data_files.h"
#include "support/builders/move_script_assembler.h"
#include "tools/sample_area_parts.h"

namespace {

// Waits about `frames` frames: a pause of 15 repeated. Each wait needs its own mark.
void wait_frames(MoveScriptAssembler& s, const std::string& mark, int frames) {
    s.mark(mark).pause(15).loop_to(mark, static_cast<uint8_t>(frames / 15));
}

// A message that closes by itself after a second: code 0x16 with its delay.
std::string self_closing(const std::string& text) { return text + "{b:22}{b:30}"; }

// Texts by number: the ones named, the others short fillers.
std::vector<std::string> texts(int count, const std::vector<std::pair<int, std::string>>& named) {
    std::vector<std::string> t;
    for (int n = 0; n < count; ++n) t.push_back("TEXT " + std::to_string(n));
    for (const auto& [n, text] : named) t[static_cast<size_t>(n)] = text;
    return t;
}

EncounterRegion zone(uint8_t x0, uint8_t x1, uint8_t z) { return EncounterRegion{x0, 0, x1, 255, 0, z, 255, 0}; }

// ---- Area 24: a new game's first battle. The first visit's view script gives the lights their
// cues (12, then 17 after the scene's own count); the return's cast script the ones of the
// battle (4, 5, 7) once the scene has said 1.

constexpr uint8_t AREA24_W = 104, AREA24_D = 24;

KitBytes area24_first_cues() {
    MoveScriptAssembler s;
    wait_frames(s, "ramp", 170);
    s.scratch_set(0, 12).scratch_wait(0, 13);
    wait_frames(s, "lights", 30);
    return s.scratch_set(0, 17).halt().bytes();
}

KitBytes area24_battle_cues() {
    MoveScriptAssembler s;
    s.scratch_wait(0, 1);
    wait_frames(s, "music", 30);
    s.scratch_set(0, 4);
    wait_frames(s, "shake", 30);
    s.scratch_set(0, 5);
    wait_frames(s, "battle", 60);
    return s.scratch_set(0, 7).halt().bytes();
}

// The first battle's two foes, formation enemies 0 and 1 (kind 7, the battle index in the last
// byte), stand three cells before the party's return spot once the scene has brought it back
// (module flag 4) and until the battle has been asked for (flag 5, which the save keeps: the
// battle hides them only until the area is loaded again); idle, facing the party.
constexpr uint8_t AREA24_FOE_Z = 14;
constexpr uint8_t AREA24_FOE_X[2] = {97, 101};
constexpr uint8_t FIRST_BATTLE_GROUP_ROW = 4;
constexpr uint8_t FLAG_BACK_IN_AREA24 = 4, FLAG_FIRST_BATTLE = 5;

KitBytes area24_foes() {
    KitBytes b = {0xF0, 2, FLAG_BACK_IN_AREA24, 0xF1, 2, FLAG_FIRST_BATTLE};
    for (uint8_t i = 0; i < 2; i++) {
        const KitBytes foe = {0x74, 0, SAMPLE_SCRIPTED_FOE_SPRITE, 1, 1, 0, AREA24_FOE_X[i], 0, AREA24_FOE_Z, 6, 0, 0, 0x40, 0, 0, 0, i};
        b.insert(b.end(), foe.begin(), foe.end());
    }
    b.insert(b.end(), {0xFE, 0xFE, 0xFF});
    return b;
}

void area24(AreaSpec& a) {
    a.encounter_regions = {zone(0, 255, 1)};
    a.placement_script = area24_foes();
    // Cast script n gives the member the party move script its second byte names. The scene runs
    // 0 (the arrival), 1 (the return: the battle's cues), 6 (after the battle: the walk is the
    // player's again) and, for the other
    // zones' scenes, 2 to 5; the return's load runs 3 again over 1 (the entry byte 3 with the
    // party placed by a cast script), so 3 gives the battle's cues too.
    a.cast_scripts = {{0x40, 0}, {0x40, 1}, {0x40, 0}, {0x40, 1}, {0x40, 0}, {0x40, 0}, {0x40, 2}};
    // Move script 2 ends at once (0xEF: the party script is over), which gives the player back the
    // party after the battle.
    a.party_move_scripts = {{0xFF}, area24_battle_cues(), {0xEF, 0xFF}};
    a.view_scripts = {area24_first_cues()};
}

// ---- Area 4: the opening's first area. The party arrives in zone 0 and comes back at x 68 in
// zone 2, where an actor gives the camera its cue (s2 0x23) and then the change to area 31 (s3
// 0x60).

constexpr uint8_t AREA4_W = 72, AREA4_D = 16;

KitBytes area4_cues() {
    MoveScriptAssembler s;
    s.test(0x04, 2, 8, MoveScriptAssembler::Target::label(1), MoveScriptAssembler::Target::label(2));
    s.label(1);
    wait_frames(s, "arrive", 60);
    s.scratch_set(2, 0x23);
    wait_frames(s, "pan", 120);
    s.scratch_set(3, 0x60).halt();
    return s.label(2).halt().bytes();
}

void area4(AreaSpec& a) {
    a.encounter_regions = {zone(0, 47, 0), zone(48, 255, 2)};
    // Kind 0 at (66, 4) facing 2, mode 4 running move script 0.
    a.placement_script = {0x02, 0, SAMPLE_ACTOR_SPRITE, 0, 1, 1, 0, 66, 0, 4, 4, 3, 0, 0, 0, 0, 0, 0xFF};
    a.move_scripts = {area4_cues()};
}

// ---- Area 31: the passage, which the opening plays on its own timers.

constexpr uint8_t AREA31_W = 16, AREA31_D = 48;

// ---- Area 2: the camera draws back. The first visit's view script gives the scene's cues one
// after another, each after the part before it has had its time.

constexpr uint8_t AREA2_W = 56, AREA2_D = 72;

KitBytes area2_cues() {
    MoveScriptAssembler s;
    s.scratch_set(0, 3);
    wait_frames(s, "messages", 240);
    s.scratch_set(0, 4);
    wait_frames(s, "ramp", 330);
    s.scratch_set(0, 5);
    wait_frames(s, "tilt", 105);
    s.scratch_set(0, 8);
    wait_frames(s, "close", 540);
    return s.scratch_set(0, 11).halt().bytes();
}

void area2(AreaSpec& a) { a.view_scripts = {area2_cues()}; }

}  // namespace

void sample_story_area_specs(AreaTableBuilder& areas) {
    area24(areas[24]);
    area4(areas[4]);
    areas[31].encounter_regions = {zone(0, 255, 0)};
    area2(areas[2]);
}

bool sample_write_story_area_files(const std::string& root) {
    const std::vector<SpriteSheetEntry> sheet = sample_actor_sheet();
    auto write = [&](int area, uint8_t w, uint8_t d, const std::vector<std::string>& text) {
        return sample_write_area_file(sample_dat_path(root, DAT_FIRST_AREA_FILE + area), sample_base_map(w, d),
                                      sample_area_text(text), sheet);
    };
    std::vector<SpriteSheetEntry> battle_sheet = sheet;
    battle_sheet.push_back(sample_scripted_foe_sheet_entry());
    return sample_write_area_file(sample_dat_path(root, DAT_FIRST_AREA_FILE + 24), sample_base_map(AREA24_W, AREA24_D),
                                  sample_area_text(texts(1, {{0, "SAMPLE AREA 24"}})), battle_sheet,
                                  sample_scripted_enemy_tables(FIRST_BATTLE_GROUP_ROW, 2)) &&
           write(4, AREA4_W, AREA4_D, texts(18, {{16, "SAMPLE OPENING"}, {17, "SAMPLE AREA 4"}})) &&
           write(31, AREA31_W, AREA31_D, texts(4, {{2, "SAMPLE PASSAGE"}, {3, "SAMPLE AREA 31"}})) &&
           write(2, AREA2_W, AREA2_D,
                 texts(5, {{1, self_closing("SAMPLE MESSAGE 1")}, {2, self_closing("SAMPLE MESSAGE 2")},
                           {3, "SAMPLE AREA 2"}, {4, "SAMPLE END"}}));
}
