# Outside libraries of the platform tests only (included while tests_platform is created).
find_package(PkgConfig REQUIRED)

# --- libmp3lame: encodes the tone fixtures of the music tests --------------------------------
pkg_check_modules(TARN_LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(tests_platform PRIVATE PkgConfig::TARN_LAME)

# --- Xlib and XTest: the SDL backend test reads the window back and presses keys on the server
pkg_check_modules(TARN_X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(tests_platform PRIVATE PkgConfig::TARN_X11)
