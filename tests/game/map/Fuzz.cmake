# Outline points from any source through every pass of a state's slab into CPU batches.
bx_add_fuzz(NAME fuzz_state_mesh SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzStateMesh.cpp LIBS game_map game_model
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/state_mesh)
