// The chunk loader: read a data file whole, check it whole, then route its chunks.
#include "core/data/data_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/media/sound_driver.h"
#include "core/data/table_file.h"
#include "core/media/upload_queue.h"
#include "core/ui/text.h"
#include "platform/files.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/vram.h"
#include "platform/threads.h"

alignas(16) uint8_t g_data_image[DATA_IMAGE_SIZE];
uint8_t* const g_system_text = g_data_image + DATA_SYSTEM_TEXT;
uint8_t* const g_pl_model_data = g_data_image + DATA_PARTY_MODEL_SET;

namespace {

// A chunk as read from the file: every field comes through here, never through a cast.
struct Chunk {
    uint8_t kind;
    uint32_t param;
    uint32_t size;
    const uint8_t* payload;
};

// The chunk at `offset`, or false when its header or payload passes the end of the file.
bool read_chunk(const uint8_t* bytes, size_t length, size_t offset, Chunk* chunk,
                bool* payload_short) {
    *payload_short = false;
    TblReader r = tbl_reader(bytes, length, offset);
    uint8_t unused[4];
    chunk->kind = tbl_read_u8(r);
    tbl_read_bytes(r, unused, 3);
    chunk->param = tbl_read_u32(r);
    chunk->size = tbl_read_u32(r);
    tbl_read_bytes(r, unused, 4);
    if (!r.ok) return false;
    chunk->payload = bytes + r.pos;
    if (chunk->size > length - r.pos) {
        *payload_short = true;
        return false;
    }
    return true;
}

struct TilePlacement {
    int x0, y, x_end;
};

TilePlacement tile_placement(uint32_t param) {
    const int x0 = static_cast<int>((param >> 24) & 0xFF) * 32;
    return {x0, static_cast<int>((param >> 16) & 0xFF) * 32,
            x0 + static_cast<int>((param >> 8) & 0xFF) * 32};
}

// Where the tiles go: along the row from x0, back to x0 one tile row lower on reaching x end. A
// width of 0 never wraps. Calls visit(x, y, tile index) for each tile.
template <typename Visit>
bool walk_tiles(const Chunk& c, Visit visit) {
    TilePlacement t = tile_placement(c.param);
    int x = t.x0;
    int y = t.y;
    const uint32_t tiles = c.size / DAT_TILE_BYTES;
    for (uint32_t i = 0; i < tiles; ++i) {
        if (!visit(x, y, i)) return false;
        x += DAT_TILE_SIZE;
        if (x == t.x_end) {
            x = t.x0;
            y += DAT_TILE_SIZE;
        }
    }
    return true;
}

enum DatCheck : uint8_t {
    DAT_OK,
    DAT_HEADER_PAST_END,
    DAT_PAYLOAD_PAST_END,
    DAT_COPY_PAST_IMAGE,
    DAT_TILE_OUTSIDE_VRAM,
};

const char* const k_check_texts[] = {
    "ok",
    "a chunk header passes the end of the file",
    "a chunk payload passes the end of the file",
    "a copy passes the end of the data image",
    "a tile lies outside video memory",
};

// Far more than the data image, video memory, the sound banks and a glyph set hold together: a
// larger file is damaged and is refused before it is read.
constexpr int64_t DAT_MAX_FILE_SIZE = 64 << 20;

void refuse(int n, const char* name, const char* why) {
    std::fprintf(stderr, "tarn: data file %d (%s) refused: %s\n", n, name, why);
}

DatCheck check_dat_image(const uint8_t* bytes, size_t length) {
    for (size_t offset = 0; offset < length;) {
        Chunk c;
        bool payload_short;
        if (!read_chunk(bytes, length, offset, &c, &payload_short)) {
            return payload_short ? DAT_PAYLOAD_PAST_END : DAT_HEADER_PAST_END;
        }
        if (c.kind == DAT_CHUNK_COPY &&
            (c.param > DATA_IMAGE_SIZE || c.size > DATA_IMAGE_SIZE - c.param)) {
            return DAT_COPY_PAST_IMAGE;
        }
        if (c.kind == DAT_CHUNK_TILES) {
            const bool inside = walk_tiles(c, [](int x, int y, uint32_t) {
                return x + static_cast<int>(DAT_TILE_SIZE) <= VRAM_WIDTH &&
                       y + static_cast<int>(DAT_TILE_SIZE) <= VRAM_HEIGHT;
            });
            if (!inside) return DAT_TILE_OUTSIDE_VRAM;
        }
        offset += sizeof(DatChunkHeader) + c.size;
    }
    return DAT_OK;
}

void route_chunk(const Chunk& c) {
    switch (c.kind) {
    case DAT_CHUNK_COPY:
        // Queued images may point into the party model set that this copy replaces.
        if (g_vram_upload_count != 0 && c.param == DATA_PARTY_MODEL_SET) g_vram_upload_count = 0;
        std::memcpy(g_data_image + c.param, c.payload, c.size);
        break;
    case DAT_CHUNK_TILES:
        walk_tiles(c, [&c](int x, int y, uint32_t i) {
            // A tile may sit at any byte offset in the file: copy it aligned.
            uint16_t tile[DAT_TILE_SIZE * DAT_TILE_SIZE];
            std::memcpy(tile, c.payload + static_cast<size_t>(i) * DAT_TILE_BYTES, DAT_TILE_BYTES);
            const RectI16 r{static_cast<int16_t>(x), static_cast<int16_t>(y), DAT_TILE_SIZE,
                            DAT_TILE_SIZE};
            plat_vram_load_rect(&r, tile);
            return true;
        });
        break;
    case DAT_CHUNK_SOUND_BANK:
        sys_install_sound_bank(c.param, c.payload, c.size);
        break;
    case DAT_CHUNK_GLYPH_SET: {
        uint8_t* block = static_cast<uint8_t*>(std::malloc(c.size ? c.size : 1));
        if (!block) break;
        std::memcpy(block, c.payload, c.size);
        plat_set_glyph_set(block, c.size);
        break;
    }
    default:
        break;
    }
}

// Reads data file n whole into one block and checks it whole; false when it is missing or
// damaged (said on standard error unless `quiet`).
bool read_checked(int n, bool quiet, std::unique_ptr<uint8_t[]>* block, size_t* out_size,
                  DatLoadResult* why = nullptr) {
    const char* name = sys_dat_file_name(n);
    if (why) *why = DAT_LOAD_MISSING;
    if (!name) return false;
    char path[64];
    std::snprintf(path, sizeof path, "DAT\\%s", name);
    const int slot = plat_open_read(path);
    if (slot < 0) return false;
    if (why) *why = DAT_LOAD_REFUSED;
    const int64_t file_size = plat_file_size(slot);
    if (file_size < 0 || file_size > DAT_MAX_FILE_SIZE) {
        plat_close(slot);
        if (!quiet) refuse(n, name, file_size < 0 ? "its size cannot be read" : "it is larger than a data file can be");
        return false;
    }
    const auto length = static_cast<int32_t>(file_size);
    const size_t size = static_cast<size_t>(length);
    *block = std::make_unique_for_overwrite<uint8_t[]>(size);
    const int32_t got = length > 0 ? plat_read(slot, block->get(), length) : 0;
    plat_close(slot);
    if (got != length) {
        if (!quiet) refuse(n, name, "it cannot be read whole");
        return false;
    }
    const DatCheck check = check_dat_image(block->get(), size);
    if (check != DAT_OK) {
        if (!quiet) refuse(n, name, k_check_texts[check]);
        return false;
    }
    *out_size = size;
    return true;
}

DatLoadResult load_file(int n, bool sound_banks_only) {
    // One read into one block; the chunks are routed from it.
    std::unique_ptr<uint8_t[]> block;
    size_t size = 0;
    DatLoadResult why = DAT_LOAD_MISSING;
    if (!sys_dat_file_name(n)) return DAT_LOAD_EMPTY_ENTRY;
    if (!read_checked(n, false, &block, &size, &why)) return why;
    const uint8_t* bytes = block.get();
    for (size_t offset = 0; offset < size;) {
        Chunk c;
        bool payload_short;
        read_chunk(bytes, size, offset, &c, &payload_short);
        if (!sound_banks_only || c.kind == DAT_CHUNK_SOUND_BANK) route_chunk(c);
        offset += sizeof(DatChunkHeader) + c.size;
    }
    return DAT_LOAD_OK;
}

}  // namespace

DatLoadResult sys_load_dat_file(int n) { return load_file(n, false); }

[[noreturn]] void sys_show_fatal_file_screen(const char* headline, const char* detail) {
    // Said once on standard error too: a run without a window shows the screen to nobody.
    std::fprintf(stderr, "tarn: stopped on the file screen: %s %s\n", headline, detail);
    for (;;) {
        sys_draw_ascii_small(160, 100, 0, headline);
        sys_draw_ascii_small(160, 116, 0, detail);
        plat_thread_sleep(1);
    }
}

bool sys_peek_dat_image(int n, uint32_t image_offset, uint8_t* out, uint32_t size) {
    std::unique_ptr<uint8_t[]> block;
    size_t length = 0;
    if (image_offset > DATA_IMAGE_SIZE || size > DATA_IMAGE_SIZE - image_offset ||
        !read_checked(n, true, &block, &length))
        return false;
    std::memset(out, 0, size);
    // The bytes the file's copies would leave there, the last copy winning, as loading does.
    std::vector<bool> covered(size, false);
    for (size_t offset = 0; offset < length;) {
        Chunk c;
        bool payload_short;
        read_chunk(block.get(), length, offset, &c, &payload_short);
        offset += sizeof(DatChunkHeader) + c.size;
        if (c.kind != DAT_CHUNK_COPY) continue;
        const uint32_t from = c.param > image_offset ? c.param : image_offset;
        const uint32_t to = c.param + c.size < image_offset + size ? c.param + c.size : image_offset + size;
        if (from >= to) continue;
        std::memcpy(out + (from - image_offset), c.payload + (from - c.param), to - from);
        std::fill(covered.begin() + (from - image_offset), covered.begin() + (to - image_offset), true);
    }
    return std::all_of(covered.begin(), covered.end(), [](bool b) { return b; });
}

void sys_load_dat_sound_banks(int n) { load_file(n, true); }

bool sys_poll_load_done() { return true; }

void sys_wait_load_done() {
    while (!sys_poll_load_done()) plat_thread_sleep(1);
}
