// Writes the headless renderer's 640 x 480 back buffer as a PNG, for pictures kept for review.
#pragma once

#include <string>

bool write_screen_png(const std::string& path);
