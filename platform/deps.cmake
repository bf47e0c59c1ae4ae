# Libraries the platform layer's stand-ins speak.
find_package(PNG REQUIRED)
target_link_libraries(tarn_platform PUBLIC PNG::PNG)
