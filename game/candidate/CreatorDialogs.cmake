# The creator's dialogs (the colour picker, the saved configurations window and its rows, the
# snapshot popup) and the candidate editor they serve: its window, pages with their grid entries,
# and its 3-D view.
add_library(game_candidate_dialogs STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CandidateEditorMaker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidatePageWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateBodyWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateHeadWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateHairWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateFaceWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateGridEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateMouthEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateEditorViewWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CColorSelectWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSaveLoadConfigEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSaveLoadConfigsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSnapshotPopupWnd.cpp)
target_link_libraries(game_candidate_dialogs PUBLIC game_screens game_screens_front game_candidate game_scene engine_ui engine_render
                      engine_foundation)
# The program makes the saved looks window at start-up (CreateSaveLoadConfigsWnd).
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_candidate_dialogs)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_candidate_dialogs)
endif()
