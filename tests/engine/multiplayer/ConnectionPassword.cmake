# A private game's host checks the password of every connection request (two engines on loopback).
bx_add_test(NAME test_multiplayer_connection_password
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionPasswordTest.cpp
  LIBS engine_multiplayer
  LABELS net threads)
