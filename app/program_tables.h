// The program's table loaders, put together here where the program is: each subsystem owns the
// loader of its own tables, and this list names them in start-up's order.
#pragma once

// Runs every loader in order. Null when all loaded, else the file name of the first table that
// is missing or damaged (the tables loaded before it stay loaded).
const char* app_load_program_tables();

// Start-up's form: runs every loader and, on a failure, shows the message box naming the tables
// that are missing or damaged. False means the program must end.
bool app_load_program_tables_or_report();
