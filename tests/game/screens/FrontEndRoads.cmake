# The front end's roads played in process by synthesised input (linked as the program itself is;
# its link libraries name its curl target, visible only where it is found).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_front_end_roads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndRoadsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
# The same roads with the render thread drawing (the program's -GFXTHREAD). Not yet in the thread
# sanitizer's set: there the whole program still shows a race of its own (a skinned model's bounds
# set by the render thread's root-frame task while the main thread reads them) besides the GL
# driver's; the roads run threaded in the normal and address-sanitizer stages.
bx_add_test(NAME test_front_end_roads_threaded
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndRoadsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
target_compile_definitions(test_front_end_roads_threaded PRIVATE BX_ROADS_THREADED)
bx_whole_program_test(test_front_end_roads)
bx_whole_program_test(test_front_end_roads_threaded)
