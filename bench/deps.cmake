# Outside libraries of the benchmarks only (included after tarn_bench is created).
find_package(PkgConfig REQUIRED)

# --- libmp3lame: encodes the music the sound benchmark decodes -------------------------------
pkg_check_modules(TARN_LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(tarn_bench PRIVATE PkgConfig::TARN_LAME)
target_include_directories(tarn_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)

# --- Highway (optional): the SIMD rows written with it, beside the device's intrinsics rows ----
pkg_check_modules(TARN_HWY QUIET IMPORTED_TARGET libhwy)
if(TARN_HWY_FOUND)
  target_sources(tarn_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/highway/simd_rows_bench.cpp)
  target_include_directories(tarn_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tarn_bench PRIVATE PkgConfig::TARN_HWY)
endif()
