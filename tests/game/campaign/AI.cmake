# The computer opponent: its decisions on small fixed worlds with a scripted generator, its
# thread's start, pause, stop and main-thread hand-over, and whole campaigns against a script.
# The opponent's requests go through the shell's builders, so the shell and the model are linked
# as one group.
bx_add_test(NAME test_ai
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AIDecisionsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/AIThreadTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/AICampaignTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/AIStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit threads)
