// What the community's records answer about who works where, and the tick run after every
// battle in every area: the development flags and the marks of unstaffed buildings.
#include <algorithm>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "extras/community/community.h"

namespace {

bool has_job(uint8_t job) {
    for (const CommuMember& m : g_commu_members)
        if (m.active && m.job == job) return true;
    return false;
}

constexpr uint8_t k_stage_thresholds[10] = {20, 20, 20, 40, 20, 20, 60, 20, 20, 20};

}  // namespace

// The sum receives the chosen aptitude over the members counted; callers that need only the count
// pass null.
uint8_t mini_commu_slot_staff(int slot, int aptitude, int* sum) {
    uint8_t count = 0;
    int total = 0;
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i) {
        if (!mini_commu_works_at(g_commu_members[i], slot)) continue;
        ++count;
        total += mini_commu_aptitude(static_cast<uint8_t>(i), aptitude);
    }
    if (sum) *sum = total;
    return count;
}

uint8_t mini_commu_first_at_slot(int slot) {
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i)
        if (mini_commu_works_at(g_commu_members[i], slot)) return static_cast<uint8_t>(i);
    return 255;
}

// Members at development buildings of `variant` and the sum of their aptitude 3.
int mini_commu_development_staff(uint8_t variant, int* sum) {
    int count = 0;
    *sum = 0;
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        const CommuBuilding& b = g_commu_buildings[s];
        if (b.kind != COMMU_KIND_DEVELOPMENT || b.variant != variant) continue;
        int slot_sum = 0;
        count += mini_commu_slot_staff(s, 3, &slot_sum);
        *sum += slot_sum;
    }
    return count;
}


// ---------------------------------------------------------------------------------------------
// The per-battle tick

void mini_commu_hold_development_mark(uint8_t variant, uint32_t* mark) {
    // An unstaffed battle moves the mark along with the battle count, so the difference measured
    // by the catch-up stands still and earlier progress is kept.
    int sum = 0;
    if (mini_commu_development_staff(variant, &sum) == 0) ++*mark;
}

void mini_commu_hold_building_marks(uint8_t kind) {
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        CommuBuilding& b = g_commu_buildings[s];
        // Buildings at progress 0 are left out because the catch-up sets their mark when it starts
        // them.
        if (b.kind == kind && b.progress != 0 && mini_commu_slot_staff(s, 0, nullptr) == 0) ++b.mark;
    }
}

void mini_commu_entry_tick() {
    constexpr uint8_t k_teacher_4 = 4, k_teacher_battles = 30;
    if (sys_test_flag(g_teachers_seen, k_teacher_4) && !sys_test_flag(g_teachers_met, k_teacher_4) &&
        g_teacher4_battle_count < k_teacher_battles)
        ++g_teacher4_battle_count;

    CommuState& c = g_commu_state;
    // Founding sets the level to 1, so a level of 0 means there is no community yet to advance.
    if (g_event_module >= COMMU_FIRST_MODULE && c.level != 0) {
        // Only the first flag still clear is worked on, so the stages finish in order and the
        // counter serves one at a time. The index is wider than a byte so that the loop can end
        // after 255.
        for (int f = COMMU_FLAG_FIRST_STAGE; f <= 255; ++f) {
            if (sys_test_flag(g_global_flags, static_cast<uint8_t>(f))) continue;
            const int k = f - COMMU_FLAG_FIRST_STAGE;
            const bool job_a = k == 0 || k == 3 || k == 6;
            if (has_job(job_a ? COMMU_JOB_SPECIAL_A : COMMU_JOB_SPECIAL_B)) {
                ++c.tick_counter;
                const int score = job_a ? c.special_score_a : c.special_score_b;
                // A higher score shortens the stage, down to 5 battles: for k = 3 a score of 12
                // leaves 40 - 12 = 28. While nobody has the job the counter keeps its value.
                const uint32_t threshold = static_cast<uint32_t>(std::max(k_stage_thresholds[k] - score, 5));
                if (c.tick_counter >= threshold) {
                    sys_set_flag(g_global_flags, static_cast<uint8_t>(f));
                    c.tick_counter = 0;
                }
            }
            break;
        }
        if (c.grade < COMMU_MAX_GRADE) mini_commu_hold_development_mark(1, &c.grade_mark);
        if (c.level < COMMU_MAX_LEVEL) mini_commu_hold_development_mark(0, &c.level_mark);
        mini_commu_hold_building_marks(COMMU_KIND_SHOP);
        mini_commu_hold_building_marks(COMMU_KIND_HALL);
    }
    // This stands outside the module check, so the flag also follows a grade reached earlier,
    // whatever module the battle was in.
    if (!sys_test_flag(g_global_flags, COMMU_FLAG_GRADE_4) && c.grade >= 4) sys_set_flag(g_global_flags, COMMU_FLAG_GRADE_4);
}
