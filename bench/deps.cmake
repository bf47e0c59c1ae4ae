# Outside libraries of the benchmarks only (included after tarn_bench is created).
find_package(PkgConfig REQUIRED)

# --- libmp3lame: encodes the music the sound benchmark decodes -------------------------------
pkg_check_modules(TARN_LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(tarn_bench PRIVATE PkgConfig::TARN_LAME)
target_include_directories(tarn_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
