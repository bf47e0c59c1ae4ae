// Facts about the game as a whole that the platform layer asks for.
#pragma once

// True while a game started from the start menu or continued from a save is being played; false
// on the titles, in the attract demo and in the start menu. A quick save is only accepted then,
// since any other state is no played game.
bool sys_game_in_play();
