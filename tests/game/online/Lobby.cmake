# The lobby window from its shipped packs and tables, over the front end's fixture, with real
# engines on loopback for the lobby server it hosts.
bx_add_test(NAME test_online_lobby
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_online_lobby game_screens_front game_screens game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
       engine_multiplayer
  LABELS unit threads)
target_compile_definitions(test_online_lobby PRIVATE BX_REAL_LOBBY)
bx_add_fuzz(NAME fuzz_lobby_rows
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzLobbyRows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_online_lobby game_screens_front game_shell game_model game_candidate -Wl,--end-group
       engine_multiplayer engine_ui bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lobby_rows)
target_compile_definitions(fuzz_lobby_rows PRIVATE BX_REAL_LOBBY)
# The lobby drawn offscreen (screenshots for review).
bx_add_test(NAME test_online_lobby_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyDrawTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_online_lobby game_screens_front game_shell game_model game_candidate -Wl,--end-group
       engine_multiplayer engine_ui engine_render
  LABELS unit gl)
target_compile_definitions(test_online_lobby_draw PRIVATE BX_REAL_LOBBY)
set_property(TEST test_online_lobby_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The program's lobby services over the real bridge against the HTTPS test service (linked as
# the program is).
find_package(PkgConfig REQUIRED)
pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
bx_add_test(NAME test_online_lobby_service
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyServiceTest.cpp
  LIBS bx_test_web_service
  LABELS server threads)
target_link_libraries(test_online_lobby_service PRIVATE "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>")
