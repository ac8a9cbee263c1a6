# Text tags and number formats live with the screens, but every campaign text (news, ticker
# lines, popups) passes through them and they read the campaign world, so they are compiled into
# the campaign model's library rather than into a screens library that the model cannot link.
target_sources(game_model PRIVATE
  ${CMAKE_SOURCE_DIR}/game/screens/TextTags.cpp
  ${CMAKE_SOURCE_DIR}/game/screens/NumberFormat.cpp)
