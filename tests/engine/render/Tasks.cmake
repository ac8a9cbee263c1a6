# The render task queue unthreaded, and the render thread with its device (also under TSan).
bx_add_test(NAME test_render_tasks
  SOURCES TaskQueueTest.cpp
  LIBS engine_render engine_scene LABELS unit gl)
bx_add_test(NAME test_render_thread
  SOURCES RenderThreadTest.cpp
  LIBS engine_render engine_scene LABELS unit gl threads)
# llvmpipe's own worker threads would only add noise under ThreadSanitizer.
set_property(TEST test_render_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
