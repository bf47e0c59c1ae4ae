# The sample's writers of tools/, run in the tests' own process by the tests that watch what the
# sample's texts encode to (the tool itself adds only its font and its main).
target_sources(tests_app PRIVATE ${CMAKE_SOURCE_DIR}/tools/sample_areas.cpp ${CMAKE_SOURCE_DIR}/tools/sample_story_areas.cpp
               ${CMAKE_SOURCE_DIR}/tools/sample_ending.cpp ${CMAKE_SOURCE_DIR}/tools/sample_battle.cpp)
