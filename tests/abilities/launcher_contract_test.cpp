// Every launcher row, on its real handler or its stand-in, ends the action with the done bit and
// leaves nothing behind: no task, no palette slot, the battle's model table, the matrix stack,
// the caster shown, the camera and the sprite layer as they were; also when every task slot and
// every palette slot is taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/media/palettes.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/ability_bench.h"

namespace {

enum class Pools { free, full };

struct ContractCase {
    int launcher;
    Pools pools;
    uint8_t target;
};

std::string case_name(const testing::TestParamInfo<ContractCase>& info) {
    const ContractCase& c = info.param;
    return "launcher" + std::to_string(c.launcher) + "_" + k_ability_launchers[c.launcher].handler_name +
           (c.pools == Pools::full ? "_full" : "_free") +
           (c.target == 0x40 ? "_all_enemies" : "_one_enemy");
}

std::vector<ContractCase> all_rows() {
    std::vector<ContractCase> cases;
    for (int n = 0; n < LAUNCHER_COUNT; n++) {
        cases.push_back({n, Pools::free, 3});
        cases.push_back({n, Pools::free, 0x40});
        cases.push_back({n, Pools::full, 3});
    }
    return cases;
}

// The first ability number whose launcher is the row, so handlers that tell variants apart by
// g_ability_current see one of theirs.
uint16_t ability_of(int launcher) {
    for (int a = 1; a < 228; a++)
        if (btl_ability_launcher(static_cast<uint16_t>(a)) == launcher) return static_cast<uint16_t>(a);
    return 0;
}

struct Camera {
    SVector angles;
    int32_t pos_x, pos_z, height, target_x, target_z;
    int16_t offset_x, offset_y, distance;
    uint8_t sprite_layer;
    bool operator==(const Camera& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Camera camera() {
    Camera c;
    std::memset(&c, 0, sizeof c);
    c.angles = g_view_angles;
    c.pos_x = g_view_pos_x;
    c.pos_z = g_view_pos_z;
    c.height = g_view_height;
    c.target_x = g_view_target_x;
    c.target_z = g_view_target_z;
    c.offset_x = g_view_offset_x;
    c.offset_y = g_view_offset_y;
    c.distance = g_view_distance_offset;
    c.sprite_layer = g_field_sprite_layer;
    return c;
}

// The view at rest on its target, as the map's start leaves it: the change of form (row 77)
// starts the view again round its target, which puts a gliding view at its end.
void view_at_rest() {
    g_view_pos_x = 0x7FFF - (g_view_target_x >> 8);
    g_view_pos_z = 0x8000 - (g_view_target_z >> 8);
}

class LauncherContract : public testing::TestWithParam<ContractCase> {};

TEST_P(LauncherContract, EndsWithTheDoneBitAndLeavesNothingBehind) {
    const ContractCase& c = GetParam();
    AbilityBench b;
    b.member(0, 0);
    b.member(1, 1);
    b.enemy(0);
    b.enemy(1);
    if (c.launcher == 77) view_at_rest();
    const Camera before = camera();
    // The rows whose panels stay up until a button is pressed get a press every other frame.
    if (c.launcher == 39 || c.launcher == 40) {
        std::vector<uint16_t> presses(1800);
        for (size_t f = 0; f < presses.size(); f += 2) presses[f] = PAD_CROSS;
        b.battle.pad_script(presses);
    }
    b.start_launcher(static_cast<uint8_t>(c.launcher), 0, c.target, ability_of(c.launcher));
    if (c.pools == Pools::full) {
        b.fill_task_pool();
        b.fill_palette_slots();
    }
    ASSERT_TRUE(b.run_until_done(1800)) << b.dump();
    EXPECT_TRUE(b.run_until_idle(900)) << "tasks left behind\n" << b.dump();
    EXPECT_EQ(b.live_palette_slots(), 0) << b.dump();
    EXPECT_EQ(b.model_table_frame, -1);
    EXPECT_EQ(b.matrix_leak_frame, -1);
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN) << "the caster is left hidden";
    EXPECT_TRUE(camera() == before) << "camera or sprite layer changed";
    if (c.pools == Pools::full) {
        for (const PaletteEffectSlot& s : g_palette_effects) {
            EXPECT_TRUE(s.flags & PFX_IN_USE);
            EXPECT_EQ(s.red | s.green | s.blue, 0) << "a slot that was not the effect's was tinted";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, LauncherContract, testing::ValuesIn(all_rows()), case_name);

}  // namespace

// The homing and orbiting modules' rows, widened: every target code (each combatant, present or
// not, and the three group codes), an enemy caster, and the task pool, the palette slots or only
// the low task slots taken.
namespace {

enum class Taken { nothing, tasks, palettes, low_slots };

struct WideCase {
    int launcher;
    uint16_t ability;
    uint8_t caster;
    uint8_t target;
    Taken taken;
};

std::string wide_case_name(const testing::TestParamInfo<WideCase>& info) {
    const WideCase& c = info.param;
    static const char* const k_taken[] = {"free", "tasks_taken", "palettes_taken", "low_slots_taken"};
    return "launcher" + std::to_string(c.launcher) + "_ability" + std::to_string(c.ability) + "_caster" +
           std::to_string(c.caster) + "_target" + std::to_string(c.target) + "_" + k_taken[static_cast<int>(c.taken)];
}

// Every target code with a party caster, some with an enemy caster, some with pools taken.
void add_widened(std::vector<WideCase>& cases, int launcher, uint16_t ability) {
    for (uint8_t target = 0; target <= 10; target++) cases.push_back({launcher, ability, 0, target, Taken::nothing});
    for (uint8_t target : {0x40, 0x80, 0xC0}) cases.push_back({launcher, ability, 0, target, Taken::nothing});
    for (uint8_t target : {0, 1, 3, 0x40, 0x80}) cases.push_back({launcher, ability, 3, target, Taken::nothing});
    for (Taken taken : {Taken::tasks, Taken::palettes, Taken::low_slots})
        for (uint8_t target : {1, 3, 0x40}) cases.push_back({launcher, ability, 0, target, taken});
}

using RowAbilities = std::vector<std::pair<int, std::vector<uint16_t>>>;

// For rows and the abilities they tell apart: every target code, an enemy caster, and the three
// ways of taking slots.
std::vector<WideCase> wide_cases(const RowAbilities& rows) {
    std::vector<WideCase> cases;
    for (const auto& [launcher, abilities] : rows)
        for (uint16_t ability : abilities) add_widened(cases, launcher, ability);
    return cases;
}

// The spell modules' rows: the row's first number widened; its other numbers, which run the
// same handler, on one target of each side (items by their ids).
std::vector<WideCase> spell_rows() {
    const std::pair<int, std::vector<uint16_t>> rows[] = {
        {64, {105, 207}}, {104, {106, 208, 19}}, {24, {107, 209}}, {25, {27, 108, 210}}, {12, {109, 211}},
        {38, {110, 212}}, {119, {32}},           {10, {113}},      {11, {114}},         {115, {115, 215}},
        {59, {116}},
    };
    std::vector<WideCase> cases;
    for (const auto& [launcher, numbers] : rows) {
        add_widened(cases, launcher, numbers.front());
        for (size_t i = 1; i < numbers.size(); i++)
            for (uint8_t target : {3, 0x40}) cases.push_back({launcher, numbers[i], 0, target, Taken::nothing});
    }
    return cases;
}

std::vector<WideCase> homing_rows() {
    return wide_cases({
        {109, {6}},  {51, {9}},  {9, {10, 23}}, {71, {12}},  {50, {13}},  {121, {38}}, {78, {39, 163}},
        {79, {40}},  {80, {41}}, {81, {42}},    {110, {43, 153}}, {96, {44}}, {61, {45}}, {62, {46}}, {63, {47}},
    });
}

// The bench of a widened case: two members, two enemies, the modules' sprite sets, the camera;
// the launcher started with the pools taken as the case says. Answers the camera before the start.
Camera start_wide_case(AbilityBench& b, const WideCase& c) {
    b.member(0, 0);
    b.member(1, 1);
    b.enemy(0);
    b.enemy(1);
    b.sprite_set(0xE0000, 16);
    b.sprite_set(0xC2800, 8);
    b.look_down_at(4, 9);
    const Camera before = camera();
    if (c.taken == Taken::low_slots) b.fill_low_task_slots(BATTLE_TASK_COUNT / 2);
    if (c.taken == Taken::palettes) b.fill_palette_slots();
    b.start_launcher(static_cast<uint8_t>(c.launcher), c.caster, c.target, c.ability);
    if (c.taken == Taken::tasks) b.fill_task_pool();
    return before;
}

// After the done bit: everything ends and nothing is left changed.
void expect_nothing_left(AbilityBench& b, const WideCase& c, const Camera& before) {
    EXPECT_TRUE(b.run_until_idle(900)) << "tasks left behind\n" << b.dump();
    EXPECT_EQ(b.live_palette_slots(), 0) << b.dump();
    EXPECT_EQ(b.model_table_frame, -1);
    EXPECT_EQ(b.matrix_leak_frame, -1);
    EXPECT_FALSE(btl_combatant_head(c.caster)->flags & OBJ_HIDDEN) << "the caster is left hidden";
    EXPECT_TRUE(camera() == before) << "camera or sprite layer changed";
    if (c.taken == Taken::palettes) {
        for (const PaletteEffectSlot& s : g_palette_effects)
            EXPECT_EQ(s.red | s.green | s.blue, 0) << "a slot that was not the effect's was tinted";
    }
}

class HomingRowsContract : public testing::TestWithParam<WideCase> {};

TEST_P(HomingRowsContract, EndsWithTheDoneBitAndLeavesNothingBehind) {
    const WideCase& c = GetParam();
    AbilityBench b;
    const Camera before = start_wide_case(b, c);
    ASSERT_TRUE(b.run_until_done(1800)) << b.dump();
    expect_nothing_left(b, c, before);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, HomingRowsContract, testing::ValuesIn(homing_rows()), wide_case_name);
INSTANTIATE_TEST_SUITE_P(SpellRows, HomingRowsContract, testing::ValuesIn(spell_rows()), wide_case_name);

}  // namespace

// The shaking, rock and falling-mass modules' rows, as widely.
namespace {

std::vector<WideCase> quake_rows() {
    return wide_cases({
        {41, {48}},   {31, {50, 51}}, {107, {52}}, {134, {53}}, {84, {57}},   {138, {219}},
        {136, {220}}, {146, {221}},   {133, {222}}, {135, {226}}, {147, {227}},
    });
}

INSTANTIATE_TEST_SUITE_P(QuakeRows, HomingRowsContract, testing::ValuesIn(quake_rows()), wide_case_name);

}  // namespace

// The caster-copy rows, as widely; there the caster must also be in sight by the frame the done
// bit comes, not only once everything has ended.
namespace {

std::vector<WideCase> caster_copy_rows() {
    return wide_cases({
        {1, {1}},        {2, {0}},        {105, {160}},     {88, {4}},        {92, {156}},      {93, {157}},
        {98, {5, 155}},  {99, {49}},      {100, {29}},      {129, {133}},     {130, {134}},     {131, {135}},
        {132, {136, 0x24C}}, {4, {15}},   {55, {14}},       {58, {16}},       {7, {0}},         {8, {20}},
        {33, {21}},      {43, {17, 171}}, {5, {18}},        {6, {19}},        {42, {2, 7, 164}}, {53, {22}},
        {54, {119}},     {68, {11, 141}}, {35, {154}},      {111, {161}},
    });
}

class CasterCopyRowsContract : public testing::TestWithParam<WideCase> {};

TEST_P(CasterCopyRowsContract, ShowsTheCasterByTheDoneBitAndLeavesNothingBehind) {
    const WideCase& c = GetParam();
    AbilityBench b;
    const Camera before = start_wide_case(b, c);
    ASSERT_TRUE(b.run_until_done(1800)) << b.dump();
    EXPECT_FALSE(btl_combatant_head(c.caster)->flags & OBJ_HIDDEN) << "the caster is hidden at the done bit";
    expect_nothing_left(b, c, before);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, CasterCopyRowsContract, testing::ValuesIn(caster_copy_rows()), wide_case_name);

}  // namespace

// The ground ring, twister, ground wave, crescent, dome and bolt modules' rows, as widely.
namespace {

std::vector<WideCase> ground_rows() {
    return wide_cases({
        {82, {58}}, {83, {59}}, {69, {102, 204}}, {13, {100, 202}}, {26, {101, 203}}, {57, {103, 205}}, {14, {104, 206}},
    });
}

INSTANTIATE_TEST_SUITE_P(GroundRows, HomingRowsContract, testing::ValuesIn(ground_rows()), wide_case_name);

}  // namespace

// The picture, column and spark-fountain rows, as widely.
namespace {

std::vector<WideCase> picture_rows() {
    return wide_cases({
        {46, {75, 179}}, {30, {76, 77, 180, 181}}, {15, {78, 182}}, {52, {79, 183}}, {85, {81}},
        {125, {125}},    {127, {126}},             {145, {129}},    {141, {130}},    {97, {169}},
    });
}

INSTANTIATE_TEST_SUITE_P(PictureRows, HomingRowsContract, testing::ValuesIn(picture_rows()), wide_case_name);

}  // namespace

// The stat-change, fateful-draw and word-caption modules' rows, as widely.
namespace {

std::vector<WideCase> blessing_rows() {
    return wide_cases({
        {32, {34, 85, 82}}, {94, {83}}, {95, {62}}, {143, {63}}, {27, {36}}, {28, {86}}, {48, {87}},
        {29, {30, 31, 90}}, {137, {223, 224}}, {140, {225}},
    });
}

INSTANTIATE_TEST_SUITE_P(BlessingRows, HomingRowsContract, testing::ValuesIn(blessing_rows()), wide_case_name);

}  // namespace

// The game-rule rows (information panel, situation score, steals, serpent, wave, flares), as
// widely; the panels close on a press every other frame.
namespace {

std::vector<WideCase> rule_rows() { return wide_cases({{39, {60}}, {40, {68}}, {70, {65}}, {17, {66}}, {18, {67}},
                       {148, {213}}, {87, {216}}, {142, {218}}}); }

class RuleRowsContract : public testing::TestWithParam<WideCase> {};

TEST_P(RuleRowsContract, EndsWithTheDoneBitAndLeavesNothingBehind) {
    const WideCase& c = GetParam();
    AbilityBench b;
    std::vector<uint16_t> presses(1800);
    for (size_t f = 0; f < presses.size(); f += 2) presses[f] = PAD_CROSS;
    b.battle.pad_script(presses);
    const Camera before = start_wide_case(b, c);
    ASSERT_TRUE(b.run_until_done(1800)) << b.dump();
    expect_nothing_left(b, c, before);
}

INSTANTIATE_TEST_SUITE_P(RuleRows, RuleRowsContract, testing::ValuesIn(rule_rows()), wide_case_name);

}  // namespace

// The pillar, petal-ring, shard, strand and helix rows, as widely.
namespace {

std::vector<WideCase> strand_rows() { return wide_cases({{103, {93, 195}}, {20, {94, 196}}, {22, {95, 197}}, {102, {96, 198}}, {19, {97, 199}}, {37, {98, 200}}, {36, {99, 201}}, {91, {167}}}); }

INSTANTIATE_TEST_SUITE_P(StrandRows, HomingRowsContract, testing::ValuesIn(strand_rows()), wide_case_name);

}  // namespace

// The glow-particle, sight, palette-pulse, star and twinkle rows, as widely (their other numbers
// and items run the same handlers, which do not tell them apart).
namespace {

std::vector<WideCase> glow_rows() {
    return wide_cases({
        {44, {32}}, {45, {33}}, {113, {72}}, {47, {73}}, {114, {74}}, {75, {69}}, {73, {117, 152}}, {106, {149}},
        {60, {118}}, {89, {158}}, {90, {166}}, {120, {159}}, {116, {162}}, {117, {168}},
    });
}

INSTANTIATE_TEST_SUITE_P(GlowRows, HomingRowsContract, testing::ValuesIn(glow_rows()), wide_case_name);

}  // namespace

// The form-changing rows (change of form, dragon transformation, summoned creature), as widely;
// the view at rest on its target.
namespace {

std::vector<WideCase> form_rows() { return wide_cases({{77, {64}}, {86, {151}}, {144, {131}}}); }

class FormRowsContract : public testing::TestWithParam<WideCase> {};

TEST_P(FormRowsContract, EndsWithTheDoneBitAndLeavesNothingBehind) {
    const WideCase& c = GetParam();
    AbilityBench b;
    view_at_rest();
    const Camera before = start_wide_case(b, c);
    ASSERT_TRUE(b.run_until_done(1800)) << b.dump();
    expect_nothing_left(b, c, before);
}

INSTANTIATE_TEST_SUITE_P(FormRows, FormRowsContract, testing::ValuesIn(form_rows()), wide_case_name);

}  // namespace

// The flame, cone and image rows, as widely.
namespace {

std::vector<WideCase> flame_rows() { return wide_cases({{56, {54}}, {65, {55}}, {112, {56}}, {21, {91, 193}}, {49, {92, 194}},
                                                       {66, {143}}, {67, {144}}, {149, {145}}, {150, {146}},
                                                       {139, {132}}, {101, {137}}, {118, {138}}}); }

INSTANTIATE_TEST_SUITE_P(FlameRows, HomingRowsContract, testing::ValuesIn(flame_rows()), wide_case_name);

}  // namespace

// The screen beam, ribbon, spark, bolt and vortex rows, as widely.
namespace {

std::vector<WideCase> screen_beam_rows() {
    return wide_cases({{16, {120}}, {23, {172}}, {34, {173}}, {72, {150}}, {74, {122}}, {76, {123}},
                       {122, {121}}, {124, {124}}});
}

INSTANTIATE_TEST_SUITE_P(ScreenBeamRows, HomingRowsContract, testing::ValuesIn(screen_beam_rows()), wide_case_name);

}  // namespace
