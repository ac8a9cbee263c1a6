# The map display: its draw nodes without a device (also under TSan: nodes released on two
# threads), and the map drawn through them offscreen with and without the render thread.
bx_add_test(NAME test_map_draw_nodes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDrawNodeTest.cpp
  LIBS game_map engine_render engine_scene
  LABELS unit threads)
bx_add_test(NAME test_map_draw_pixels
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDrawPixelTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl threads
  # Under the thread sanitizer, beside the stage's other tests, it takes 260 to 300 s.
  TIMEOUT 600)
set_property(TEST test_map_draw_pixels APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Its cases each draw on their own device: the render thread's half runs beside the direct one, as
# the sanitizer stages otherwise end on this program alone for minutes.
bx_split_test(test_map_draw_pixels threaded:*MapDrawPixelTest.*/Threaded)
# The map's camera moves, the edge strips and state picking, without a device.
bx_add_test(NAME test_map_camera_control
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapCameraTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_model engine_ui LABELS unit)
# The map display window without a device.
bx_add_test(NAME test_map_display_window
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDisplayTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group engine_ui
       engine_render engine_scene engine_multiplayer
  LABELS unit)
# The map display window drawn offscreen with its post effect, with and without the render thread
# (under the thread sanitizer about nine minutes on a loaded machine).
bx_add_test(NAME test_map_display_drawing
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDisplayDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group engine_ui
       engine_render engine_scene
  LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_map_display_drawing APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The map objects' cases (each on a display of its own) run beside the states' and icons'.
bx_split_test(test_map_display_drawing objects:*MapObjectDrawTest.*)
# The map display's mouse input from SDL events through the shell and the real root window.
bx_add_test(NAME test_map_display_input
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDisplayInputTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/ShellStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl)
# A new campaign's whole map scene: the real shell, world and campaign start, each view drawn
# offscreen with and without the render thread (a PNG per view), input as SDL events.
bx_add_test(NAME test_map_scene_run
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapSceneRunTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/ShellStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl
  TIMEOUT 1200)   # every view's pixels, with and without the render thread: minutes under the address sanitizer
set_property(TEST test_map_scene_run APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Every map object's model, both sides, three levels, both render paths: its own entry within its
# own time limit. Under the address sanitizer the whole program passed twenty minutes with it, so it
# is marked long there (the normal stage runs it in about a minute).
set_property(TEST test_map_scene_run APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-*EveryMapObjectStandsAsItsModelAndIsPicked*")
add_test(NAME test_map_scene_run.map_objects COMMAND test_map_scene_run --gtest_color=no)
_bx_test_environment(env test_map_scene_run.map_objects)
set_tests_properties(test_map_scene_run.map_objects PROPERTIES LABELS "unit;gl;long"
  ENVIRONMENT "${env};LP_NUM_THREADS=0;GTEST_FILTER=*EveryMapObjectStandsAsItsModelAndIsPicked*" TIMEOUT 1200 COST 1200)
# Each case starts its own campaign: the other cases run in groups of about equal time side by side
# (under the address sanitizer together they took over thirteen minutes).
bx_split_test(test_map_scene_run views:*MapSceneRun.EveryViewShows*
  clicks:*MapSceneRun.AClickSelects*:*MapSceneRun.AStrategyClick*
  headquarters:*MapSceneRun.TheOpeningHeadquarters*:*MapSceneRun.OnElectionNight*)
