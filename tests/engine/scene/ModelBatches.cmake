# Merged model geometry and instanced model batches on an offscreen device.
bx_add_test(NAME test_scene_mesh_merger SOURCES MeshMergerTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit gl)
set_property(TEST test_scene_mesh_merger APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_scene_model_batches SOURCES ModelBatchTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit gl)
set_property(TEST test_scene_model_batches APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The graphics registries: collection, leak report, and registration racing the collection (also under TSan).
bx_add_test(NAME test_scene_node_utility SOURCES SceneNodeUtilityTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit threads)
# Model batches set up and drawn by the render thread, overflow chain included (also under TSan).
bx_add_test(NAME test_scene_model_batch_threads SOURCES ModelBatchRenderThreadTest.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl threads)
set_property(TEST test_scene_model_batch_threads APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Game-object graphics and batches: keys, shared batches, copies and outlines, pixels in both modes.
bx_add_test(NAME test_scene_game_objects SOURCES GameObjectTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit gl)
set_property(TEST test_scene_game_objects APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# A game object's look changed on the game's thread while the render thread draws it (also under TSan).
bx_add_test(NAME test_scene_game_object_threads SOURCES GameObjectThreadTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit gl threads)
set_property(TEST test_scene_game_object_threads APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
