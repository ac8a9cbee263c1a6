# The poster print shop: the print-shop templates read from the data files and their poster windows.
add_library(game_screens_printshop STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintShopTemplate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintShopTemplateWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintShopEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintingWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintShopWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintShopWndUpdateControlsProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CStartPrintProcess.cpp)
target_link_libraries(game_screens_printshop PUBLIC game_screens game_screens_front game_model game_candidate game_scene engine_ui
                      engine_render engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_printshop)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_printshop)
endif()
