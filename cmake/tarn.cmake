# tarn_subsystem(NAME [DEPS...]): the static library tarn_NAME from NAME/**/*.cpp (and .S),
# created only once the folder holds a source file. Sources are globbed so that adding a
# file needs no edit here.
function(tarn_subsystem name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.S)
  if(NOT srcs)
    return()
  endif()
  add_library(tarn_${name} STATIC ${srcs})
  target_include_directories(tarn_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(tarn_${name} PUBLIC ${dep})
    endif()
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/${name}/deps.cmake)
    include(${CMAKE_SOURCE_DIR}/${name}/deps.cmake)
  endif()
endfunction()

# The subsystem libraries that exist so far, lowest first, for linking programs and tests.
function(tarn_all_libraries out)
  set(libs)
  foreach(name extras menus abilities areas effects battle events field core platform)
    if(TARGET tarn_${name})
      list(APPEND libs tarn_${name})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
