# The overlay: a recording overlay module built here (whole, and without some names), and the
# library's binding, windows, quick-match screen and messages tested against it. A program that
# links the module holds it, so the library binds it without loading; the module-less program
# finds none beside it, and, run with the whole module on the loader's path, loads it by name.
foreach(kind full partial)
  add_library(bx_overlay_${kind} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/overlay/RecordingOverlay.cpp)
  set_target_properties(bx_overlay_${kind} PROPERTIES OUTPUT_NAME NorvaskOverlay
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/overlay_${kind} CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(bx_overlay_${kind} PRIVATE Threads::Threads)
endforeach()
target_compile_definitions(bx_overlay_partial PRIVATE RECORDING_OVERLAY_PARTIAL)

set(BX_OVERLAY_SUPPORT ${CMAKE_CURRENT_SOURCE_DIR}/PlayerExportStandIns.cpp)
bx_add_test(NAME test_client_overlay
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayWindowsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionMessagesTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SessionStartTest.cpp
          ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer bx_overlay_full LABELS unit threads)
bx_add_test(NAME test_client_overlay_quick_match
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/QuickMatchScreenTest.cpp ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer bx_overlay_full LABELS unit threads)
bx_add_test(NAME test_client_overlay_partial
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayPartialTest.cpp ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer bx_overlay_partial LABELS unit threads)
bx_add_test(NAME test_client_overlay_threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayThreadsTest.cpp ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer bx_overlay_full LABELS threads)
bx_add_test(NAME test_client_overlay_absent
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayAbsentTest.cpp ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer LABELS unit threads)
add_dependencies(test_client_overlay_absent bx_overlay_full)
add_test(NAME test_client_overlay_search COMMAND test_client_overlay_absent)
_bx_test_environment(overlay_search_env test_client_overlay_search)
set_tests_properties(test_client_overlay_search PROPERTIES LABELS unit TIMEOUT 120
  ENVIRONMENT "${overlay_search_env};BX_EXPECT_OVERLAY=1;LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/overlay_full")
bx_add_fuzz(NAME fuzz_client_overlay_texts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayTextsFuzz.cpp ${BX_OVERLAY_SUPPORT}
  LIBS bx_client_wired client_multiplayer bx_overlay_full bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/overlay_texts)
# libnorvask.so with the module beside it (copies in a folder of the test's own).
bx_add_test(NAME test_client_overlay_beside_library
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayBesideLibraryTest.cpp LIBS ${CMAKE_DL_LIBS} LABELS unit)
target_compile_definitions(test_client_overlay_beside_library PRIVATE
  BX_NORVASK_FILE="$<TARGET_FILE:norvask>" BX_OVERLAY_FILE="$<TARGET_FILE:bx_overlay_full>")
add_dependencies(test_client_overlay_beside_library norvask bx_overlay_full)
