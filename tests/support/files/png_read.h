// Reads a 640 x 480 PNG (a presented frame or a reference picture) as 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool read_png(const std::string& path, std::vector<uint32_t>* rgb);
