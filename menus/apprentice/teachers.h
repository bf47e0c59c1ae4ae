// The seventeen teachers: the area message each one's talk starts from, the abilities it teaches
// by levels gained since joining, the growth a pupil takes on, and the mode its field object
// takes when a visit ends. Teachers 11 to 14 give a one-off reward instead of abilities. The
// attribute changes a teacher gives its pupils are the stats recalculation's own
// (sys_apply_teacher_attributes).
#pragma once

#include <cstdint>

constexpr int TEACHER_COUNT = 17;
constexpr int TEACHER_SKILL_PAIRS = 6;
constexpr uint8_t TEACHER_NONE = 255;        // a character's teacher byte: no teacher
constexpr uint8_t TEACHER_NO_END_MODE = 255;
constexpr uint8_t TEACHER_NO_ABILITY = 255;  // the filler pair (99, 255)

struct TeacherSkillPair {
    uint8_t levels_gained;  // at least this many levels since joining
    uint8_t ability;
};

struct TeacherSkillRow {
    TeacherSkillPair pairs[TEACHER_SKILL_PAIRS];  // tried in order
};

struct TeacherRow {
    uint8_t message;  // m: the visit's area messages are m + 0 and m + 4 .. m + 17
    TeacherSkillRow skills;
    int8_t growth[6];  // copied into a pupil's record when it joins
    uint8_t end_mode;  // the teacher's field object's mode at the end of a visit
};

extern const TeacherRow g_teachers[TEACHER_COUNT];

// The row of teacher `t`; null past the table.
const TeacherRow* menu_teacher(uint8_t t);
// Teachers 11 to 14, whose visits give a reward rather than abilities.
bool menu_teacher_rewards(uint8_t t);
// Whether the reward of teacher 11..14 was given: formation cell 3, 4 or 5 available (11, 13,
// 14), global flag 108 (12).
bool menu_teacher_reward_given(uint8_t t);
// Gives the reward of teacher 11..14; false (nothing given, nothing noted) when teacher 12's
// accessory finds no room.
bool menu_give_teacher_reward(uint8_t t);
// A teacher is complete when every ability of its skill row is in an ability list of character
// records 0..6 or in the shared list; teachers 11..14 once their reward was given.
bool menu_teacher_complete(uint8_t t);
