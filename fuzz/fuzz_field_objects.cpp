// Object model and sprite data. Input: 16 control bytes, then the data image from the object
// model region on (the model table, sprite data and the sprite-sheet region after it). The
// control bytes choose the objects' model ids, animations, sprite ids and draw flags and one
// model entry whose polygons are the input itself. A plain object, a sprite-data object in the
// party sprite form and a 3D model are animated, queued and drawn through the row walk; the
// input's first 4 KiB also stand as the party model set of a party actor. The model is also
// shattered, as a pushable boulder (effect kind 48) and through fx_start_model_shatter with the
// entry's count taken whole (negative counts too), and drawn from the tumbling copy. Extra
// actors 0 and 1 dissolve and burst with it (effect kinds 30 and 53) and get it back.
#include <cstring>

#include "core/data/data_files.h"
#include "core/data/area_state.h"
#include "core/media/upload_queue.h"
#include "effects/effects.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/gfx/glyphs.h"
#include "platform/packets.h"

static void animate(const uint8_t* c) {
    fld_set_animation(c[1]);
    for (int i = 0; i < 40; i++) fld_advance_animation();
    fld_set_animation_if_new(c[2]);
    for (int i = 0; i < 40; i++) fld_advance_animation_once();
    fld_set_animation_copy(c[3], g_sequence_copies, 64 + c[4]);
    for (int i = 0; i < 40; i++) fld_advance_animation();
    fld_choose_actor_animation(c[5]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    const uint8_t* c = data;
    const uint8_t* image = data + 16;
    const size_t region = DATA_FIELD_MAP - DATA_MODEL_TABLE;
    const size_t n = size - 16 < region ? size - 16 : region;
    std::memset(g_data_image + DATA_MODEL_TABLE, 0, region);
    std::memcpy(g_data_image + DATA_MODEL_TABLE, image, n);
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
    g_sprite_id_count = 16;
    for (int i = 0; i < 16; i++) g_sprite_id_table[i] = {static_cast<uint8_t>(c[i] & 3), static_cast<uint8_t>(c[i] % 7)};
    g_member_sprite_animation_counts[c[6] % MEMBER_ID_COUNT] = 4;

    // A model entry whose polygons are the input.
    static AreaRecord area;
    static AreaModelEntry entry;
    entry = {static_cast<uint16_t>(c[7] | (c[8] & 1) << 8), static_cast<int8_t>(c[9]), c[10], static_cast<uint32_t>(c[11])};
    area.model_list = &entry;
    area.model_count = 1;
    const AreaRecord* saved_area = g_area_records[0];
    const uint8_t* saved_data = g_area_data;
    const uint32_t saved_size = g_area_data_size;
    g_area_records[0] = &area;
    g_area_number = 0;
    g_area_data = data;
    g_area_data_size = static_cast<uint32_t>(size);

    plat_geo_init();
    plat_geo_set_offset(160, 120);
    g_view_matrix = Matrix{};
    for (int i = 0; i < 3; i++) g_view_matrix.m[i][i] = 4096;
    g_view_matrix.t[2] = 4500 - c[12] * 16;
    plat_geo_set_rotation(&g_view_matrix);
    plat_geo_set_translation_current(&g_view_matrix);
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
    plat_reset_sprite_parts();
    g_vram_upload_count = 0;
    sys_reset_vram_staging();
    g_field_draw_flags = 0x1F & ~0x04;
    g_field_sprite_layer = (c[13] & 1) ? 4 : 6;
    g_window_origin_x = 126;
    g_window_origin_z = 126;

    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    // A plain object.
    FieldActor& plain = g_field_actors[0];
    g_current_object = &plain.head;
    plain.head.flags = OBJ_ACTIVE;
    plain.head.model_id = c[0];
    plain.head.kind = c[13] & 7;
    plain.walk_start_position = c[14];
    plain.head.x = (128 << 16) | (c[15] << 8);
    plain.head.z = 128 << 16;
    plain.head.model_flag = c[14] & 1;
    fld_set_sprite_sheet(c[15] & 15);
    animate(c);
    fld_queue_sprite_default_layer();
    // A sprite-data object in and out of the party sprite form.
    FieldActor& sheet = g_field_actors[1];
    g_current_object = &sheet.head;
    sheet.head.flags = OBJ_ACTIVE;
    sheet.head.slot = 1;
    sheet.head.draw_flags = static_cast<uint8_t>(DRAW_SPRITE_DATA | (c[13] & 0xA4));
    sheet.head.sprite_data = DATA_MODEL_TABLE + (static_cast<uint32_t>(c[0]) << 6);
    sheet.head.carrier = 2;
    animate(c + 2);
    fld_set_animation(static_cast<uint8_t>(128 | (c[5] & 7)));
    fld_set_animation(c[6] & 127);
    fld_queue_sprite();
    // A 3D model, standing on the row walk and offering itself as a platform.
    FieldActor& model = g_extra_actors[0];
    g_current_object = &model.head;
    model.head.facing = c[4];
    fld_init_model_object(0);
    model.head.kind = ACTOR_KIND_MODEL;
    model.head.x = plain.head.x;
    model.head.z = plain.head.z;
    model.head.model_flag = c[3] & 1;
    model.head.scale_x = c[2] << 8;
    fld_queue_extra_models();

    // The model shattered: a boulder pushed where it may not go, then the service with any count.
    EffectObject& boulder = g_effect_objects[0];
    std::memset(&boulder, 0, sizeof boulder);
    g_current_object = &boulder;
    boulder.flags = OBJ_ACTIVE;
    boulder.slot = 48;
    boulder.x = plain.head.x;
    boulder.z = plain.head.z;
    fx_run_boulder();
    boulder.parameter = c[14];
    fx_run_boulder();
    const uint16_t listed = entry.polygon_count;
    entry.polygon_count = static_cast<uint16_t>(c[7] | c[8] << 8);
    fx_start_model_shatter();
    boulder.mode = 3;
    for (int i = 0; i < 17 && boulder.flags; i++) fx_run_boulder();
    entry.polygon_count = listed;
    boulder.flags = OBJ_ACTIVE;
    fx_start_model_shatter();
    fx_update_model_shatter();
    fld_queue_model();
    boulder.flags = 0;

    // The model outlined, torn apart and given back on extra actor 0, burst on extra actor 1.
    g_extra_actors[1].head = model.head;
    g_model_own_polygons = {};
    model.head.sequence = 0;
    EffectObject& scene = g_effect_objects[1];
    std::memset(&scene, 0, sizeof scene);
    scene.flags = OBJ_ACTIVE;
    scene.slot = 30;
    scene.x = plain.head.x;
    scene.z = plain.head.z;
    g_current_object = &scene;
    for (int i = 0; i < 4; i++) fx_run_model_dissolve();
    scene.step_frames = 126;
    for (int i = 0; i < 4; i++) fx_run_model_dissolve();
    fld_queue_extra_models();
    scene.mode = 3;
    fx_run_model_dissolve();
    fx_run_model_dissolve();
    scene.flags = OBJ_ACTIVE;
    scene.slot = 53;
    for (int i = 0; i < 3; i++) fx_run_model_burst();
    scene.mode = 2;
    fx_run_model_burst();
    g_current_object = &scene;

    // A party member set up from a model set that is the input too, and its palettes read.
    std::memset(g_pl_model_data, 0, 0x1000);
    std::memcpy(g_pl_model_data, image, n < 0x1000 ? n : 0x1000);
    g_party_file = (c[8] & 0x80) ? 255 : static_cast<uint8_t>(0x80 | c[7] % 20);
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    g_party_count = 1;
    g_current_object = &g_party_actors[0].head;
    g_party_actors[0].head.flags = OBJ_ACTIVE;
    g_party_actors[0].head.x = plain.head.x;
    g_party_actors[0].head.z = plain.head.z;
    fld_init_party_actor_model(c[9] & 15, c[10] % 3);
    for (uint8_t k = 0; k < 4; k++) {
        if (const uint16_t* palette = fld_party_model_palette(k, c[11] & 3))
            g_clut_image[0][k] = static_cast<uint16_t>(palette[0] ^ palette[31]);
    }
    fld_queue_party_sprites();

    fld_draw_field_objects();
    plat_link_layers_into_ot();
    sys_flush_vram_uploads();
    g_area_records[0] = saved_area;
    g_area_data = saved_data;
    g_area_data_size = saved_size;
    return 0;
}
