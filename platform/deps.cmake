# Outside libraries of the platform layer, one block per library (included by tarn_subsystem
# while it creates tarn_platform).
find_package(PkgConfig REQUIRED)

# --- SDL2: window, keys, joystick and the audio device ---------------------------------------
pkg_check_modules(TARN_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(tarn_platform PUBLIC PkgConfig::TARN_SDL2)

# --- libmpg123: MPEG audio decoding for the music stream -------------------------------------
pkg_check_modules(TARN_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(tarn_platform PUBLIC PkgConfig::TARN_MPG123)

# --- libpng: debug pictures of frames and video memory ---------------------------------------
pkg_check_modules(TARN_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(tarn_platform PUBLIC PkgConfig::TARN_PNG)

# --- libav: the intro movies (demuxing, decoding, scaling, resampling) -----------------------
pkg_check_modules(TARN_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale
                  libswresample libavutil)
target_link_libraries(tarn_platform PUBLIC PkgConfig::TARN_LIBAV)

# --- the 3D device's float sums: the SIMD rows compute them exactly as the scalar rows do ------
target_compile_options(tarn_platform PRIVATE -ffp-contract=off)
