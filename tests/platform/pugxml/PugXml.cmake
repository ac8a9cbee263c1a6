bx_add_test(NAME test_pugxml SOURCES PugXmlTest.cpp LIBS platform_pugxml LABELS unit)
