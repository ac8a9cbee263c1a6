# The options screen (with the in-game menu) and the save and load screen: part of the front
# end's library, which makes and registers them with the other front-end screens.
target_sources(game_screens_front PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsSectionEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsSliderEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsSpinnerEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsYesNoEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COptionsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OptionsServices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OptionsProgramServices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSaveLoadEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSaveLoadWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OptionsScreens.cpp)
