// The community's catch-up on entry and its per-battle tick. Every rule compares the battle
// count with a mark of the state; differences are unsigned 32-bit, so a count that wrapped
// still measures forward. Records come from the save: jobs, kinds, levels and counts read from
// them are bounded where they index or divide.
#include <algorithm>
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/items.h"
#include "extras/community/community.h"
#include "platform/random.h"

// These logs describe one catch-up. mini_commu_update_on_entry resets the counts when another area
// is entered, and entries that come after a log is full are dropped.
CommuLogEntry g_commu_event_log[COMMU_LOG_CAPACITY];
uint8_t g_commu_event_count;
uint8_t g_commu_join_log[COMMU_LOG_CAPACITY];
uint8_t g_commu_join_count;
uint8_t g_commu_leave_log[COMMU_LOG_CAPACITY];
uint8_t g_commu_leave_count;

namespace {

constexpr uint8_t k_grade_intervals[COMMU_MAX_GRADE] = {15, 18, 21, 24, 27, 30, 40};
// Indexed by the present level, this is the grade needed to leave it: going from level 3 to 4
// takes grade 1.
constexpr uint8_t k_grade_for_level[COMMU_MAX_LEVEL] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint8_t k_hall_caps[COMMU_MAX_GRADE + 1] = {8, 13, 17, 21, 25, 29, 33, 39};
constexpr uint8_t k_stage_sorts[COMMU_LAST_AREA - COMMU_FIRST_AREA] = {4, 5, 5, 4, 5, 5, 4, 5, 5, 5};  // 176..185
constexpr uint8_t k_safe_return[3] = {65, 55, 15};
constexpr uint8_t k_spoiled_item = 55;
constexpr uint8_t k_development_interval = 20;

struct WorkshopRow {
    uint16_t price_limit;
    uint8_t battles;
    uint8_t chance;
};
// Rows run by rising price and each limit is inclusive, so a price of 300 takes 12 battles at a
// base chance of 50.
constexpr WorkshopRow k_workshop_rows[] = {
    {100, 10, 60},   {300, 12, 50},   {500, 14, 40},   {1000, 16, 35},
    {3000, 18, 30},  {10000, 20, 25}, {30000, 22, 20}, {65535, 24, 10},
};

uint32_t battles() { return g_battle_count; }
uint32_t since(uint32_t mark) { return battles() - mark; }

// rand & 127, folded above 100 by `fold` (100: 1..27 again; 28: 73..99 again).
int draw(int fold) {
    int r = plat_rand() & 127;
    return r > 100 ? r - fold : r;
}
// The fold decides which results come up twice. A risk of 30 beats draw_low for 57 of 128 values,
// while a chance of 60 beats draw_high for 60 of 128.
int draw_low() { return draw(100); }
int draw_high() { return draw(28); }

void log_event(uint8_t kind, uint8_t member) {
    if (g_commu_event_count < COMMU_LOG_CAPACITY) g_commu_event_log[g_commu_event_count++] = {kind, member};
}
void log_member(uint8_t* log, uint8_t& count, uint8_t member) {
    if (count < COMMU_LOG_CAPACITY) log[count++] = member;
}

uint8_t grade() { return std::min(g_commu_state.grade, COMMU_MAX_GRADE); }
uint8_t variant_index(uint8_t v) { return std::min<uint8_t>(v, 2); }

uint8_t sum_aptitude1(uint8_t job) {
    uint8_t sum = 0;
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i)
        if (g_commu_members[i].active && g_commu_members[i].job == job)
            sum = static_cast<uint8_t>(sum + mini_commu_aptitude(static_cast<uint8_t>(i), 1));
    return sum;
}

// All marks start at the present battle count so that no interval is already part served. With
// three members, the rating of 10 is below 4 * 3 and above 0, and at that rating
// mini_commu_join_and_leave neither adds nor removes anyone.
void found() {
    for (int i = 0; i < 3; ++i) mini_commu_add_member();
    CommuState& c = g_commu_state;
    c.tick_counter = 0;
    c.join_mark = c.leave_mark = c.rating_mark = c.grade_mark = c.level_mark = battles();
    c.rating = 10;
    c.level = 1;
    c.grade = 0;
    c.special_score_a = c.special_score_b = 0;
    c.highest_area = g_area_number;
}

// The random start of a join or a leave: 0..59.
int random_member() {
    int r = plat_rand() & 63;
    return r >= COMMU_MEMBER_COUNT ? r - COMMU_MEMBER_COUNT : r;
}

}  // namespace

uint8_t mini_commu_count_members() {
    uint8_t n = 0;
    for (const CommuMember& m : g_commu_members) n = static_cast<uint8_t>(n + (m.active ? 1 : 0));
    return n;
}

// Tries each slot once from a random start, wrapping at the end, and returns 255 when all are
// active. The job, trip item and name are set again because mini_commu_remove_member clears only
// the active byte.
uint8_t mini_commu_add_member() {
    const int start = random_member();
    for (int k = 0; k < COMMU_MEMBER_COUNT; ++k) {
        const int i = (start + k) % COMMU_MEMBER_COUNT;
        CommuMember& m = g_commu_members[i];
        if (m.active) continue;
        m.active = 1;
        m.job = COMMU_JOB_IDLE;
        m.trip_item = 0;
        m.mark = battles();
        std::memcpy(g_commu_member_names[i], g_commu_member_templates[i].name, COMMU_NAME_SIZE);
        log_member(g_commu_join_log, g_commu_join_count, static_cast<uint8_t>(i));
        return static_cast<uint8_t>(i);
    }
    return 255;
}

// The first pass spares members with COMMU_JOB_OUTSIDE; the second takes one of them if nobody
// else is left. The result is 255 when no member is active.
uint8_t mini_commu_remove_member() {
    const int start = random_member();
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < COMMU_MEMBER_COUNT; ++k) {
            const int i = (start + k) % COMMU_MEMBER_COUNT;
            CommuMember& m = g_commu_members[i];
            if (!m.active || (pass == 0 && m.job == COMMU_JOB_OUTSIDE)) continue;
            m.active = 0;
            log_member(g_commu_leave_log, g_commu_leave_count, static_cast<uint8_t>(i));
            return static_cast<uint8_t>(i);
        }
    }
    return 255;
}

// Reports the stage areas passed since the highest one recorded. Each sort is logged at most once,
// so jumping over several areas at a time gives no more than two entries.
void mini_commu_log_new_areas() {
    CommuState& c = g_commu_state;
    if (g_area_number <= c.highest_area) return;
    bool logged_a = false, logged_b = false;
    for (uint32_t area = c.highest_area + 1u; area <= g_area_number; ++area) {
        if (area <= COMMU_FIRST_AREA || area > COMMU_LAST_AREA) continue;
        const uint8_t sort = k_stage_sorts[area - COMMU_FIRST_AREA - 1];
        if (sort == COMMU_LOG_STAGE_A && !logged_a) {
            log_event(COMMU_LOG_STAGE_A, 0);
            logged_a = true;
        } else if (sort == COMMU_LOG_STAGE_B && !logged_b) {
            log_event(COMMU_LOG_STAGE_B, 0);
            logged_b = true;
        }
    }
    c.highest_area = g_area_number;
}

// Each full five battles adds the outside members' aptitude 0 plus 3 apiece, less 2 for every
// member. With six members, two of them outside at aptitude 4, a period gives 14 - 12 = 2, so 12
// battles raise the rating by 4. The mark then moves to the present and the 2 spare battles are
// dropped.
void mini_commu_update_rating(uint8_t n) {
    CommuState& c = g_commu_state;
    const uint16_t k = static_cast<uint16_t>(since(c.rating_mark) / 5);
    if (k == 0) return;
    int s = 0;
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i)
        if (g_commu_members[i].active && g_commu_members[i].job == COMMU_JOB_OUTSIDE)
            s += mini_commu_aptitude(static_cast<uint8_t>(i), 0) + 3;
    const int64_t rating = c.rating + static_cast<int64_t>(s - 2 * n) * k;
    c.rating = static_cast<int8_t>(std::clamp<int64_t>(rating, 0, 99));
    c.rating_mark = battles();
}

void mini_commu_advance_grade() {
    CommuState& c = g_commu_state;
    if (c.grade >= COMMU_MAX_GRADE) return;
    int sum = 0;
    if (mini_commu_development_staff(1, &sum) == 0) return;
    const uint32_t interval = static_cast<uint32_t>(std::max(k_grade_intervals[c.grade] - sum, 1));
    if (since(c.grade_mark) < interval) return;
    // The mark moves by the interval, not to the present, so spare battles count towards the next
    // grade. At grade 2 with an aptitude sum of 6 the interval is 21 - 6 = 15; after 40 battles
    // one grade is gained and 25 battles carry over.
    c.grade_mark += interval;
    ++c.grade;
    log_event(COMMU_LOG_GRADE, 0);
}

void mini_commu_advance_level() {
    CommuState& c = g_commu_state;
    if (c.level >= COMMU_MAX_LEVEL) return;
    int sum = 0;
    if (mini_commu_development_staff(0, &sum) == 0) return;
    const uint32_t interval = static_cast<uint32_t>(std::max(k_development_interval - sum, 1));
    // A level held back by the grade leaves its mark alone, so the battles waited still count once
    // the grade arrives.
    if (since(c.level_mark) < interval || c.grade < k_grade_for_level[c.level]) return;
    c.level_mark += interval;
    ++c.level;
    log_event(COMMU_LOG_LEVEL, 0);
}

void mini_commu_join_and_leave(uint8_t n) {
    CommuState& c = g_commu_state;
    const int r = std::clamp<int>(c.rating, 0, 99);
    // Limits the time stored up while a direction is closed: when it opens again, the stored
    // battles alone are worth one join or one leave, not a crowd.
    const auto pull = [](uint32_t& mark, uint32_t lag) {
        if (since(mark) > lag) mark = battles() - lag;
    };
    if (r > 4 * n) {
        pull(c.leave_mark, 20);
        if (n >= COMMU_MAX_MEMBERS) return;
        // Joins are bounded by time and by how far the rating exceeds 4 per member. At rating 30
        // with 5 members, 40 battles would allow 4, but (10 >> 2) + 1 = 3 join.
        const uint32_t k = std::min<uint32_t>(since(c.join_mark) / 10, ((r - 4 * n) >> 2) + 1);
        if (k == 0) return;
        for (uint32_t i = 0; i < k && mini_commu_count_members() < COMMU_MAX_MEMBERS; ++i) mini_commu_add_member();
        c.join_mark = battles();
    } else if (r == 0) {
        pull(c.join_mark, 10);
        if (n <= 1) return;
        const uint32_t k = since(c.leave_mark) / 20;
        if (k == 0) return;
        for (uint32_t i = 0; i < k && mini_commu_count_members() > 1; ++i) mini_commu_remove_member();
        c.leave_mark = battles();
    } else {
        pull(c.join_mark, 10);
        pull(c.leave_mark, 20);
    }
}

void mini_commu_advance_gathering() {
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        const CommuBuilding& b = g_commu_buildings[s];
        if (b.kind != COMMU_KIND_GATHERING) continue;
        const uint8_t v = variant_index(b.variant);
        for (int i = 0; i < COMMU_MEMBER_COUNT; ++i) {
            CommuMember& m = g_commu_members[i];
            if (!mini_commu_works_at(m, s)) continue;
            const uint8_t member = static_cast<uint8_t>(i);
            if (since(m.mark) < 6u * (v + 1u)) {
                m.trip_item = TRIP_AWAY;
                continue;
            }
            // A settled trip is skipped, so its result waits unchanged and is neither drawn nor
            // logged again on later entries.
            if (m.trip_item == TRIP_FIND || m.trip_item == TRIP_EMPTY) continue;
            const uint8_t risk = static_cast<uint8_t>((2 * v + 1) * (10 - mini_commu_aptitude(member, 0)));
            if (risk > draw_low()) {
                // The only member left is not lost but comes back empty, so the community does not
                // fall to zero here and get founded anew.
                if (mini_commu_count_members() > 1) {
                    m.active = 0;
                    log_member(g_commu_leave_log, g_commu_leave_count, static_cast<uint8_t>(member | COMMU_LEAVE_LOST));
                } else {
                    m.trip_item = TRIP_EMPTY;
                    log_event(COMMU_LOG_TRIP, member);
                }
                continue;
            }
            m.trip_item = draw_low() < k_safe_return[v] ? TRIP_EMPTY : TRIP_FIND;
            log_event(COMMU_LOG_TRIP, member);
        }
    }
}

void mini_commu_advance_workshops() {
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        if (g_commu_buildings[s].kind != COMMU_KIND_WORKSHOP) continue;
        for (int i = 0; i < COMMU_MEMBER_COUNT; ++i) {
            CommuMember& m = g_commu_members[i];
            // The upper nibble of work is the state and the lower one the item's category; members
            // with no item in process are passed over.
            if (!mini_commu_works_at(m, s) || (m.work >> 4) != WORK_IN_PROCESS) continue;
            const uint8_t category = m.work & 15;
            const uint16_t price = sys_item_price(category, m.trip_item);
            const WorkshopRow* row = k_workshop_rows;
            while (row->price_limit < price) ++row;  // the last row's limit is 65535
            if (since(m.mark) < row->battles) continue;
            const uint8_t aptitude = mini_commu_aptitude(static_cast<uint8_t>(i), 3);
            uint8_t result = WORK_UNCHANGED;
            // Items with flag 0x08 keep WORK_UNCHANGED without a draw. For others the chance grows
            // by a twentieth per aptitude point: 60 at aptitude 5 becomes 75. Spoiling is drawn
            // only after doubling has failed.
            if (!(sys_item_use_flags(category, m.trip_item) & 0x08)) {
                const int chance = std::clamp(row->chance + aptitude * row->chance / 20, 0, 100);
                if (chance > draw_high()) result = WORK_DOUBLED;
                else if ((15 - aptitude) * 2 > draw_high()) result = WORK_SPOILED;
            }
            if (result == WORK_SPOILED) {
                m.trip_item = k_spoiled_item;
                m.work = WORK_SPOILED << 4;
            } else {
                m.work = static_cast<uint8_t>(result << 4 | category);
            }
            log_event(COMMU_LOG_WORKSHOP, static_cast<uint8_t>(i));
        }
    }
}

void mini_commu_advance_shops() {
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        CommuBuilding& b = g_commu_buildings[s];
        if (b.kind != COMMU_KIND_SHOP) continue;
        // Progress 0 marks a shop not yet started: it goes to 1 and its clock begins now, whether
        // or not it has staff.
        if (b.progress == 0) {
            b.progress = 1;
            b.mark = battles();
            continue;
        }
        if (b.progress >= 11) continue;
        int sum = 0;
        if (mini_commu_slot_staff(s, 2, &sum) == 0) continue;
        const uint32_t interval = static_cast<uint32_t>(std::max((b.variant2 + 2) * 6 - sum, 5));
        const uint32_t steps = since(b.mark) / interval;
        const uint32_t cap = grade() + 4u;
        // At the cap the mark is kept, so battles waited there with staff count as soon as a
        // higher grade raises the cap.
        if (steps == 0 || b.progress >= cap) continue;
        b.progress = static_cast<uint8_t>(std::min<uint32_t>(b.progress + steps, cap));
        b.mark = battles();
        log_event(COMMU_LOG_SHOP, mini_commu_first_at_slot(s));
    }
}

void mini_commu_advance_halls() {
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        CommuBuilding& b = g_commu_buildings[s];
        if (b.kind != COMMU_KIND_HALL) continue;
        if (b.progress == 0) {
            b.progress = 5;
            b.mark = battles();
            continue;
        }
        const uint8_t cap = k_hall_caps[grade()];
        if (b.progress >= cap) continue;
        // A save may hold more than three at a slot; the divisor stays at 3 or more.
        const uint32_t c = std::min<uint32_t>(mini_commu_slot_staff(s, 0, nullptr), COMMU_MEMBERS_PER_SLOT);
        if (c == 0) continue;
        // More staff shortens the step: one member needs 5 battles for it, three need 3.
        const uint16_t steps = static_cast<uint16_t>(since(b.mark) / (6 - c));
        if (steps == 0) continue;
        // Added wider than the byte, so a long absence caps instead of wrapping below the old value.
        b.progress = static_cast<uint8_t>(std::min<uint32_t>(b.progress + steps, cap));
        b.mark = battles();
        log_event(COMMU_LOG_HALL, mini_commu_first_at_slot(s));
    }
}

// Stores the sums that mini_commu_entry_tick takes off its stage thresholds.
void mini_commu_sum_special_jobs() {
    g_commu_state.special_score_a = sum_aptitude1(COMMU_JOB_SPECIAL_A);
    g_commu_state.special_score_b = sum_aptitude1(COMMU_JOB_SPECIAL_B);
}

void mini_commu_update_on_entry() {
    // Coming back to the same area number skips the catch-up, though the actors are still built.
    if (g_area_number != g_prev_area) {
        const uint8_t n = mini_commu_count_members();
        mini_commu_pick_chatter_lines();
        g_commu_event_count = g_commu_join_count = g_commu_leave_count = 0;
        if (n == 0) {
            found();
        } else {
            // The order matters: the rating is brought up to date before it decides joins and
            // leaves, the grade before the level and the caps that depend on it, and the special
            // sums come last, after departures. n is the count from before these steps.
            mini_commu_log_new_areas();
            mini_commu_update_rating(n);
            mini_commu_advance_grade();
            mini_commu_advance_level();
            mini_commu_join_and_leave(n);
            mini_commu_advance_gathering();
            mini_commu_advance_workshops();
            mini_commu_advance_shops();
            mini_commu_advance_halls();
            mini_commu_sum_special_jobs();
        }
    }
    mini_commu_build_member_actors();
}

