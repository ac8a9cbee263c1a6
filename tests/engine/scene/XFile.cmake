# The text model-file reader without a device: header, lexical rules, plain loads, concatenation,
# the material registry and hostile files.
bx_add_test(NAME test_scene_xfile SOURCES XFileReaderTest.cpp LIBS engine_scene LABELS unit)
# The unique-name counter as a fresh process sees it.
bx_add_test(NAME test_scene_xfile_names SOURCES XFileNamesTest.cpp LIBS engine_scene LABELS unit)
# Hierarchy loads through the engine's Direct3D 9 objects on an offscreen device.
bx_add_test(NAME test_scene_xfile_hierarchy SOURCES XFileHierarchyTest.cpp LIBS engine_scene LABELS unit gl)
# LoadMeshes with ConcatenateMeshes, and LoadHierarchy on an offscreen device, over any bytes.
bx_add_fuzz(NAME fuzz_scene_xfile SOURCES XFileFuzz.cpp LIBS engine_scene
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/models)
