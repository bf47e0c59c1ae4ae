#include "support/builders/sample_party.h"

#include <filesystem>

#include "core/data/data_files.h"
#include "core/media/upload_queue.h"
#include "field/party/party_roster.h"
#include "support/builders/dat_writer.h"
#include "support/builders/sample_art.h"
#include "support/kits/field_kit.h"

namespace {

// Colour indices of a figure in its 32-colour palette.
enum : uint8_t { SKIN = 1, TUNIC = 2, TRIM = 3, LEGS = 4, HAIR = 5, DARK = 6, SHINE = 7 };

enum View : uint8_t { BACK, BACK_SIDE, SIDE, FRONT_SIDE, FRONT };
enum Pose : uint8_t { STAND, WALK_A, WALK_B, STRIKE, ATTACK, HURT, GUARD, KNEEL, DOWN, CHEER, CAST };

constexpr int FRAME_H = 32;

// The figure in the frame whose left edge is `ox` and whose middle is `ox + w / 2`, feet on the
// frame's last row; side views look to the right.
void figure(TexelImage& im, int ox, int w, View view, Pose pose) {
    const int cx = ox + w / 2;
    if (pose == DOWN) {  // lying along the ground, head to the left
        im.fill(cx - 6, 23, 11, 6, TUNIC);
        im.fill(cx - 6, 27, 11, 1, TRIM);
        im.fill(cx + 5, 23, 9, 2, LEGS);
        im.fill(cx + 5, 26, 9, 2, LEGS);
        im.disc(cx - 10, 25, 4, SKIN);
        im.fill(cx - 14, 21, 4, 9, HAIR);
        im.fill(cx - 9, 24, 2, 1, DARK);
        return;
    }
    const int low = pose == KNEEL ? 6 : 0;
    const int dx = pose == ATTACK ? 3 : pose == HURT ? -2 : 0;
    const int x = cx + dx;
    // Legs.
    if (pose == KNEEL) {
        im.fill(x - 3, 28, 2, 4, LEGS);
        im.fill(x + 1, 30, 5, 2, LEGS);
    } else {
        const int step = pose == WALK_A ? 1 : pose == WALK_B ? -1 : 0;
        im.fill(x - 3 - step, 22, 2, 10, LEGS);
        im.fill(x + 1 + step, 22, 2, 10, LEGS);
    }
    // Body: tunic, collar and belt.
    im.fill(x - 4, 11 + low, 8, 11, TUNIC);
    im.fill(x - 3, 11 + low, 6, 1, TRIM);
    im.fill(x - 4, 19 + low, 8, 1, TRIM);
    // Arms.
    auto arm_down = [&](int ax) {
        im.fill(ax, 12 + low, 1, 8, TUNIC);
        im.put(ax, 20 + low, SKIN);
    };
    auto arm_up = [&](int ax) {
        im.fill(ax, 4 + low, 1, 8, TUNIC);
        im.put(ax, 3 + low, SKIN);
    };
    auto arm_out = [&](int from, int to) {
        im.fill(std::min(from, to), 14 + low, std::abs(to - from) + 1, 1, TUNIC);
        im.put(to, 14 + low, SKIN);
    };
    switch (pose) {
    case STRIKE:
        arm_down(x - 5);
        arm_up(x + 4);
        im.fill(x + 5, 0, 1, 8, SHINE);  // the blade held high
        break;
    case ATTACK:
        arm_down(x - 5);
        arm_out(x + 4, x + 9);
        im.fill(x + 10, 13 + low, 6, 1, SHINE);  // the blade thrust forward
        break;
    case CHEER:
        arm_up(x - 5);
        arm_up(x + 4);
        break;
    case CAST:
        arm_out(x - 5, x - 10);
        arm_out(x + 4, x + 9);
        break;
    case GUARD:
        im.fill(x - 4, 14 + low, 8, 2, SKIN);
        break;
    default:
        arm_down(x - 5);
        arm_down(x + 4);
        break;
    }
    if (pose == HURT)
        for (int k = 0; k < 3; k++) im.fill(x + 8 + (k & 1) * 2, 8 + 5 * k, 2, 1, SHINE);  // the blow's marks
    // Head: the face toward the viewer, the hair behind it.
    const int hy = 6 + low;
    im.disc(x, hy, 4, view == BACK ? HAIR : SKIN);
    im.fill(x - 4, hy - 4, 9, 2, HAIR);
    if (view == BACK_SIDE) im.fill(x - 4, hy - 3, 6, 6, HAIR);
    if (view == SIDE) im.fill(x - 4, hy - 3, 3, 6, HAIR);
    const bool closed = pose == HURT || pose == KNEEL;
    auto eye = [&](int ex) {
        if (closed) im.fill(ex - 1, hy + 1, 2, 1, DARK);
        else im.put(ex, hy + 1, DARK);
    };
    if (view == FRONT) eye(x - 2), eye(x + 1);
    if (view == FRONT_SIDE) eye(x), eye(x + 2);
    if (view == SIDE) eye(x + 2);
}

// Palette colours 2 to 5 of each character id: tunic, its trim, legs, hair.
struct Colours {
    uint16_t tunic, trim, legs, hair;
};
const Colours k_character_colours[MEMBER_ID_COUNT] = {
    {rgb15(30, 4, 10), rgb15(31, 16, 14), rgb15(8, 6, 10), rgb15(12, 7, 3)},   // 0 red
    {rgb15(6, 20, 8), rgb15(14, 28, 12), rgb15(6, 8, 6), rgb15(4, 4, 5)},      // 1 green
    {rgb15(8, 10, 28), rgb15(16, 20, 31), rgb15(6, 6, 12), rgb15(28, 24, 10)}, // 2 blue
    {rgb15(28, 24, 4), rgb15(31, 30, 16), rgb15(10, 8, 4), rgb15(22, 8, 3)},   // 3 yellow
    {rgb15(18, 6, 24), rgb15(26, 14, 31), rgb15(8, 4, 10), rgb15(26, 26, 28)}, // 4 purple
    {rgb15(4, 22, 24), rgb15(14, 30, 30), rgb15(4, 8, 10), rgb15(12, 7, 3)},   // 5 cyan
    {rgb15(30, 14, 2), rgb15(31, 22, 10), rgb15(10, 6, 4), rgb15(4, 4, 5)},    // 6 orange
    {rgb15(30, 12, 20), rgb15(31, 22, 26), rgb15(10, 6, 8), rgb15(28, 24, 10)},// 7 pink
    {rgb15(16, 10, 4), rgb15(24, 17, 9), rgb15(6, 4, 2), rgb15(18, 18, 19)},   // 8 brown
    {rgb15(26, 26, 26), rgb15(31, 31, 31), rgb15(8, 8, 10), rgb15(4, 4, 5)},   // 9 white
    {rgb15(2, 16, 14), rgb15(10, 26, 22), rgb15(4, 6, 6), rgb15(22, 8, 3)},    // 10 teal
    {rgb15(14, 14, 16), rgb15(22, 22, 24), rgb15(5, 5, 6), rgb15(12, 7, 3)},   // 11 grey
};

// The palette table the sprite data's second word names: a count, then 32 colours each.
Bytes palette_table(uint8_t id) {
    const Colours& c = k_character_colours[id < MEMBER_ID_COUNT ? id : 0];
    std::vector<uint16_t> p(32, 0);
    p[SKIN] = rgb15(31, 24, 18), p[TUNIC] = c.tunic, p[TRIM] = c.trim, p[LEGS] = c.legs, p[HAIR] = c.hair;
    p[DARK] = rgb15(3, 3, 4), p[SHINE] = rgb15(31, 31, 31);
    Bytes b = {1, 0, 0, 0};
    const Bytes colours = colour_bytes(p);
    b.insert(b.end(), colours.begin(), colours.end());
    return b;
}

// 8-bit texels as a raw image block of w / 2 video-memory pixels.
KitBytes image_of(const TexelImage& im) {
    const std::vector<uint16_t> words = vram_words(im, 8);
    Bytes b;
    for (uint16_t w : words) b.push_back(static_cast<uint8_t>(w)), b.push_back(static_cast<uint8_t>(w >> 8));
    return make_image_block(static_cast<int16_t>(im.width / 2), static_cast<int16_t>(im.height), VRAM_IMAGE_RAW, b);
}

KitBytes with_palette(const SpriteDataBuilder& sprite, uint8_t id) {
    KitBytes b = sprite.bytes();
    const uint32_t at = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; i++) b[4 + i] = static_cast<uint8_t>(at >> (8 * i));
    const Bytes palette = palette_table(id);
    b.insert(b.end(), palette.begin(), palette.end());
    while (b.size() % 4) b.push_back(0);
    return b;
}

// By facing 0 (up) to 7, clockwise: the view and whether it is mirrored.
constexpr View k_facing_views[8] = {BACK, BACK_SIDE, SIDE, FRONT_SIDE, FRONT, FRONT_SIDE, SIDE, BACK_SIDE};

// The field figure: per view an image of three 16 x 32 frames (standing, two steps); animation
// n shows facing n % 8, walking for 8 to 15, standing otherwise.
KitBytes field_sprite_data(uint8_t id) {
    constexpr int W = 16;
    SpriteDataBuilder sprite;
    for (int v = BACK; v <= FRONT; v++) {
        TexelImage im(3 * W, FRAME_H);
        for (int f = 0; f < 3; f++) figure(im, f * W, W, static_cast<View>(v), static_cast<Pose>(STAND + f));
        sprite.images.push_back(image_of(im));
        auto frame = [](int f) { return kit_frame({{13, -W / 2, -FRAME_H, f * W, 0}}); };
        sprite.sequences.push_back({{{30, 0}}, {frame(0)}});
        sprite.sequences.push_back({{{6, 0}, {6, 1}}, {frame(1), frame(2)}});
    }
    for (int a = 0; a < 64; a++) {
        const int f = a % 8, v = k_facing_views[f];
        const bool walking = a >= 8 && a < 16;
        sprite.animations.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(2 * v + (walking ? 1 : 0)),
                                     static_cast<uint8_t>(f >= 5 ? 1 : 0)});
    }
    return with_palette(sprite, id);
}

// The battle's poses by animation base (animation = base + facing), bases 0 to 80 in steps of 4.
constexpr Pose k_battle_poses[21] = {
    STAND, STAND, STRIKE, ATTACK, HURT, GUARD, KNEEL, DOWN, CHEER, ATTACK, CAST,
    CHEER, STAND, HURT,   STAND,  CHEER, ATTACK, STRIKE, STAND, STAND, STAND,
};
constexpr Pose k_drawn_poses[] = {STAND, STRIKE, ATTACK, HURT, GUARD, KNEEL, DOWN, CHEER, CAST};

// The battle figure: an image of 32 x 32 per pose and view (front, back). A member's facing is
// the battle layout's rotation: 0 down and to the right, 1 down and to the left, 2 up and to the
// left, 3 up and to the right; the figures look to the right, so 1 and 2 are mirrored.
KitBytes battle_sprite_data(uint8_t id) {
    constexpr int W = 32;
    constexpr int POSES = sizeof k_drawn_poses / sizeof k_drawn_poses[0];
    SpriteDataBuilder sprite;
    for (int p = 0; p < POSES; p++)
        for (View v : {FRONT, BACK}) {
            TexelImage im(W, FRAME_H);
            figure(im, 0, W, v, k_drawn_poses[p]);
            sprite.images.push_back(image_of(im));
            sprite.sequences.push_back({{{30, 0}}, {kit_frame({{15, -W / 2, -FRAME_H, 0, 0}})}});
        }
    for (int a = 0; a < 84; a++) {
        const Pose pose = k_battle_poses[a / 4];
        int p = 0;
        while (k_drawn_poses[p] != pose) p++;
        const uint8_t n = static_cast<uint8_t>(2 * p + (a % 4 >= 2 ? 1 : 0));
        const int facing = a % 4;
        sprite.animations.push_back({n, n, static_cast<uint8_t>(facing == 1 || facing == 2 ? 1 : 0)});
    }
    return with_palette(sprite, id);
}

// A model set: three u32 offsets, then the members' sprite data in the order of the set's ids.
Bytes model_set(uint8_t set, KitBytes (*member)(uint8_t)) {
    Bytes b(12, 0);
    for (int k = 0; k < 3; k++) {
        const uint32_t at = static_cast<uint32_t>(b.size());
        for (int i = 0; i < 4; i++) b[4 * k + i] = static_cast<uint8_t>(at >> (8 * i));
        const KitBytes m = member(g_party_model_set_ids[set][k]);
        b.insert(b.end(), m.begin(), m.end());
    }
    return b;
}

bool write_set(const std::filesystem::path& dat, int file, const Bytes& set) {
    return DatWriter{}.copy(DATA_PARTY_MODEL_SET, set).write((dat / sys_dat_file_name(file)).string());
}

}  // namespace

uint16_t sample_tunic_colour(uint8_t character_id) {
    return k_character_colours[character_id < MEMBER_ID_COUNT ? character_id : 0].tunic;
}

bool sample_write_party(const std::string& root) {
    const std::filesystem::path dat = std::filesystem::path(root) / "DAT";
    // The model-set files by kind: field, battle facing down, battle facing up.
    constexpr int k_first_file[3] = {DAT_FIRST_PARTY_MODEL_FILE, DAT_FIRST_BATTLE_DOWN_MODEL_FILE,
                                     DAT_FIRST_BATTLE_UP_MODEL_FILE};
    for (uint8_t set : SAMPLE_MODEL_SETS) {
        const Bytes field = model_set(set, field_sprite_data), battle = model_set(set, battle_sprite_data);
        if (!write_set(dat, k_first_file[0] + set, field) || !write_set(dat, k_first_file[1] + set, battle) ||
            !write_set(dat, k_first_file[2] + set, battle))
            return false;
    }
    return true;
}
