// The effect-object pool, the kind table (one routine per kind byte) and the runner that calls
// through it. The runner lives with its table: a program that links the kinds runs them.
#include <cstdio>

#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "effects/captures/scope_shades.h"
#include "areas/areas.h"
#include "areas/a080_106/area_104.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "effects/world_map.h"
#include "effects/lights/lights.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "effects/particles/particles.h"
#include "effects/games/games.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "effects/beams/beams.h"
#include "effects/bursts/bursts.h"
#include "effects/captures/glowing_box.h"
#include "effects/captures/scene_darkening.h"
#include "effects/captures/captures.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];

// Sized by its entries: a missing or extra line does not compile against the header.
const EffectKindFn g_effect_kinds[] = {
    fx_run_world_map_slot0,       //   0 world-map destination sign (module slot 0)
    fx_run_ray_to_point,          //   1 ray of scrolling texture onto an extra actor's model point
    mini_fx_distance_meter,       //   2 fishing distance meter
    mini_fx_power_gauge,          //   3 fishing power gauge
    fx_run_switch_cooldown,       //   4 switch cool-down timer
    mini_fx_lure,                 //   5 fishing lure
    fx_run_balloon,               //   6 balloon over an actor
    fx_run_full_screen_glow,      //   7 full-screen glow: fade in, hold, fade out
    fx_run_line_chains,           //   8 line chains reaching for a field actor
    fx_run_star_sigil,            //   9 star sigil drawn line by line
    mini_fx_lure_shadow,          //  10 fishing lure shadow
    fx_run_glow_puff,             //  11 glow puffs rising or drifting over extra actor 0
    mini_fx_fight_display,        //  12 fishing fight display
    mini_fx_result_sprite,        //  13 fishing result sprite
    fx_run_world_map_slot1,       //  14 world-map fishing spot (module slot 1)
    mini_fx_info_banner,          //  15 fishing information banner
    fx_run_strip_between,         //  16 textured strip between two extra actors
    fx_run_blend_quad,            //  17 full-screen blend quad
    fx_run_top_gradient,          //  18 darkening gradient over the top of the screen
    fx_run_camera_pan,            //  19 camera pan
    fx_run_leader_split,          //  20 leader split into a red and a blue copy
    fx_run_strike_partner,        //  21 strike timing game: the second party member
    fx_run_world_map_slot2,       //  22 world-map flocks of flying sprites (module slot 2)
    fx_run_sliding_block,         //  23 sliding block pushed by the leader
    fx_run_set_piece,             //  24 map set pieces (105 sub-kinds)
    fx_run_emote,                 //  25 emote over an actor
    mini_fx_tackle_panel,         //  26 fishing tackle panels
    fx_run_leader_throw,          //  27 object thrown by the leader
    fx_run_light_ring,            //  28 light ring with rising sparks
    fx_run_light_ring_wide,       //  29 wide light ring held by a script value
    fx_run_model_dissolve,        //  30 wire-frame dissolve and shatter of extra actor 0
    fx_run_ray_burst,             //  31 burst of 32 shards
    fx_run_flame_shape,           //  32 rising flame shape
    fx_run_spin_diamond,          //  33 spinning diamond
    fx_run_diamond_ring,          //  34 ring of five spinning diamonds
    fx_run_star_emitter,          //  35 star-burst emitter
    fx_run_line_star,             //  36 four-line star at the leader
    fx_run_leader_disc,           //  37 flash disc at the leader's screen position
    fx_run_light_dome,            //  38 growing light dome
    fx_run_dome_emitter,          //  39 light-dome emitter
    fx_run_laser_barrier,         //  40 laser barrier switched by global flag 11
    fx_run_light_gate,            //  41 light gate
    fx_run_laser_gate,            //  42 laser barriers switched by global flag 13
    fx_run_rising_ring,           //  43 rising ring with sparks held by a script value
    fx_run_particle_streams,      //  44 particle streams from extra actor 0
    fx_run_actor_sigil,           //  45 sigil between two field actors with a message
    fx_run_particle_well,         //  46 glow particles welling up at field actor 1
    fx_run_spiral_trails,         //  47 three red spiral trails
    fx_run_boulder,               //  48 pushable model boulder that can shatter
    fx_run_camera_pan_height,     //  49 camera pan with camera distance
    fx_run_coin_pop,              //  50 coin popping out of an actor
    fx_run_dark_fan,              //  51 expanding dark fan
    fx_run_tile_effect,           //  52 tile effects: rubble, coin, sparkles, falling sprites
    fx_run_model_burst,           //  53 shatter of extra actor 1
    fx_run_texture_frames,        //  54 texture-block animation
    fx_run_anim_sprite,           //  55 animated sprite
    fx_run_screen_darken,         //  56 screen darkening around a message
    fx_run_screen_flash,          //  57 flash disc at a screen position
    fx_run_leader_strike,         //  58 leader's strike that breaks cells
    fx_run_falling_ribbons,       //  59 three ribbons spiralling down around a glow
    fx_run_actor_split,           //  60 field actor split into a red and a blue copy
    fx_run_light_column,          //  61 light column with rings over the leader
    fx_run_electric_fence,        //  62 electric fence of four jagged lines
    fx_run_flash_beam,            //  63 one-frame beam between two points
    fx_run_vortex,                //  64 dark vortex disc with sparks streaming out
    fx_run_damage_number,         //  65 falling damage number of poison
    fx_run_placed_light_pillar,   //  66 light pillar at cell (10, 99)
    fx_run_mote_swirl,            //  67 mote swirl
    fx_run_spotlight,             //  68 spotlight beam on field actor 1
    fx_run_wave_scope,            //  69 wave scope timing challenge
    fx_run_pulse_darkness,        //  70 pulsing darkness with lit actors
    fx_run_split_image,           //  71 leader or field actor 2 split into a red and a blue ghost
    fx_run_sparkle_bursts,        //  72 sparkle bursts at a fixed point
    fx_run_scene_lights,          //  73 scene lights (ten sub-kinds)
    fx_run_twisting_trail,        //  74 glowing ball with a twisting trail
    fx_run_fixed_ray_burst,       //  75 burst of 32 rays at a fixed place
    fx_run_spark_crackle,         //  76 spark crackle at a fixed place
    fx_run_light_helix,           //  77 light helix around an actor
    fx_run_leader_flash,          //  78 white disc flash at the leader
    fx_run_actor_split_image,     //  79 calling field actor split into a red and a blue ghost
    fx_run_spark_spray,           //  80 spark spray
    fx_run_screen_lens,           //  81 screen lens: ripple or magnifier
    fx_run_orb_ribbon,            //  82 rising orbs or light ribbon of one scene
    fx_run_sky_beam,              //  83 sky beam onto an extra actor's model point
    fx_run_strike_target,         //  84 strike timing game: the target actor
    fx_run_strike_clock,          //  85 strike timing game: clock and score
    fx_run_drop_marker,           //  86 drop marker under extra actor 0
    fx_run_vignette,              //  87 vignette around a bright centre
    fx_run_world_map_slot3,       //  88 world-map action panel and area-name plate (module slot 3)
    plat_noop,                    //  89 no operation (the shared empty routine)
    fx_run_fixed_light_pillar,    //  90 light pillar at cell (10, 99), as kind 66
    fx_run_scrolling_strip,       //  91 scrolling textured strip
    fx_run_kind92,                //  92 model in the leader's place in areas 104 and 121
    fx_run_item_showcase,         //  93 item showcase window
    fx_run_gift_menu,             //  94 gift menu
    fx_run_hopping_blot,          //  95 hopping dark blot
    fx_run_light_streak,          //  96 light streak
    fx_run_member_pixels,         //  97 party member assembled from or scattered into pixels
    fx_run_gathering_streaks,     //  98 gathering streaks and a closing ring
    fx_run_flash_then_dark,       //  99 white flash disc, then darkness with lit actors
    fx_run_rising_orb,            // 100 rising orb that bursts and fires a beam
    fx_run_battle_quake,          // 101 battle-count quake of area 107
    fx_run_picture_window,        // 102 picture window of area 135
    fx_run_pan_repeater,          // 103 camera pan repeater
    fx_run_sparks_and_wall,       // 104 rising sparks and a wall of light
    fx_run_flame_columns,         // 105 flame and lightning columns
    area_104_run_countdown,       // 106 area 104's countdown (area code)
    fx_run_actor_crumble,         // 107 field actor 2 crumbling into pixels
    fx_run_puff_burst,            // 108 burst of white puffs
    fx_run_debris_shower,         // 109 shower of falling debris
    fx_run_rising_glow,           // 110 rising green glow
    fx_run_area139_barriers,      // 111 laser barriers of area 139
    fx_run_conveyors,             // 112 conveyors
    area_140_run_kind113,         // 113 area 140's switch timer (area code)
    fx_run_shard_burst,           // 114 burst of 32 wide shards
    fx_run_dark_smoke,            // 115 dark smoke blown sideways
    fx_run_rising_helix,          // 116 rising textured helix
    fx_run_dark_fade_in,          // 117 darkness fading in with lit actors
    fx_run_tint_118,              // 118 full-screen dark quad
    fx_run_counted_timer,         // 119 counted event timer
    fx_run_actor_burst,           // 120 red and white burst behind field actor 2
    fx_run_tint_121,              // 121 full-screen dark quad until a cue
    fx_run_tint_122,              // 122 full-screen quad, blend mode 0
    fx_run_red_tint_pulse,        // 123 red full-screen pulse
    fx_run_red_pulse_until,       // 124 red full-screen pulse until a cue
    fx_run_panel_grid,            // 125 sliding panel grid of area 170
    area_148_run_kind126,         // 126 area 148's searchlights (area code)
    fx_run_expanding_ring,        // 127 expanding upright ring
    fx_run_ribbon_flight,         // 128 ribbon of light flying along a fixed line
    fx_run_rising_motes,          // 129 rising dark motes
    fx_run_pull_actor0,           // 130 pulling contest: field actor 0
    fx_run_pull_actor1,           // 131 pulling contest: field actor 1
    fx_run_pull_input,            // 132 pulling contest: input and referee
    fx_run_dark_message_chain,    // 133 darkness with a chain of messages
    fx_run_merging_doubles,       // 134 red and blue doubles gliding together
    fx_run_glowing_box,           // 135 box faces lighting up one after another
    fx_run_comets,                // 136 comets flying toward a target point
    fx_run_dark_hold,             // 137 full darkness with the party lit
    fx_run_area168_barrier,       // 138 red laser barrier of area 168
    fx_run_leader_pose,           // 139 leader pose on a cue
    fx_run_press_challenge,       // 140 press-count challenge
    fx_run_dark_zoom,             // 141 darkness during a camera zoom
    fx_run_wall_collapse,         // 142 collapsing wall
    fx_run_vent_smoke,            // 143 smoke from vents around a block
    fx_run_drifting_smoke,        // 144 drifting smoke
    fx_run_dark_message,          // 145 darkness with a message
    fx_run_actor_sprite_offset,   // 146 sprite offset applied to a field actor
    fx_run_bright_helix,          // 147 bright rising helix
    fx_run_dark_then_flash,       // 148 darkness, then a white flash
    fx_run_escape_timer,          // 149 escape timer
    fx_run_magenta_pulse,         // 150 magenta full-screen pulse
    fx_run_fade_burst,            // 151 glow burst with white shards and a fade
    fx_run_white_flash,           // 152 white screen flash, then a fading white disc
    fx_run_dark_disc,             // 153 dark disc spreading on the ground
    fx_run_actor_shake,           // 154 field actor 1 jiggles until a cue
    fx_run_light_cylinder,        // 155 circular wall of light rising from the ground
    fx_run_beam_scene,            // 156 beam, wall flash and red lightning at fixed cells
    fx_run_actor_glow,            // 157 glow over a field actor
    fx_run_light_box,             // 158 box of light that opens, shimmers and closes
    fx_run_dark_party_dim,        // 159 darkness dimming the party sprites
    fx_run_orb_beam_a,            // 160 orb that bursts and beams to a fixed point
    fx_run_sprite_dissolve,       // 161 sprite dissolving into pixel particles
    fx_run_shock_ring,            // 162 orange shock ring
    fx_run_sprite_dissolve_twice, // 163 sprite dissolve that gathers back on a cue
    fx_run_dark_to_white,         // 164 darkness turning white
    area_172_run_kind165,         // 165 area 172's screen wipe (area code)
    area_198_run_kind166,         // 166 area 198's companion sprites (area code)
    fx_run_white_disc,            // 167 opaque backdrop disc
    fx_run_red_bands,             // 168 red bands rising over the screen until a cue
    fx_run_red_glow,              // 169 red half-ellipse glow from the bottom edge
    fx_run_red_flash,             // 170 red middle band flash (16 + 16 frames)
    fx_run_rising_sparks,         // 171 sparks rising from 8 fixed cells
    fx_run_red_flash_short,       // 172 red middle band flash (8 + 8 frames)
    fx_run_rising_pillar,         // 173 half wall of light at party member 2
    fx_run_falling_column,        // 174 light column dropping onto a fixed cell
    fx_run_red_pulse,             // 175 red full-screen pulse while the field is drawn
    fx_run_red_bands_b,           // 176 red bands while the field is drawn
    fx_run_camera_swing,          // 177 camera roll swing
    area_112_run_light_pillar,    // 178 light pillar of area 112 (area code)
    area_143_run_light_pillar,    // 179 light pillar of area 143 (area code)
    area_146_run_light_pillar,    // 180 light pillar of area 146 (area code)
    area_036_run_light_pillar,    // 181 light pillar of area 36 (area code)
    area_059_run_light_pillar,    // 182 light pillar of area 59 (area code)
    area_100_run_light_pillar,    // 183 light pillar of area 100 (area code)
    area_116_run_light_pillar,    // 184 light pillar of area 116 (area code)
    fx_run_orb_beam_b,            // 185 orb and beam like kind 100
    fx_run_circling_line,         // 186 yellow line growing beside extra actor 1
};

void fx_run_effect_objects() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        EffectObject& o = g_effect_objects[i];
        if (o.flags == 0) continue;
        g_current_object = &o;
        // The kind byte comes from spawners and placement data: a kind past the table would
        // call through whatever lies behind it.
        if (o.slot >= EFFECT_KIND_COUNT) {
            std::fprintf(stderr, "tarn: effect slot %d: no kind %d, freed\n", i, o.slot);
            fld_deactivate_current();
            continue;
        }
        g_effect_kinds[o.slot]();
    }
}
