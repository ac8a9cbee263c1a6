# The candidate set-up screen with its candidate list and statistics: part of the front end's
# library (it follows FrontEnd.cmake in name order), registered for its kinds by the front end.
target_sources(game_screens_front PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupLink.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupScreens.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateSetupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateStatsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateStatsEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSelectIssueListEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSelectCandidateWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSelectCandidateEntryWnd.cpp)
