# The text model-file reader on a generated 100,000-vertex skinned model: reading the file into
# memory, LoadMeshes, and LoadHierarchy end to end on an offscreen device.
bx_add_bench(NAME bench_scene_xfile SOURCES XFileBench.cpp LIBS engine_scene)
