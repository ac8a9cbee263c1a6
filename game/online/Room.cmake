# The game room: the two players' settings, candidates, ready marks and chat before a network
# game starts. The program makes it and fills its services (CBXShellGameRoom.cpp).
add_library(game_online_room STATIC ${CMAKE_CURRENT_SOURCE_DIR}/CGameSetupWnd.cpp)
target_link_libraries(game_online_room PUBLIC game_model engine_ui engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_online_room)
endif()
# The bridge's parts are an object of the executable itself: it fills the room's bridge hooks
# when the program starts.
if(TARGET ballotrix)
  target_sources(ballotrix PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomBridge.cpp)
endif()
