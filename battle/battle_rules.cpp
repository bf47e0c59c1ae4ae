#include "battle/battle_rules.h"

#include "battle/battle_state.h"
#include "battle/combatants.h"
#include "battle/enemy_records.h"
#include "battle/sprite_tasks.h"
#include "core/game_state.h"
#include "field/party_actor.h"

static void mark_hit(int id) { *btl_combatant(id).condition |= COND_HIT; }

void btl_mark_targets_hit(uint8_t code) {
    if (code < COMBATANT_COUNT) {
        mark_hit(code);  // a single target is marked even when it is out
        return;
    }
    // The two side bits are tested separately, so a code with both marks both sides; here
    // combatants that are out are skipped.
    if (code & TARGET_PARTY)
        for (int id = 0; id < PARTY_COMBATANTS; id++)
            if (!btl_combatant_is_out(id)) mark_hit(id);
    if (code & TARGET_ENEMIES)
        for (int id = 3; id < COMBATANT_COUNT; id++)
            if (!btl_combatant_is_out(id)) mark_hit(id);
}

static uint16_t clamp_999(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 999 ? 999 : v); }

void btl_apply_formation() {
    auto present = [](int i) { return (g_party_actors[i].head.flags & OBJ_ACTIVE) != 0; };
    auto living = [](int i) { return !btl_combatant_is_out(i); };
    auto base = [](int i) -> CharacterStats& { return g_party_actors[i].character.base; };
    switch (g_party_formation) {
    case 1:
        if (present(0)) {
            CharacterStats& b = base(0);
            b.attack = clamp_999(b.attack + b.attack / 2);
            b.defence = clamp_999(b.defence - b.defence / 4);
            // Doubled as an int, so the cap works before the value is narrowed to a byte: 60
            // becomes 120, then 100.
            int c = stat_counter_pct(b) * 2;
            stat_counter_pct(b) = static_cast<uint8_t>(c > 100 ? 100 : c);
        }
        break;
    case 2:
        for (int i = 0; i < PARTY_COMBATANTS; i++)
            if (present(i) && living(i)) base(i).agility = static_cast<uint16_t>(base(i).agility - base(i).agility / 4);
        break;
    case 3: {
        // Read once before the loop, so that all living members get slot 0's agility.
        uint16_t lead = base(0).agility;
        for (int i = 0; i < PARTY_COMBATANTS; i++) {
            if (!present(i) || !living(i)) continue;
            base(i).agility = lead;
            base(i).defence = static_cast<uint16_t>(base(i).defence - base(i).defence / 2);
        }
        break;
    }
    case 4:
        // Being out makes no difference here, unlike formations 2 and 3.
        if (present(2)) base(2).wisdom = static_cast<uint16_t>(base(2).wisdom + base(2).wisdom / 2);
        for (int i = 0; i < 2; i++)
            if (present(i)) base(i).wisdom = static_cast<uint16_t>(base(i).wisdom - base(i).wisdom / 4);
        break;
    default:
        break;
    }
}

void btl_spawn_damage_number(int id, int16_t value) {
    uint8_t flags = btl_combatant(id).action->result_flags;
    uint8_t colour = value < 0 ? 6 : 0;
    uint8_t mode;
    // The task is spawned even when there is nothing to show, in hidden mode. A value of 0 gives
    // digits only with bit 0x10, otherwise NUMBER_WORD_0.
    if (!(flags & 0x01))
        mode = NUMBER_HIDDEN;
    else if ((flags & 0x04) && !(flags & 0x10)) {
        mode = NUMBER_WORD_1;
        colour = 6;
    } else if (value != 0 || (flags & 0x10))
        mode = NUMBER_DIGITS;
    else
        mode = NUMBER_WORD_0;
    btl_spawn_number_task(static_cast<uint8_t>(id), value < 0 ? -value : value, colour, mode, 0);
}

void btl_spawn_ap_number(int id, int16_t value) {
    uint8_t flags = btl_combatant(id).action->result_flags;
    uint8_t colour = value < 0 ? 1 : 2;
    uint8_t mode;
    // The damage flags' scheme one bit higher: 0x02, 0x08 and 0x20. A zero has no word of its own
    // here and is shown as digits.
    if (!(flags & 0x02))
        mode = NUMBER_HIDDEN;
    else if ((flags & 0x08) && !(flags & 0x20)) {
        mode = NUMBER_WORD_1;
        colour = 1;
    } else
        mode = NUMBER_DIGITS;
    btl_spawn_number_task(static_cast<uint8_t>(id), value < 0 ? -value : value, colour, mode, 1);
}
