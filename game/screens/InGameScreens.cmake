# The in-game screens: their shared conventions and payloads, the ticker, the chat balloons and
# the activist announcement and cards. They stand above the shell, which reaches the chat balloons
# and the message box only through the table the program fills in (ShellWindowLink).
target_sources(game_screens PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenConventions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenErrors.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTicker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTickerNode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTickerWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CChatBalloonWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CAnnounceActivistWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CActivistCardEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CScreensPresenter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/InGameScreens.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CColorSelectEntryWnd.cpp)
target_link_libraries(game_screens PUBLIC game_shell game_model engine_ui engine_render engine_foundation)
# The action modes' table of windows names the windows of every screen library: it goes with the
# program, which links them all (the presenter reaches it through its hook).
if(TARGET game_program)
  target_sources(game_program PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindows.cpp)
endif()
