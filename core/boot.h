// Game thread entry and the boot and title sequence (the platform layer's view of them).
#pragma once

// Entry of thread slot 0: resets the game and starts the boot sequence in slot 1.
void sys_game_entry();

// True while the boot sequence shows the title picture (its picture strip or lettering is
// fading in or shown); false in the game, the attract demo and the start menu.
bool sys_title_on_screen();
