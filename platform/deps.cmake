# Libraries of the platform layer's backends. One block per library.

# --- SDL2: window, keys, joystick ---
if(NOT TARGET SDL2::SDL2)
  find_package(SDL2 REQUIRED)
endif()
target_link_libraries(tarn_platform PUBLIC SDL2::SDL2)
