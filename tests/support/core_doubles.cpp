// Weak stand-ins: the data loader, the primitive commit, the game loop and the field engine
// replace them.
#include "support/core_doubles.h"

#include "core/commit.h"
#include "core/data_files.h"
#include "core/transitions.h"
#include "field/object_head.h"
#include "field/view.h"
#include "platform/packets.h"

int g_double_field_frames;
int g_double_menu_frames;

void core_doubles_reset() {
    g_double_field_frames = 0;
    g_double_menu_frames = 0;
}

// data image
__attribute__((weak)) alignas(16) uint8_t g_data_image[DATA_IMAGE_SIZE];

// primitive commit: links as the real one does, so tests can walk the ordering table
__attribute__((weak)) void sys_commit_primitive(uint8_t layer, uint8_t size) {
    if (layer >= OT_LAYERS || !plat_prim_fits(size)) return;
    plat_chain_append(&g_layer_tails[layer], g_prim_cursor);
    g_prim_cursor += size;
}

// game loop frame routines
__attribute__((weak)) void sys_field_frame() { ++g_double_field_frames; }
__attribute__((weak)) void sys_menu_frame() { ++g_double_menu_frames; }

// field engine: current object and camera state
__attribute__((weak)) ObjectHead* g_current_object;
__attribute__((weak)) SVector g_view_angles;
__attribute__((weak)) int32_t g_view_pos_x;
__attribute__((weak)) int32_t g_view_pos_z;
__attribute__((weak)) int32_t g_view_height;
__attribute__((weak)) int16_t g_view_offset_x;
__attribute__((weak)) int16_t g_view_offset_y;
__attribute__((weak)) int16_t g_view_distance_offset;
__attribute__((weak)) uint8_t g_map_redraw;
