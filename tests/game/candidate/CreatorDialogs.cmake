# The creator's dialogs from their shipped packs and string tables, over a temporary user folder
# and a stand-in editor.
set(BX_CREATOR_DIALOGS_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/CreatorDialogsFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/screens/MainMenuActionStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/screens/MainMenuBridgeStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
foreach(name IN ITEMS ColorSelectWnd SaveLoadConfigs CandidateWnd)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" lower "${name}")
  string(TOLOWER "${lower}" lower)
  bx_add_test(NAME test_creator_${lower}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}Test.cpp ${BX_CREATOR_DIALOGS_TEST_SOURCES}
    LIBS -Wl,--start-group game_candidate_dialogs game_screens_front game_screens game_model game_shell game_candidate
         -Wl,--end-group bx_front_end_fixture
    LABELS unit)
  target_compile_definitions(test_creator_${lower} PRIVATE BX_REAL_MESSAGE_BOX BX_RECORDING_BRIDGE)
endforeach()
# The picker and the snapshot popup drawn offscreen, with and without a render thread (screenshots
# in "creator-shots"); the mouse goes in as SDL events through the Windows layer and the shell's input.
bx_add_test(NAME test_creator_dialogs_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CreatorDialogsDrawTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CampaignScreenDraw.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellInput.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/EditorDrawStandIns.cpp
  LIBS -Wl,--start-group game_candidate_dialogs game_screens_front game_screens game_map_display game_map game_scene
       game_shell game_model game_candidate -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl threads)
set_property(TEST test_creator_dialogs_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
target_compile_definitions(test_creator_dialogs_draw PRIVATE BX_REAL_SHELL_INPUT=1)
# The editor's pages from their shipped packs over a catalogue made by the test, with a recording
# editor.
bx_add_test(NAME test_creator_editor_pages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorPagesTest.cpp ${BX_CREATOR_DIALOGS_TEST_SOURCES}
  LIBS -Wl,--start-group game_candidate_dialogs game_screens_front game_screens game_model game_shell game_candidate
       -Wl,--end-group bx_front_end_fixture
  LABELS unit)
target_compile_definitions(test_creator_editor_pages PRIVATE BX_REAL_MESSAGE_BOX BX_RECORDING_BRIDGE)
# The editor's pages drawn offscreen (screenshots in "creator-shots").
bx_add_test(NAME test_creator_editor_pages_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorPagesDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorDrawStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CampaignScreenDraw.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate_dialogs game_screens_front game_screens game_map_display game_map game_scene
       game_shell game_model game_candidate -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
set_property(TEST test_creator_editor_pages_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The program's editor with its pages drawn offscreen, with and without a render thread
# (screenshots in "creator-shots"); clicks and keys go in as SDL events through the Windows layer,
# the shell's input and the root window's rules.
bx_add_test(NAME test_creator_editor_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorDrawStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CampaignScreenDraw.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellInput.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate_dialogs game_screens_main game_screens_front game_screens game_map_display game_map game_scene
       game_shell game_model game_candidate -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl threads)
set_property(TEST test_creator_editor_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
target_compile_definitions(test_creator_editor_draw PRIVATE BX_REAL_SHELL_INPUT=1)
# The editor in the running program, reached as a new player reaches it (the front end's road
# driver, linked as the program itself is).
if(TARGET ballotrix)
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
    pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
  endif()
  bx_add_test(NAME test_creator_editor_program
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorProgramTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp
    LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
    LABELS unit gl
    TIMEOUT 900)
  bx_whole_program_test(test_creator_editor_program)
endif()
