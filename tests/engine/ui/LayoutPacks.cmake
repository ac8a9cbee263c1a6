# Layout packs: pack files and the pack manager, layout definitions, the control tag list.
add_library(bx_ui_pack_builder STATIC ${CMAKE_CURRENT_SOURCE_DIR}/PackBuilder.cpp)
target_link_libraries(bx_ui_pack_builder PUBLIC PkgConfig::BX_MINIZIP_UI)
bx_add_test(NAME test_ui_packs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PackFileTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ObjectDefTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ControlTagListTest.cpp
  LIBS engine_ui bx_ui_pack_builder LABELS unit)
bx_add_test(NAME test_ui_pack_threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PackThreadTest.cpp
  LIBS engine_ui bx_ui_pack_builder LABELS unit threads)
bx_add_fuzz(NAME fuzz_ui_package_ini SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PackageIniFuzz.cpp
  LIBS engine_ui CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/package_ini)
bx_add_fuzz(NAME fuzz_ui_pack SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PackFuzz.cpp
  LIBS engine_ui CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pack)
# The sample layouts read through the pack manager, the parser and the tool-tip tables.
bx_add_test(NAME test_ui_sample_layouts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SampleLayoutTest.cpp
  LIBS engine_ui LABELS unit)
