// The members as field actors 0..19 of a community area: idle and special-job members at fixed
// spots, building members at their building with the talk of its kind. The area's placement
// script creates the actors; this only configures them or switches them off.
#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "extras/community/community.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "platform/random.h"

// Gives the active members, in member order, the next free actor, a place and a talk; members
// beyond the actors get none, and actors left over are switched off. g_commu_building_fill counts
// the members already placed at each building. That count picks both the spot and the role: at
// shops, inns and collectors the first member runs the service and the others only talk. It is
// cleared at the start of a build and raised only after a member is fully set up. Sprite and
// animation calls work on the current object, so each placement selects its actor first.
uint8_t g_commu_building_fill[COMMU_BUILDING_COUNT];

namespace {

constexpr uint16_t k_talk_script = 0xC000;
constexpr uint8_t k_kind_person = 1;
constexpr uint8_t k_flag_performance = 146;
constexpr uint16_t k_member_sprites[6] = {135, 136, 220, 221, 222, 223};

enum : uint8_t { SERVICE_SHOP = 0, SERVICE_INN = 1, SERVICE_COLLECTOR = 6 };

struct FreeSpot {
    uint8_t x, z, walks;
};
// Indexed by actor, not by member: when an earlier member changes job, the later ones may move to
// other spots.
constexpr FreeSpot k_free_spots[COMMU_ACTOR_COUNT] = {
    {52, 14, 1}, {41, 31, 1}, {32, 11, 0}, {24, 13, 0}, {29, 7, 1},  {28, 13, 0}, {26, 16, 1},
    {28, 4, 1},  {46, 20, 1}, {35, 31, 1}, {25, 7, 1},  {32, 7, 1},  {49, 15, 1}, {42, 22, 1},
    {25, 32, 1}, {46, 12, 1}, {55, 15, 1}, {45, 14, 1}, {26, 4, 1},  {42, 28, 1},
};
struct BuildingSpot {
    uint8_t x, z, facing;
};
// First index the building slot, second the order of arrival there, so the first spot belongs to
// the member who runs the service.
constexpr BuildingSpot k_building_spots[COMMU_BUILDING_COUNT][COMMU_MEMBERS_PER_SLOT] = {
    {{45, 92, 5}, {48, 91, 5}, {42, 91, 5}}, {{20, 71, 3}, {19, 69, 3}, {19, 74, 3}},
    {{20, 93, 3}, {19, 95, 3}, {19, 90, 3}}, {{4, 75, 3}, {3, 73, 3}, {3, 77, 3}},
    {{4, 89, 3}, {3, 86, 3}, {3, 91, 3}},    {{62, 76, 3}, {61, 74, 3}, {61, 79, 3}},
    {{65, 67, 3}, {64, 65, 3}, {64, 69, 3}}, {{65, 87, 3}, {64, 84, 3}, {64, 89, 3}},
};

// Script talks lie from 0xC000 up, apart from the plain numbers such as 202: script(8) is 0xC008.
uint16_t script(int n) { return static_cast<uint16_t>(k_talk_script + n); }

// rand & 7 folded down by `fold` above `limit`.
uint16_t small_draw(int limit, int fold) {
    // With limit 4 and fold 4, draws of 5, 6 and 7 become 1, 2 and 3, so the result is 0 to 4 and
    // the middle three come up twice as often. Idle talks are therefore 194 to 198.
    const int x = plat_rand() & 7;
    return static_cast<uint16_t>(x > limit ? x - fold : x);
}
uint16_t idle_talk() { return static_cast<uint16_t>(194 + small_draw(4, 4)); }

FieldActor& actor(uint8_t a) { return g_field_actors[a]; }

// Must run before show, which sets sprite and animation through the current object.
void use(uint8_t a) {
    g_current_object = &actor(a).head;
    g_current_field_actor = &actor(a);
}

void set_person(FieldActor& a, uint16_t talk) {
    a.head.kind = k_kind_person;
    a.script.talk_id = talk;
}

// On a service actor the two carrier fields hold the service and the shop number.
void set_service(FieldActor& a, uint8_t service, uint8_t shop, uint16_t talk) {
    a.head.kind = ACTOR_KIND_SERVICE;
    a.head.carrier = service;
    a.head.carrier_offset = shop;
    a.script.talk_id = talk;
}

// Positions have 16 fraction bits, so tile 52 is stored as 52 * 65536. x and z must be set before
// the height, which is looked up from them.
void place(FieldActor& a, uint8_t member, uint8_t x, uint8_t z) {
    a.head.x = static_cast<int32_t>(x) << 16;
    a.head.z = static_cast<int32_t>(z) << 16;
    a.head.height = static_cast<int32_t>(fld_ground_height(a.head.x, a.head.z)) << 16;
    mini_commu_actor_member(a) = member;
}

// Six sprite sheets are shared by all members: member 7 uses the second. The facing is read here,
// so a new one must be set before the call.
void show(uint8_t member) {
    fld_set_sprite_sheet(k_member_sprites[member % 6]);
    fld_choose_actor_animation(g_current_object->facing & 7);
}

// A saved kind outside the known range counts as empty, and its members then get the idle talk.
uint8_t building_kind(int slot) {
    const uint8_t k = g_commu_buildings[slot].kind;
    return k >= COMMU_KIND_DEVELOPMENT && k <= COMMU_KIND_WORKSHOP ? k : uint8_t{COMMU_KIND_EMPTY};
}

// The member at a building: c members were placed there before.
uint8_t placed_before(int slot) { return g_commu_building_fill[slot]; }
const CommuBuilding& building(int slot) { return g_commu_buildings[slot]; }

}  // namespace

void mini_commu_set_idle_talk(uint8_t a) { set_person(actor(a), idle_talk()); }

void mini_commu_set_development_talk(uint8_t a, uint8_t slot) {
    const CommuBuilding& b = building(slot);
    // Variant 1 is finished at the highest grade, variant 0 at the highest level; the talk is then
    // 204 instead of 200 or 201.
    const bool done = (b.variant == 1 && g_commu_state.grade >= COMMU_MAX_GRADE) ||
                      (b.variant == 0 && g_commu_state.level >= COMMU_MAX_LEVEL);
    set_person(actor(a), done ? 204 : static_cast<uint16_t>(200 + b.variant));
}

void mini_commu_set_shop_talk(uint8_t a, uint8_t slot) {
    const CommuBuilding& b = building(slot);
    const uint8_t c = placed_before(slot);
    // The shop number is worked out from both variants: variant 1 with second variant 1 gives 17 +
    // 2 + 1 = 20. The other two members get talks 210 and 211.
    if (c == 0) set_service(actor(a), SERVICE_SHOP, static_cast<uint8_t>(17 + 2 * b.variant + b.variant2), script(8));
    else set_person(actor(a), static_cast<uint16_t>(209 + c));
}

// The first member runs the inn; the second and third get scripts 1 and 2.
void mini_commu_set_inn_talk(uint8_t a, uint8_t slot) {
    const uint8_t c = placed_before(slot);
    if (c == 0) set_service(actor(a), SERVICE_INN, 1, 202);
    else set_person(actor(a), script(c));
}

void mini_commu_set_reward_talk(uint8_t a) { set_person(actor(a), script(3)); }

void mini_commu_set_chatter_talk(uint8_t member, uint8_t a, uint8_t slot) {
    const uint32_t d = g_battle_count - g_commu_members[member].mark;
    const int group = d < 20 ? 0 : d < 40 ? 1 : 2;
    set_person(actor(a), g_commu_chatter_lines[placed_before(slot) + 3 * group]);
}

void mini_commu_set_gathering_talk(uint8_t member, uint8_t a) {
    const uint8_t trip = g_commu_members[member].trip_item;
    // A member on a trip is hidden but still holds an actor and a spot at the building. A finished
    // trip, with or without a find, leads to script 4; otherwise the plain talk 81 is used.
    if (trip == TRIP_AWAY) actor(a).head.flags = 0;
    else set_person(actor(a), trip == TRIP_FIND || trip == TRIP_EMPTY ? script(4) : uint16_t{81});
}

void mini_commu_set_collector_talk(uint8_t a, uint8_t slot) {
    const uint8_t c = placed_before(slot);
    if (c == 0) set_service(actor(a), SERVICE_COLLECTOR, 0, 203);
    else set_person(actor(a), static_cast<uint16_t>(207 + c));
}

// Only the second member depends on the flag: script 11 when it is set, else talk 212.
void mini_commu_set_hall_talk(uint8_t a, uint8_t slot) {
    const uint8_t c = placed_before(slot);
    if (c == 0) set_person(actor(a), script(9));
    else if (c == 1) set_person(actor(a), sys_test_flag(g_global_flags, k_flag_performance) ? script(11) : uint16_t{212});
    else set_person(actor(a), 213);
}

// The three members get scripts 5, 6 and 7, one each.
void mini_commu_set_game_talk(uint8_t a, uint8_t slot) { set_person(actor(a), script(5 + placed_before(slot))); }

void mini_commu_set_workshop_talk(uint8_t a) { set_person(actor(a), script(10)); }

namespace {

void set_talk_of_kind(uint8_t member, uint8_t a, uint8_t slot) {
    switch (building_kind(slot)) {
    case COMMU_KIND_DEVELOPMENT: mini_commu_set_development_talk(a, slot); break;
    case COMMU_KIND_SHOP: mini_commu_set_shop_talk(a, slot); break;
    case COMMU_KIND_INN: mini_commu_set_inn_talk(a, slot); break;
    case COMMU_KIND_GIFTS: mini_commu_set_reward_talk(a); break;
    case COMMU_KIND_TALK: mini_commu_set_chatter_talk(member, a, slot); break;
    case COMMU_KIND_GATHERING: mini_commu_set_gathering_talk(member, a); break;
    case COMMU_KIND_COLLECTOR: mini_commu_set_collector_talk(a, slot); break;
    case COMMU_KIND_HALL: mini_commu_set_hall_talk(a, slot); break;
    case COMMU_KIND_GAME: mini_commu_set_game_talk(a, slot); break;
    case COMMU_KIND_WORKSHOP: mini_commu_set_workshop_talk(a); break;
    default: mini_commu_set_idle_talk(a); break;
    }
}

}  // namespace

// Does not touch the talk, so the caller sets talk_id itself. The actor number must be below
// COMMU_ACTOR_COUNT, as it also picks the spot.
void mini_commu_place_free_member(uint8_t member, uint8_t a) {
    use(a);
    FieldActor& f = actor(a);
    f.head.kind = k_kind_person;
    const FreeSpot& spot = k_free_spots[a];
    f.head.mode = spot.walks ? 0 : 6;
    f.head.state = spot.walks ? 1 : 0;
    f.script.speed_index = spot.walks ? 2 : 0;
    place(f, member, spot.x, spot.z);
    show(member);
}

// The member's job must be a building slot with fewer than COMMU_MEMBERS_PER_SLOT members placed;
// both the slot and the count are used as indexes without a check here.
void mini_commu_place_building_member(uint8_t member, uint8_t a) {
    const int s = g_commu_members[member].job - COMMU_JOB_FIRST_SLOT;
    const uint8_t c = g_commu_building_fill[s];
    use(a);
    FieldActor& f = actor(a);
    const BuildingSpot& spot = k_building_spots[s][c];
    f.head.mode = 6;
    f.head.state = 0;
    f.script.speed_index = 0;
    place(f, member, spot.x, spot.z);
    f.head.facing = spot.facing;
    f.head.frame = 0;
    show(member);
    set_talk_of_kind(member, a, static_cast<uint8_t>(s));
    // Raised last, because the talk functions above read the count as the number of members placed
    // before this one.
    g_commu_building_fill[s] = static_cast<uint8_t>(c + 1);
}

void mini_commu_build_member_actors() {
    // Without this a second build would carry on from the old counts and find the buildings full.
    for (uint8_t& fill : g_commu_building_fill) fill = 0;
    uint8_t a = 0;
    for (int i = 0; i < COMMU_MEMBER_COUNT && a < COMMU_ACTOR_COUNT; ++i) {
        const CommuMember& m = g_commu_members[i];
        if (!m.active) continue;
        const uint8_t member = static_cast<uint8_t>(i);
        // A job that fits none of these branches leaves the member without an actor, and a stays
        // free for the next member.
        if (m.job == COMMU_JOB_IDLE) {
            actor(a).script.talk_id = idle_talk();
            mini_commu_place_free_member(member, a++);
        } else if (m.job >= COMMU_JOB_FIRST_SLOT && m.job < COMMU_JOB_FIRST_SLOT + COMMU_BUILDING_COUNT) {
            // A save may hold a fourth member at a slot: only three have a spot.
            if (g_commu_building_fill[m.job - COMMU_JOB_FIRST_SLOT] >= COMMU_MEMBERS_PER_SLOT) continue;
            mini_commu_place_building_member(member, a++);
        } else if (m.job == COMMU_JOB_SPECIAL_A) {
            // Below area 182 the talk is drawn from 182 to 187.
            actor(a).script.talk_id = g_area_number >= 182 ? 205 : static_cast<uint16_t>(182 + small_draw(5, 5));
            mini_commu_place_free_member(member, a++);
        } else if (m.job == COMMU_JOB_SPECIAL_B) {
            const uint16_t area = g_area_number;
            const bool fixed = area == 175 || area == 178 || area == 181 || area == 185;
            // Outside the four listed areas the talk is drawn from 188 to 193.
            actor(a).script.talk_id = fixed ? 206 : static_cast<uint16_t>(188 + small_draw(5, 5));
            mini_commu_place_free_member(member, a++);
        }
    }
    // The area has actors for the full cast, so those not given to a member are switched off.
    for (; a < COMMU_ACTOR_COUNT; ++a) actor(a).head.flags = 0;
}
