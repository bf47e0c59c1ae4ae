// The registry of the areas' code: one entry per area number.
#include "areas/areas.h"
#include "areas/area_code.h"
#include "core/data/area_state.h"

// An area's tables live in the source of its area group (areas/aNNN_MMM/, area_code.h names
// them); its line here points at them. Areas whose code is not written yet have none. One line
// per area, so that each area's code adds only its own.
const AreaCodeTables* g_area_code[AREA_COUNT] = {
    &g_area_000_code,   //   0
    &g_area_001_code,   //   1
    &g_area_002_code,   //   2
    &g_area_003_code,   //   3
    &g_area_004_code,   //   4
    &g_area_005_code,   //   5
    nullptr,            //   6
    &g_area_007_code,   //   7
    &g_area_008_code,   //   8
    nullptr,            //   9
    &g_area_010_code,   //  10
    &g_area_011_code,   //  11
    &g_area_012_code,   //  12
    &g_area_013_code,   //  13
    &g_area_014_code,   //  14
    &g_area_015_code,   //  15
    &g_area_016_code,   //  16
    nullptr,            //  17
    &g_area_018_code,   //  18
    &g_area_019_code,   //  19
    &g_area_020_code,   //  20
    &g_area_021_code,   //  21
    &g_area_022_code,   //  22
    &g_area_023_code,   //  23
    &g_area_024_code,   //  24
    &g_area_025_code,   //  25
    &g_area_026_code,   //  26
    &g_area_027_code,   //  27
    &g_area_028_code,   //  28
    &g_area_029_code,   //  29
    nullptr,            //  30
    nullptr,            //  31
    &g_area_032_code,   //  32
    &g_area_033_code,   //  33
    &g_area_034_code,   //  34
    &g_area_035_code,   //  35
    &g_area_036_code,   //  36
    &g_area_037_code,   //  37
    &g_area_038_code,   //  38
    &g_area_039_code,   //  39
    &g_area_040_code,   //  40
    &g_area_041_code,   //  41
    &g_area_042_code,   //  42
    &g_area_043_code,   //  43
    &g_area_044_code,   //  44
    &g_area_045_code,   //  45
    &g_area_046_code,   //  46
    &g_area_047_code,   //  47
    &g_area_048_code,   //  48
    &g_area_049_code,   //  49
    &g_area_050_code,   //  50
    &g_area_051_code,   //  51
    &g_area_052_code,   //  52
    &g_area_053_code,   //  53
    nullptr,            //  54
    &g_area_055_code,   //  55
    &g_area_056_code,   //  56
    &g_area_057_code,   //  57
    nullptr,            //  58
    &g_area_059_code,   //  59
    &g_area_060_code,   //  60
    &g_area_061_code,   //  61
    &g_area_062_code,   //  62
    &g_area_063_code,   //  63
    &g_area_064_code,   //  64
    &g_area_065_code,   //  65
    nullptr,            //  66
    &g_area_067_code,   //  67
    &g_area_068_code,   //  68
    &g_area_069_code,   //  69
    nullptr,            //  70
    &g_area_071_code,   //  71
    &g_area_072_code,   //  72
    &g_area_073_code,   //  73
    &g_area_074_code,   //  74
    &g_area_075_code,   //  75
    &g_area_076_code,   //  76
    &g_area_077_code,   //  77
    &g_area_078_code,   //  78
    &g_area_079_code,   //  79
    &g_area_080_code,   //  80
    &g_area_081_code,   //  81
    &g_area_082_code,   //  82
    nullptr,            //  83
    &g_area_084_code,   //  84
    &g_area_085_code,   //  85
    &g_area_086_code,   //  86
    &g_area_087_code,   //  87
    &g_area_088_code,   //  88
    nullptr,            //  89
    &g_area_090_code,   //  90
    &g_area_091_code,   //  91
    &g_area_092_code,   //  92
    nullptr,            //  93
    &g_area_094_code,   //  94
    &g_area_095_code,   //  95
    &g_area_096_code,   //  96
    &g_area_097_code,   //  97
    &g_area_098_code,   //  98
    &g_area_099_code,   //  99
    &g_area_100_code,   // 100
    nullptr,            // 101
    nullptr,            // 102
    &g_area_103_code,   // 103
    &g_area_104_code,   // 104
    &g_area_105_code,   // 105
    &g_area_106_code,   // 106
    nullptr,            // 107
    &g_area_108_code,   // 108
    &g_area_109_code,   // 109
    &g_area_110_code,   // 110
    &g_area_111_code,   // 111
    &g_area_112_code,   // 112
    &g_area_113_code,   // 113
    nullptr,            // 114
    &g_area_115_code,   // 115
    &g_area_116_code,   // 116
    &g_area_117_code,   // 117
    &g_area_118_code,   // 118
    &g_area_119_code,   // 119
    &g_area_120_code,   // 120
    &g_area_121_code,   // 121
    nullptr,            // 122
    nullptr,            // 123
    &g_area_124_code,   // 124
    &g_area_125_code,   // 125
    nullptr,            // 126
    &g_area_127_code,   // 127
    &g_area_128_code,   // 128
    nullptr,            // 129
    &g_area_130_code,   // 130
    &g_area_131_code,   // 131
    &g_area_132_code,   // 132
    &g_area_133_code,   // 133
    &g_area_134_code,   // 134
    &g_area_135_code,   // 135
    &g_area_136_code,   // 136
    nullptr,            // 137
    nullptr,            // 138
    &g_area_139_code,   // 139
    &g_area_140_code,   // 140
    &g_area_141_code,   // 141
    &g_area_142_code,   // 142
    &g_area_143_code,   // 143
    &g_area_144_code,   // 144
    &g_area_145_code,   // 145
    &g_area_146_code,   // 146
    nullptr,            // 147
    &g_area_148_code,   // 148
    &g_area_149_code,   // 149
    &g_area_150_code,   // 150
    &g_area_151_code,   // 151
    &g_area_152_code,   // 152
    &g_area_153_code,   // 153
    &g_area_154_code,   // 154
    &g_area_155_code,   // 155
    nullptr,            // 156
    nullptr,            // 157
    nullptr,            // 158
    nullptr,            // 159
    nullptr,            // 160
    nullptr,            // 161
    nullptr,            // 162
    nullptr,            // 163
    nullptr,            // 164
    nullptr,            // 165
    &g_area_166_code,   // 166
    &g_area_167_code,   // 167
    &g_area_168_code,   // 168
    &g_area_169_code,   // 169
    &g_area_170_code,   // 170
    &g_area_171_code,   // 171
    &g_area_172_code,   // 172
    &g_area_173_code,   // 173
    &g_area_174_code,   // 174
    &g_area_175_code,   // 175
    &g_area_176_code,   // 176
    &g_area_177_code,   // 177
    &g_area_178_code,   // 178
    &g_area_179_code,   // 179
    &g_area_180_code,   // 180
    &g_area_181_code,   // 181
    &g_area_182_code,   // 182
    &g_area_183_code,   // 183
    &g_area_184_code,   // 184
    &g_area_185_code,   // 185
    &g_area_186_code,   // 186
    &g_area_187_code,   // 187
    &g_area_188_code,   // 188
    &g_area_189_code,   // 189
    nullptr,            // 190
    &g_area_191_code,   // 191
    &g_area_192_code,   // 192
    &g_area_193_code,   // 193
    nullptr,            // 194
    nullptr,            // 195
    &g_area_196_code,   // 196
    &g_area_197_code,   // 197
    &g_area_198_code,   // 198
    &g_area_199_code,   // 199
};

// Looks up the code tables of an area by its number. Null has two causes that the caller cannot
// tell apart: a number past the table, or an area whose entry is null, such as area 6. Callers
// must therefore test the result before they use it, and a null is an ordinary answer, not an
// error. Area 5, by contrast, gives the address of g_area_005_code.
const AreaCodeTables* area_code_tables(uint16_t area) {
    // The table is positional: an entry's place in the list is its area number, and the numbers at
    // the line ends are only comments. Taking out a null line would move each later area down by
    // one, so a gap must keep its line. The number is unsigned, so one upper test covers the
    // range, and it must come before the read.
    return area < AREA_COUNT ? g_area_code[area] : nullptr;
}

// Runs the entry hook of the area whose number is in g_area_number, so that global must already
// hold the new area when this is called. The hook comes from g_area_records, not from the code
// tables above: an area can have code tables and still have no hook. The hook takes no arguments
// and finds what it needs in globals.
void area_run_entry_hook() {
    // A number past the last area ends the call before the record array is read.
    if (g_area_number >= AREA_COUNT) return;
    const AreaRecord* r = g_area_records[g_area_number];
    // Both tests are needed: the record itself may be null, and a record that exists may have no
    // hook. In either case entering the area simply does nothing extra here.
    if (r && r->entry_hook) r->entry_hook();
}

// Two state bytes shared by whatever includes their declaration. As globals they start at zero,
// but they keep their values from then on until something writes them, which is why there is a
// function to clear them.
uint8_t g_area_handler_state[2];
// Kept apart from the two state bytes: area_clear_handler_state does not touch it, so a choice
// held here outlives a reset of the handlers.
uint8_t g_area_member_choice;

// Puts both state bytes back to zero, the same values they have when the program starts. The two
// are written one by one, so if the array grows, the new bytes must be added here or they will
// carry old values past a reset.
void area_clear_handler_state() {
    g_area_handler_state[0] = 0;
    g_area_handler_state[1] = 0;
}
