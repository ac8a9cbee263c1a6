# The front end's roads played in process by synthesised input (linked as the program itself is;
# its link libraries name its curl target, visible only where it is found).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_front_end_roads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndRoadsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
# The same roads with the render thread drawing (the program's -GFXTHREAD), also in the thread
# sanitizer's set (the GL driver's own races are suppressed by tests/support/tsan.supp). The
# address-sanitizer stage runs the roads threaded only: they take every path the unthreaded roads
# take, and the drawing code is the same.
bx_add_test(NAME test_front_end_roads_threaded
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndRoadsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl threads
  TIMEOUT 1500)
target_compile_definitions(test_front_end_roads_threaded PRIVATE BX_ROADS_THREADED)
bx_whole_program_test(test_front_end_roads)
bx_whole_program_test(test_front_end_roads_threaded)
set_property(TEST test_front_end_roads APPEND PROPERTY LABELS long)
# Each road plays the whole program for minutes: the roads run as tests of their own, side by
# side, each within its own time limit and home folder (the first road stays under the program's name).
foreach(program IN ITEMS test_front_end_roads test_front_end_roads_threaded)
  set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=FrontEndRoads.Road1SinglePlayer*")
  foreach(part IN ITEMS road1_bad_settings:FrontEndRoads.Road1WithBadSettings road2:FrontEndRoads.Road2*
                        road3:FrontEndRoads.Road3* road4:FrontEndRoads.Road4*
                        road5:FrontEndRoads.Road5TheTitleMenusOtherButtons
                        road5_bad_input:FrontEndRoads.Road5WithBadInput road5_save:FrontEndRoads.Road5SavesQuits*
                        road6:FrontEndRoads.Road6*
                        missing_data:FrontEndRoads.RoadWithAMissingDataFile)
    string(REPLACE ":" ";" part "${part}")
    list(GET part 0 suffix)
    list(GET part 1 filter)
    add_test(NAME ${program}.${suffix} COMMAND ${program} --gtest_color=no)
    _bx_test_environment(env ${program}.${suffix})
    set_tests_properties(${program}.${suffix} PROPERTIES LABELS "unit;gl"
      ENVIRONMENT "${env};GTEST_FILTER=${filter}" TIMEOUT 1500 COST 1500)
    bx_whole_program_test(${program}.${suffix})
    if(program STREQUAL "test_front_end_roads")
      set_property(TEST ${program}.${suffix} APPEND PROPERTY LABELS long)
    else()
      set_property(TEST ${program}.${suffix} APPEND PROPERTY LABELS threads)
    endif()
  endforeach()
endforeach()
# Under the thread sanitizer a threaded road holds about 4 GB: each counts as three processors, so
# that an 8-core stage runs at most two of them beside its other tests (four at once ran a 23 GB
# machine out of memory and the kernel killed one).
if(BX_SANITIZE_THREAD)
  get_property(roads DIRECTORY PROPERTY TESTS)
  list(FILTER roads INCLUDE REGEX "^test_front_end_roads_threaded")
  set_tests_properties(${roads} PROPERTIES PROCESSORS 3)
endif()
# The program's hooks, service tables and links as its own start-up leaves them (with the
# executable's own bridge object, as the program links it).
bx_add_test(NAME test_program_hooks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramHooksTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
          ${CMAKE_SOURCE_DIR}/game/online/GameRoomBridge.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 600)
bx_whole_program_test(test_program_hooks)
