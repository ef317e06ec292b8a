# The program's sources, floor by floor from the ground up (see docs/architecture.md). Shared by the
# main build and the fuzz build, so neither keeps a hand-made list.
set(VINTREL_FLOORS platform console database import reports shell)

# Sets VINTREL_SOURCES (the library: every .cpp but the tests and the entry point) and
# VINTREL_TEST_SOURCES (the *_test.cpp files beside them) for the tree under `root`: the program's
# floors, or the folders named after `root`.
function(vintrel_collect_sources root)
  set(folders ${ARGN})
  if(NOT folders)
    set(folders ${VINTREL_FLOORS})
  endif()
  set(sources)
  set(tests)
  foreach(floor IN LISTS folders)
    file(GLOB_RECURSE floor_sources CONFIGURE_DEPENDS ${root}/src/${floor}/*.cpp)
    foreach(source IN LISTS floor_sources)
      if(source MATCHES "_test\\.cpp$")
        list(APPEND tests ${source})
      elseif(NOT source MATCHES "/main\\.cpp$")
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  set(VINTREL_SOURCES ${sources} PARENT_SCOPE)
  set(VINTREL_TEST_SOURCES ${tests} PARENT_SCOPE)
endfunction()
