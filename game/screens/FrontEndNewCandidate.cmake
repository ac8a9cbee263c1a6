# The candidate set-up's editing pages: the new-candidate page with its trait and core rows and
# the issue platform editor with its rows (part of the front end's library).
target_sources(game_screens_front PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewCandidateWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewCandidateStatEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewCoreCandidateStatEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewIssueListWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewIssueListEntry.cpp)
