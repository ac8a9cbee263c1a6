# The draw manager with the resource manager: the screen-space effect, maintenance, queued
# device work, wrapper forwarders, fonts, shut-down and the animated cursor.
bx_add_test(NAME test_draw_manager_services
  SOURCES DrawManagerServicesTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
