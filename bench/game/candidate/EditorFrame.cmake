# The candidate editor in the running program (the front end's road driver, linked as the program
# itself is): the open editor's frame at 1024x768 with outlines off and on, and a colour preview's
# frames until the figure is whole again.
if(TARGET ballotrix)
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
    pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
  endif()
  bx_add_bench(NAME bench_creator_editor_frame
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorFrameBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp
    LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>" bx_test_support)
endif()
