# vt_glob_sources(TARGET): adds every .cpp file of the current source folder to
# TARGET, so that adding a file needs no edit of a shared list.
function(vt_glob_sources target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    target_sources(${target} PRIVATE ${srcs})
  endif()
endfunction()
