/*
 * Runs battle sprite tasks one frame per call: numbers, flashes, sparks, status icons and similar
 * effects attached to a combatant. A spawner claims a slot and fills its head; the type number
 * then selects the handler from the table, which resumes from task_state. Handlers read
 * g_battle_task_current and g_battle_task_owner, so both must be set before the call. A task that
 * finishes frees itself and returns before queueing its sprite. Some also act outside their own
 * head, on the owner's condition bits, the camera height or the battle flags.
 */
#include "battle/actors/sprite_tasks.h"

#include "battle/actors/party_actors.h"
#include "battle/rules/ability_record.h"
#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/ui/menu_windows.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"

// The position is the type number passed to btl_task_spawn, so an entry inserted in the middle
// would give every later type the wrong handler.
const BattleTaskFn k_sprite_task_types[19] = {
    btl_nop,                     // 0 placeholder
    btl_sprite_damage_number,    // 1
    btl_sprite_jolt_flash,       // 2
    btl_sprite_hit_spark,        // 3
    btl_sprite_fade_black,       // 4
    btl_sprite_release_aura,     // 5
    btl_sprite_status_icon,      // 6
    btl_sprite_after_image,      // 7
    btl_sprite_formation,        // 8
    btl_sprite_gene_icon,        // 9
    btl_sprite_gene_cursor,      // 10
    btl_sprite_form_end_second,  // 11
    btl_sprite_form_end,         // 12
    btl_sprite_gene_history_a,   // 13
    btl_sprite_gene_history_b,   // 14
    btl_sprite_leaping_double,   // 15
    btl_sprite_member_overlay,   // 16
    btl_sprite_form_end_member,  // 17
    btl_sprite_trail_image,      // 18
};

static ObjectHead& self() { return g_battle_task_current->head; }

// Null when the owner is not a combatant, so callers test the pointer before setting or clearing a
// bit.
static uint32_t* owner_condition() {
    uint8_t id = btl_combatant_id_of(g_battle_task_owner);
    return id == COMBATANT_NONE ? nullptr : btl_combatant(id).condition;
}

void btl_spawn_number_task(uint8_t owner, int32_t value, uint8_t colour, uint8_t mode, uint8_t line) {
    // The record is looked up first so that a missing owner claims no slot. Without a record or a
    // free slot the number is silently dropped.
    ObjectHead* record = btl_combatant_head(owner);
    if (!record) return;
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 1);
    if (slot == TASK_NONE) return;
    BattleTask& t = g_battle_tasks[slot];
    t.owner = btl_owner_code(record);
    task_value(t.head) = value;
    t.head.colour_table = colour;
    task_variant(t.head) = mode;
    task_children(t.head) = line;
}

static int32_t whole(int32_t v) { return v >> 16; }

static void number_start(ObjectHead& h) {
    int ox = 0, oy = 0;
    ObjectHead* o = g_battle_task_owner;
    uint8_t id = btl_combatant_id_of(o);
    if (btl_is_party(id)) {
        btl_member_effect_offset(o->model_id, o->facing, &ox, &oy);
    } else if (btl_is_enemy(id)) {
        ox = btl_combatant(id).enemy->number_offset_x;
        oy = btl_combatant(id).enemy->number_offset_y;
    }
    int32_t sx = (o ? o->screen_x : 0) + ox;
    int32_t sy = (o ? o->screen_y : 0) + oy;
    if (task_children(h) == 1) sy -= 9;
    // For this task x and z hold screen coordinates in 16.16 fixed point, not a place on the
    // field; number_draw takes their whole parts.
    h.x = sx << 16;
    h.z = sy << 16;
    int32_t v = task_value(h);
    // The index of the highest digit, at most 2: 7 gives 0, 42 gives 1, 385 gives 2. It sets how
    // many rolling digits are drawn.
    task_counter(h) = v / 100 > 0 ? 2 : v / 10 > 0 ? 1 : 0;
    if (uint32_t* c = owner_condition()) *c |= COND_NUMBER_SHOWN;
    task_timer(h) = 8;
    h.depth_key = 0;
    task_state(h) = 1;
}

// The timer of states 1 and 2: true on the frame it is found already 0.
static bool timer_ran_out(ObjectHead& h) {
    // A timer set to 8 returns false eight times and true on the ninth call, so a state lasts one
    // frame longer than its timer value.
    if (task_timer(h) == 0) return true;
    task_timer(h)--;
    return false;
}

static void number_draw(ObjectHead& h) {
    int16_t x = static_cast<int16_t>(whole(h.x)), y = static_cast<int16_t>(whole(h.z));
    uint8_t colour = h.colour_table;
    switch (task_variant(h)) {
    case NUMBER_DIGITS:
        // Until the bounce begins, the places roll instead of showing the value. depth_key serves
        // as the rolling digit: at 9 the ones place shows 9 and the tens place, 8 pixels to the
        // left, shows 0. From state 3 on the real value is printed.
        if (task_state(h) <= 2) {
            for (int k = 0; k <= task_counter(h); k++)
                // One digit printed with "%3d" stands in the last of its three columns.
                btl_draw_number_large(static_cast<int16_t>(x - 12 - 8 * k), y, colour, (h.depth_key + k) % 10);
            h.depth_key = static_cast<uint16_t>((h.depth_key + 1) % 10);
        } else {
            btl_draw_number_large(static_cast<int16_t>(x - 12), y, colour, task_value(h));
        }
        break;
    case NUMBER_WORD_2: btl_draw_wide_label(x, y, 0, 2); break;
    case NUMBER_WORD_1: btl_draw_wide_label(x, y, 0, 1); break;
    case NUMBER_WORD_0: btl_draw_wide_label(x, y, 0, 0); break;
    default: break;  // shown nowhere; the states and the condition bit still run
    }
}

void btl_sprite_damage_number() {
    ObjectHead& h = self();
    switch (task_state(h)) {
    case 0:
        number_start(h);
        break;
    case 1:
        if (timer_ran_out(h)) {
            task_state(h) = 2;
            task_timer(h) = 4;
        }
        break;
    case 2:
        // Four pixels a frame for five frames, so the number sinks 20 pixels before it bounces.
        h.z += 0x40000;
        if (timer_ran_out(h)) {
            h.velocity_x = 0x8000;
            h.velocity_z = static_cast<int32_t>(0xFFFA0000u);
            task_work(h, 0) = whole(h.x);
            task_work(h, 1) = whole(h.z);
            task_state(h) = 3;
        }
        break;
    case 3:
        // On the first frame the number is still at its starting height, so the height test alone
        // would end the bounce at once; the x test lets it leave. Moving half a pixel across and
        // starting at 6 pixels up, slowed by 1.25 a frame, it peaks 17.5 pixels above the start
        // and stops after eleven steps, 2.75 below it.
        if (task_work(h, 1) > whole(h.z) || whole(h.x) == task_work(h, 0)) {
            h.x += h.velocity_x;
            h.z += h.velocity_z;
            h.velocity_z += 0x14000;
        } else {
            task_timer(h) = 10;
            task_state(h) = 4;
        }
        break;
    case 4:
        if (timer_ran_out(h)) {
            if (uint32_t* c = owner_condition()) *c &= ~COND_NUMBER_SHOWN;
            btl_task_free_current();
            return;
        }
        break;
    default:
        break;
    }
    number_draw(h);
}

// The critical flash and camera jolt: a caption, then three frames of a rising screen flash with
// the camera lowered a step each frame, and three of a falling one with it raised back.
constexpr uint16_t JOLT_SHIFT = 256;  // camera height units per frame
constexpr int32_t FLASH_LEVEL_STEP = 8;
constexpr uint8_t CRITICAL_CAPTION_PARTY = 7;  // fixed caption texts, by the attacker's side
constexpr uint8_t CRITICAL_CAPTION_ENEMY = 8;

static void jolt_flash_frame(ObjectHead& h, int direction) {
    const bool party = btl_is_party(btl_combatant_id_of(g_battle_task_owner));
    int32_t& shift = task_work(h, 0);
    int32_t& level = task_work(h, 1);
    // The rising and falling phases must run for the same number of frames, or the camera stays
    // displaced: three steps of 256 down are undone by three up.
    g_view_height -= direction * shift;
    // The multiplier copies the level into three five-bit colour fields, at bits 0, 5 and 10; the
    // enemy side fills only the one at bit 10. The levels drawn are 0, 8, 16, then 24, 16, 8, all
    // below 32, so none spills into the next field.
    const uint16_t colour = static_cast<uint16_t>(party ? level * 0x421 : level << 10);
    btl_draw_rect(0, 0, BTL_SIZE_SCREEN, colour, 1);
    level += direction * FLASH_LEVEL_STEP;
    g_map_redraw = 2;
}

void btl_sprite_jolt_flash() {
    ObjectHead& h = self();
    switch (task_state(h)) {
    case 0: {
        const bool party = btl_is_party(btl_combatant_id_of(g_battle_task_owner));
        btl_open_caption(1, 0, 0, 30, btl_fixed_caption(party ? CRITICAL_CAPTION_PARTY : CRITICAL_CAPTION_ENEMY));
        g_menu_windows[4].sub_state = 1;
        task_work(h, 0) = JOLT_SHIFT;
        task_work(h, 1) = 0;
        task_timer(h) = 2;
        task_state(h) = 1;
        break;
    }
    case 1:
        jolt_flash_frame(h, 1);
        if (timer_ran_out(h)) {
            task_timer(h) = 2;
            task_state(h) = 2;
        }
        break;
    default:
        jolt_flash_frame(h, -1);
        if (timer_ran_out(h)) btl_task_free_current();
        break;
    }
}

// Hit spark: palette by kind, animation by kind and facing.
static const uint8_t k_spark_palette[12] = {0, 1, 1, 2, 3, 4, 5, 5, 2, 0, 0, 0};
static const uint8_t k_spark_animation[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 8};

void btl_sprite_hit_spark() {
    ObjectHead& h = self();
    if (task_state(h) == 0) {
        uint8_t kind = task_variant(h);
        uint8_t facing = h.facing;
        h.colour_table = static_cast<uint8_t>(176 + k_spark_palette[kind < 12 ? kind : 0]);
        h.texture_page = 29;
        h.variant = (kind != 6 && (facing == 1 || facing == 2)) || (kind == 6 && (facing & 1)) ? 1 : 0;
        // Each kind owns two entries, the first for facings 0 and 1, the second for 2 and 3. Only
        // kind 6 has different animations in its pair: facing 2 gives 1 + 12 = 13, which is
        // animation 7. Kinds beyond the table fall back to entry 0.
        unsigned a = facing / 2u + kind * 2u;
        fld_set_animation(k_spark_animation[a < 16 ? a : 0]);
        h.draw_flags = DRAW_SCREEN_SPACE;
        h.layer = 0;
        task_state(h) = 1;
    } else if (fld_advance_animation()) {
        btl_task_free_current();
        return;
    }
    fld_queue_sprite();
}

void btl_sprite_fade_black() {
    ObjectHead& h = self();
    // The multiplier repeats the level in three bytes, so 128 becomes 0x808080. The level climbs
    // by one a frame and holds at 255; the task does not free itself here.
    btl_draw_dim_rect(0, 0, BTL_SIZE_SCREEN, task_counter(h) * 0x010101u);
    if (task_counter(h) < 255) task_counter(h)++;
}

void btl_sprite_release_aura() {
    ObjectHead& h = self();
    switch (task_state(h)) {
    case 0:
        fld_set_sprite_sheet(24);
        h.draw_flags = DRAW_SCREEN_SPACE;
        fld_set_animation((btl_ability_record(g_ability_current)->element_flags & 0x200) ? 0 : 2);
        task_state(h) = 1;
        break;
    case 1:
        if (fld_advance_animation_once()) {
            task_timer(h) = 16;
            task_state(h) = 2;
        }
        break;
    default:
        if (task_timer(h) == 0 || --task_timer(h) == 0) {
            // Raised only after the animation has ended and the 16-frame hold has run out, in the
            // same frame that frees the task.
            g_battle_flags |= BF_CAST_READY;
            btl_task_free_current();
            return;
        }
        break;
    }
    fld_queue_sprite();
}

// Status icons: the statuses that have one, by bit number.
static uint8_t status_icon_animation(int bit) {
    // These cases and the mask in btl_sprite_status_icon must change together; a bit shown there
    // but absent here would get animation 255.
    switch (bit) {
    case 3: return 5;
    case 4: return 4;
    case 6: return 3;
    default: return 255;
    }
}

static bool status_icon_hidden(ObjectHead* owner) {
    bool acting = owner == g_action_actor_record;
    if (acting && (g_battle_flags & BF_EFFECT_LOADED) && !(g_battle_flags & BF_ACTION_DONE)) return true;
    // These two abilities hide the actor's icon even before BF_EFFECT_LOADED is set; for others
    // that flag is needed. Owners who are not acting keep their icons.
    if (acting && (g_ability_current == 151 || g_ability_current == 225) &&
        !(g_battle_flags & BF_ACTION_DONE))
        return true;
    return false;
}

void btl_sprite_status_icon() {
    ObjectHead& h = self();
    ObjectHead* owner = g_battle_task_owner;
    uint8_t id = btl_combatant_id_of(owner);
    if (id == COMBATANT_NONE) return;
    uint16_t status = *btl_combatant(id).status;
    uint16_t shown = status & (STATUS_0008 | STATUS_0010 | STATUS_0040);
    if (!shown || status_icon_hidden(owner)) {
        h.flags |= OBJ_HIDDEN;
        // Back to state 0, so that an icon is chosen at once when one may show again, without
        // waiting for the old count.
        task_state(h) = 0;
        return;
    }
    if (task_state(h) == 0 || task_counter(h) == 0) {
        // The next shown status after the current one, through 16 positions.
        int bit = task_children(h);
        // The search starts after the current bit and ends on it, so a lone status finds itself
        // again. With bits 3 and 6 shown, 3 leads to 6 at n = 3, and 6 wraps round to 3 at n = 13.
        for (int n = 1; n <= 16; n++) {
            int b = (task_children(h) + n) % 16;
            if ((shown >> b) & 1) {
                bit = b;
                break;
            }
        }
        task_children(h) = static_cast<uint8_t>(bit);
        fld_set_animation(status_icon_animation(bit));
        // Decremented in this same frame, so an icon stays for 61 frames. If its status ends while
        // another remains, it is still drawn until the count runs out.
        task_counter(h) = 61;
        task_state(h) = 1;
    }
    task_counter(h)--;
    h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    h.draw_flags = DRAW_SCREEN_SPACE;
    h.screen_x = owner->screen_x;
    h.screen_y = owner->screen_y;
    fld_advance_animation();
    fld_queue_sprite();
}

void btl_sprite_after_image() {
    ObjectHead& h = self();
    ObjectHead* o = g_battle_task_owner;
    if (!o || !(o->flags & OBJ_ACTIVE) || g_battle_phase != 1) {
        btl_task_free_current();
        return;
    }
    // Fields are copied one by one each frame, since copying the whole head would overwrite the
    // task's own state. The frame comes from the owner, so the animation is not advanced here.
    h.animation = o->animation;
    h.sequence = o->sequence;
    h.frame_table = o->frame_table;
    h.sequence_position = o->sequence_position;
    h.frame = o->frame;
    h.frame_timer = o->frame_timer;
    h.scale_x = o->scale_x;
    h.scale_y = o->scale_y;
    h.texture_page = o->texture_page;
    h.sprite_v_offset = o->sprite_v_offset;
    h.colour_table = o->colour_table;
    h.colour_mode = o->colour_mode;
    h.variant = o->variant;
    h.x = o->x;
    h.z = o->z;
    h.height = o->height;
    h.screen_x = o->screen_x;
    h.screen_y = o->screen_y;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    fld_queue_sprite();
}
