// Area 199, where the ending plays: its one question, the closing one (area message 1).
#pragma once

// Close; the first answer leaves g_scene_substep 0 (the ending save), any other 1 (the title).
void area_199_choice_00();
