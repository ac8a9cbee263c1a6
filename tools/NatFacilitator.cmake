# The NAT facilitator of the client library's online games.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/nat-facilitator/CMakeLists.txt)
  add_subdirectory(nat-facilitator)
endif()
