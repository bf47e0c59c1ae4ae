# The message box picture needs the renderer's test support; it builds once that is present.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/support/render_scene.h)
  target_compile_definitions(tests_core PRIVATE TARN_HAVE_RENDER_SCENE=1)
endif()
