# Libraries of the platform layer's backends and stand-ins. One block per library.

# --- libpng ---
find_package(PNG REQUIRED)
target_link_libraries(tarn_platform PUBLIC PNG::PNG)

# --- SDL2: window, keys, joystick ---
if(NOT TARGET SDL2::SDL2)
  find_package(SDL2 REQUIRED)
endif()
target_link_libraries(tarn_platform PUBLIC SDL2::SDL2)
