// The files a sample data root needs for the boot sequence and the title: FIRST, DEMO (the
// picture strip, the lettering and their colour tables) and START, as chunk files. The pictures
// are synthetic stripes and checks, plainly not game art.
#pragma once

#include <string>

// Writes root/DAT/FIRST.DAT, DEMO.DAT and START.DAT (the folder is made when missing); false
// when a file cannot be written.
bool gameloop_write_sample_files(const std::string& root);
