# Skinned models on an offscreen device through the real draw and resource managers: hierarchy
# wrappers, the shared models, palette and bone attachments, and the animation manager.
bx_add_test(NAME test_scene_skinned_models SOURCES SkinnedModelTest.cpp LIBS engine_render engine_scene engine_ui
  LABELS unit gl)
set_property(TEST test_scene_skinned_models APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Skinned-model nodes: set-up tasks, techniques, scaling, attachments and cross-faded animation.
bx_add_test(NAME test_scene_skinned_model_nodes SOURCES SkinnedModelNodeTest.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
set_property(TEST test_scene_skinned_model_nodes APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Skinned models and scene graphics drawn into a scene and read back as pixels.
bx_add_test(NAME test_scene_skinned_model_draw SOURCES SkinnedModelDrawTest.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
set_property(TEST test_scene_skinned_model_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Skinned models set up and drawn by the render thread while the game's thread changes them (also under TSan).
bx_add_test(NAME test_scene_skinned_model_threads SOURCES SkinnedModelRenderThreadTest.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl threads)
set_property(TEST test_scene_skinned_model_threads APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
