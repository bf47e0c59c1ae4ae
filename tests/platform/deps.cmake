# Outside libraries of the platform tests only (included while tests_platform is created).
find_package(PkgConfig REQUIRED)

# --- libmp3lame: encodes the tone fixtures of the music tests --------------------------------
pkg_check_modules(TARN_LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(tests_platform PRIVATE PkgConfig::TARN_LAME)
