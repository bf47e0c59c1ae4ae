/*
 * Writes the sample table set into a temporary directory, points the loader at it through
 * g_drive_prefix, and checks what the battle code reads back. The order is fixed: files first,
 * then the prefix, then the load, because the row and sound lookups answer from what the load took
 * in. The damaged cases replace a single table and expect program start-up to fail with one
 * message box naming it. The prefix outlives a test, as the party and flag globals do, so each
 * test clears it at its end.
 */
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/program_tables.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/display/battle_sounds.h"
#include "battle/display/gene_menu_table.h"
#include "battle/flow/battle_state.h"
#include "field/party/party_actor.h"
#include "support/builders/sound_bank_builder.h"
#include "core/data/table_file.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// Joins a table's name to the test directory, turning backslashes into slashes so that directories
// inside the name resolve on the host: A\B becomes dir/A/B.
std::string path_in(const TempDir& dir, const char* name) {
    std::string p = dir.path() + "/";
    for (const char* c = name; *c; c++) p += *c == '\\' ? '/' : *c;
    return p;
}

TEST(BattleTables, SampleTablesHoldTheShippedRows) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    EXPECT_EQ(btl_load_battle_tables(), nullptr);
    EXPECT_EQ(btl_formation(1).mode_flags, 79);
    // Row 55 is the last of 56, the row count the formation cases below use when the count is not
    // the fault. Its battle set, 37, is the one whose music is read next.
    EXPECT_EQ(btl_formation(55).battle_set, 37);
    EXPECT_EQ(btl_formation(200).mode_flags, 0);  // past the table: row 0
    EXPECT_EQ(btl_battle_set(37).music, 157);
    EXPECT_EQ(btl_battle_set(2).music, BATTLE_MUSIC_KEEP);
    EXPECT_EQ(btl_ability_record(5)->power, 15);
    EXPECT_EQ(btl_ability_record(0x240)->power, 0);  // an item id reads as the empty record
    g_drive_prefix.clear();
}

// Each case writes one damaged battle table over the sample set; start-up must refuse it and name
// the file.
TEST(BattleTables, DamagedTableIsRefusedWithItsName) {
    // `build` runs inside the loop, not while the list is made. `file` serves twice: it picks the
    // table to overwrite and is the text sought in the message box.
    struct Case {
        const char* what;
        const char* file;
        std::function<TableBuilder()> build;
    };
    // Makes equal rows; 56 of them with facing 0, group row 4 and battle set 1 are the good
    // values. Each formation case moves one argument away from these, as (56, 4, 4, 1) does with
    // the facing, so a refusal can be put down to that value.
    auto formations = [](int count, uint8_t facing, uint8_t group, uint8_t set) {
        TableBuilder t(sizeof(BattleFormation));
        for (int i = 0; i < count; i++) t.add(BattleFormation{5, facing, group, set});
        return t;
    };
    // Fields not set here stay zero. The wanted count is 228, so 227 tests the count alone, while
    // 0x81 and 0x8000 test single bits in tables of the right length.
    auto abilities = [](int count, uint8_t category, uint16_t flags) {
        TableBuilder t(sizeof(AbilityRecord));
        for (int i = 0; i < count; i++) {
            AbilityRecord r{};
            r.category = category;
            r.element_flags = flags;
            t.add(r);
        }
        return t;
    };
    // A script table that loads, changed by `damage`.
    auto script = [](void (*damage)(BattleScriptTable&)) {
        BattleScriptTable r{};
        // Each cycle list is a plain step 0 followed by a loop step at index 1 that goes back one,
        // to step 0. Going back two, as one case does, would land at -1, before the list's start.
        for (int n = 0; n < 2; n++) {
            r.cycle_steps[n] = 2;
            r.cycles[n][1][0] = CYCLE_LOOP;
            r.cycles[n][1][1] = 1;
        }
        r.closing_pose_count = 1;
        // Runs after the good values are in place, so that its change is not overwritten by them.
        damage(r);
        TableBuilder t(sizeof r);
        t.add(r);
        return t;
    };
    // A gene menu table that loads, changed by `damage`.
    auto genes = [](void (*damage)(GeneMenuTable&)) {
        GeneMenuTable r{};
        // A glyph takes two bytes, with 0x81 in the first, and the zero byte after the last glyph
        // ends the label. So 0x82 at offset 4 of label 0 covers its end, while 0 at offset 4 of
        // label 2 cuts it to two glyphs.
        for (int k = 0; k < 3; k++)
            for (int g = 0; g < k_gene_mode_label_glyphs[k]; g++) r.mode_labels[k][2 * g] = 0x81;
        // The first outline ends at once and the second at entry 3, the mark that one case
        // overwrites with 40.
        r.outlines[0][0].glyph = r.outlines[1][3].glyph = FRAME_LAYOUT_END;
        damage(r);
        TableBuilder t(sizeof r);
        t.add(r);
        return t;
    };
    const Case cases[] = {
        {"gene menu: a one-byte glyph in a label", GENE_MENU_TABLE_FILE,
         [&] { return genes([](GeneMenuTable& r) { r.mode_labels[1][2] = 0x41; }); }},
        {"gene menu: the third label one glyph short", GENE_MENU_TABLE_FILE,
         [&] { return genes([](GeneMenuTable& r) { r.mode_labels[2][4] = 0; }); }},
        {"gene menu: a label without its end", GENE_MENU_TABLE_FILE,
         [&] { return genes([](GeneMenuTable& r) { r.mode_labels[0][4] = 0x82; }); }},
        {"gene menu: an outline without its end", GENE_MENU_TABLE_FILE,
         [&] { return genes([](GeneMenuTable& r) { r.outlines[1][3].glyph = 40; }); }},
        {"gene menu: two records", GENE_MENU_TABLE_FILE, [&] {
             // The first record is undamaged, so a loader that looked at it alone would accept the
             // file; the fault is the count of two.
             TableBuilder t = genes([](GeneMenuTable&) {});
             t.add_record();
             return t;
         }},
        {"script table: a cycle list without its loop step", BATTLE_SCRIPT_TABLE_FILE,
         [&] { return script([](BattleScriptTable& r) { r.cycles[0][1][0] = 0; }); }},
        {"script table: a cycle list looping past its start", BATTLE_SCRIPT_TABLE_FILE,
         [&] { return script([](BattleScriptTable& r) { r.cycles[1][1][1] = 2; }); }},
        {"script table: 17 cycle steps", BATTLE_SCRIPT_TABLE_FILE,
         [&] { return script([](BattleScriptTable& r) { r.cycle_steps[0] = 17; }); }},
        {"script table: no closing pose", BATTLE_SCRIPT_TABLE_FILE,
         [&] { return script([](BattleScriptTable& r) { r.closing_pose_count = 0; }); }},
        {"script table: closing pose 7", BATTLE_SCRIPT_TABLE_FILE,
         [&] { return script([](BattleScriptTable& r) { r.closing_poses[0].pose = 7; }); }},
        {"script table: two records", BATTLE_SCRIPT_TABLE_FILE, [&] {
             TableBuilder t = script([](BattleScriptTable&) {});
             t.add_record();
             return t;
         }},
        {"formation rows short", BATTLE_FORMATION_TABLE_FILE, [&] { return formations(55, 0, 4, 1); }},
        {"formation facing 4", BATTLE_FORMATION_TABLE_FILE, [&] { return formations(56, 4, 4, 1); }},
        {"formation group row 8", BATTLE_FORMATION_TABLE_FILE, [&] { return formations(56, 0, 8, 1); }},
        {"formation battle set 41", BATTLE_FORMATION_TABLE_FILE, [&] { return formations(56, 0, 4, 41); }},
        {"battle sets of 8 bytes", BATTLE_SET_TABLE_FILE, [] {
             // The row count is right; only the record size is wrong.
             TableBuilder t(8);
             for (int i = 0; i < BATTLE_SET_COUNT; i++) t.add_record();
             return t;
         }},
        {"battle sets cut", BATTLE_SET_TABLE_FILE, [] {
             TableBuilder t(sizeof(BattleSet));
             for (int i = 0; i < BATTLE_SET_COUNT; i++) t.add_record();
             // Row count and row size are both right, which leaves the overridden offset as the
             // only damage.
             t.offset_override = 40;
             return t;
         }},
        {"abilities 227", ABILITY_TABLE_FILE, [&] { return abilities(227, 0, 0); }},
        {"ability category bit 0x80", ABILITY_TABLE_FILE, [&] { return abilities(228, 0x81, 0); }},
        {"ability flag bit 0x8000", ABILITY_TABLE_FILE, [&] { return abilities(228, 1, 0x8000); }},
        {"sounds short", BATTLE_SOUND_TABLE_FILE, [] {
             TableBuilder t(2);
             for (int i = 0; i < 25; i++) t.add_record();
             return t;
         }},
        {"cast voices past the file", CAST_VOICE_TABLE_FILE, [] {
             TableBuilder t(sizeof(CastVoiceList));
             // Speaker 3 claims 100 entries from offset 16, though no entry data was added to the
             // file; the other speakers have a count of 0.
             for (int i = 0; i < CAST_VOICE_SPEAKERS; i++) t.add(CastVoiceList{i == 3 ? 16u : 0u, i == 3 ? 100u : 0u});
             return t;
         }},
        {"cast voices too many", CAST_VOICE_TABLE_FILE, [] {
             TableBuilder t(sizeof(CastVoiceList));
             // The 300 four-byte entries really are in the file (1200 bytes), so it is the count
             // that must be refused, not a read past the end.
             std::vector<uint32_t> entries(300, 1);
             uint32_t offset = t.add_data(entries.data(), 1200);
             for (int i = 0; i < CAST_VOICE_SPEAKERS; i++) t.add(CastVoiceList{offset, 300});
             return t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        ASSERT_TRUE(c.build().write(path_in(dir, c.file)));
        g_drive_prefix = dir.path() + "/";
        // The headless backend keeps message boxes for the test to read; resetting it before the
        // load makes the one counted below belong to this case.
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
        EXPECT_FALSE(app_load_program_tables_or_report());
        // An assertion rather than an expectation, since the next line indexes the first box.
        ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
        EXPECT_NE(plat_headless_message_boxes()[0].text.find(c.file), std::string::npos);
        g_drive_prefix.clear();
    }
}

TEST(BattleSounds, MemberHitAndCastVoiceSoundsComeFromTheTables) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    ASSERT_EQ(btl_load_battle_tables(), nullptr);
    EXPECT_FALSE(btl_play_cast_voice(5, 0));  // found and played
    // True means nothing was played: of these four pairs only (5, 0) has a voice in the sample
    // tables.
    EXPECT_TRUE(btl_play_cast_voice(6, 0));
    EXPECT_TRUE(btl_play_cast_voice(5, 1));
    EXPECT_TRUE(btl_play_cast_voice(5, 40));
    {
        // The entry is 3 * sound + model, so sound 1 of model 0 gives 3 and sound 4 gives 12.
        SoundEffectProbe probe(0x103);  // model 0, sound 1: entry 3
        g_party_member_current = &g_party_actors[0];
        g_party_actors[0].head.model_id = 0;
        btl_play_member_sound(1);
        EXPECT_TRUE(probe.played());
        // Without this the sound played above would still be reported.
        probe.clear();
        btl_play_member_sound(4);  // entry 12 is past the table
        EXPECT_FALSE(probe.played());
    }
    {
        // Hit sounds follow the twelve member entries, and a critical hit adds 7: 12 + 7 + 0 = 19.
        // That is below 24, so the remainder leaves it alone and the probe listens for 0x113.
        SoundEffectProbe probe(0x100 | ((12 + 7 + 0) % 24));  // hit kind 0, critical
        g_action_actor = 0;
        g_party_actors[0].character.weapon = 0;
        g_battle_flags = BF_CRITICAL;
        btl_play_hit_sound();
        EXPECT_TRUE(probe.played());
        g_battle_flags = 0;
    }
    g_party_member_current = nullptr;
    g_drive_prefix.clear();
}

}  // namespace
