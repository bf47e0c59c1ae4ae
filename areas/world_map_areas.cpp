// Fishing-spot points and sign sheets of the eleven world-map style areas.
#include "areas/world_map_areas.h"

// Taking the array by reference keeps its length in the type; by value it would decay to a pointer
// and the length would be lost.
template <int N>
static constexpr uint8_t count_of(const WorldMapPoint (&)[N]) {
    return static_cast<uint8_t>(N);
}

static const WorldMapPoint k_points_016[] = {{39, 44, 30, 0}, {48, 36, 30, 1}, {35, 49, 30, 11}};
static const WorldMapPoint k_points_033[] = {{39, 44, 30, 0}, {50, 36, 30, 1}, {44, 49, 30, 2}};
static const WorldMapPoint k_points_045[] = {{60, 55, 30, 2}, {40, 46, 30, 5}, {55, 44, 30, 15}};
// One area may lead to different fishing areas: the first point goes to area 89 with spot 3, the
// second to area 129 with spot 4.
static const WorldMapPoint k_points_065[] = {{55, 35, 89, 3}, {28, 58, 129, 4}};
static const WorldMapPoint k_points_087[] = {{26, 57, 89, 6}, {50, 58, 89, 7}, {62, 45, 89, 12}};
static const WorldMapPoint k_points_088[] = {{64, 50, 89, 8}, {28, 40, 89, 13}, {22, 59, 89, 14}};
static const WorldMapPoint k_points_115[] = {{45, 37, 129, 9}, {31, 61, 129, 10}};
static const WorldMapPoint k_points_121[] = {{32, 43, 30, 0}};
static const WorldMapPoint k_points_151[] = {{62, 40, 89, 16}};
static const WorldMapPoint k_points_152[] = {{32, 43, 30, 0}};

// Overloaded on the element type, so the same name counts signs as well as points.
template <int N>
static constexpr uint8_t count_of(const WorldMapSignEntry (&)[N]) {
    return static_cast<uint8_t>(N);
}

// Each pair is destination area, then sign animation. The entry {0, 4} is a real one for area 0
// and not a terminator.
static const WorldMapSignEntry k_signs_016[] = {{23, 8}, {3, 6},  {0, 4},  {13, 5}, {18, 10},
                                                {95, 2}, {70, 9}, {36, 2}, {61, 2}};
static const WorldMapSignEntry k_signs_033[] = {{23, 8}, {8, 6}, {7, 4}, {14, 5}, {19, 10}, {96, 2}};
static const WorldMapSignEntry k_signs_045[] = {{51, 8}, {69, 5},  {37, 4}, {67, 9}, {50, 10},
                                                {99, 7}, {122, 2}, {47, 2}, {59, 2}, {62, 2}};
static const WorldMapSignEntry k_signs_065[] = {{71, 9}, {42, 4}, {54, 2}, {68, 5}, {49, 6}, {52, 7},
                                                {46, 8}, {60, 2}, {91, 2}, {93, 2}, {55, 2}};
// Destinations 195 and 97 both use animation 9, so an animation number can't be traced back to a
// single destination.
static const WorldMapSignEntry k_signs_087[] = {{60, 2},  {57, 4},  {94, 8},  {76, 5},  {195, 9},
                                                {97, 9},  {120, 6}, {105, 7}, {100, 2}, {113, 2}};
static const WorldMapSignEntry k_signs_088[] = {{103, 4}, {74, 5}, {82, 10}, {58, 8},
                                                {128, 7}, {75, 9}, {114, 2}};
static const WorldMapSignEntry k_signs_104[] = {{101, 2}};
static const WorldMapSignEntry k_signs_115[] = {{1, 4}, {21, 5}, {43, 6}, {116, 2}, {35, 7}};
static const WorldMapSignEntry k_signs_121[] = {{128, 5}, {94, 4}, {130, 6}, {104, 2}};
static const WorldMapSignEntry k_signs_151[] = {{123, 2}, {155, 8}, {127, 4}, {145, 7},
                                                {143, 6}, {138, 5}, {140, 5}};
static const WorldMapSignEntry k_signs_152[] = {{147, 9}, {146, 2}, {150, 10}};

// Produces pointer and count from one name, so the two can't come from different lists.
#define SIGNS(list) list, count_of(list)
#define POINTS(list) list, count_of(list)

// Only the first five members are given. The language sets the rest to zero, which leaves
// plate_text at 0 and the entrance and fish lists null with count 0.
static const WorldMapAreaData k_area_016 = {15, POINTS(k_points_016), SIGNS(k_signs_016)};
static const WorldMapAreaData k_area_033 = {15, POINTS(k_points_033), SIGNS(k_signs_033)};
static const WorldMapAreaData k_area_045 = {59, POINTS(k_points_045), SIGNS(k_signs_045)};
static const WorldMapAreaData k_area_065 = {83, POINTS(k_points_065), SIGNS(k_signs_065)};
static const WorldMapAreaData k_area_087 = {342, POINTS(k_points_087), SIGNS(k_signs_087)};
static const WorldMapAreaData k_area_088 = {343, POINTS(k_points_088), SIGNS(k_signs_088)};
// No points here: the null pointer and 0 are needed as placeholders, since the initializers are
// matched by position and the sign list comes after.
static const WorldMapAreaData k_area_104 = {344, nullptr, 0, SIGNS(k_signs_104)};
static const WorldMapAreaData k_area_115 = {455, POINTS(k_points_115), SIGNS(k_signs_115)};
static const WorldMapAreaData k_area_121 = {344, POINTS(k_points_121), SIGNS(k_signs_121)};
// Areas 151 and 152 use the same sign sprite set, 465, yet have separate sign lists; areas 104 and
// 121 do likewise with 344.
static const WorldMapAreaData k_area_151 = {465, POINTS(k_points_151), SIGNS(k_signs_151)};
static const WorldMapAreaData k_area_152 = {465, POINTS(k_points_152), SIGNS(k_signs_152)};

// Area numbers are sparse, so a switch maps them instead of an array index. Check the result for
// null before reading through it.
const WorldMapAreaData* area_world_map_data(uint16_t area) {
    switch (area) {
    case 16: return &k_area_016;
    case 33: return &k_area_033;
    case 45: return &k_area_045;
    case 65: return &k_area_065;
    case 87: return &k_area_087;
    case 88: return &k_area_088;
    case 104: return &k_area_104;
    case 115: return &k_area_115;
    case 121: return &k_area_121;
    case 151: return &k_area_151;
    case 152: return &k_area_152;
    default: return nullptr;
    }
}
