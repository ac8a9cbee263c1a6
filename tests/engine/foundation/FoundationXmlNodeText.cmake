# The writer's typed values and the single-value reply readers, against both builds.
foreach(width IN ITEMS "" "_w")
  bx_add_test(NAME test_foundation_xml_values${width} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XmlNodeTextTest.cpp
    LIBS engine_foundation${width} LABELS unit)
endforeach()
