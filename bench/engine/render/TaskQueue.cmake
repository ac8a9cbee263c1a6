# The render task queue's cost per task, unthreaded and with the render thread.
bx_add_bench(NAME bench_render_tasks
  SOURCES TaskQueueBench.cpp ${CMAKE_SOURCE_DIR}/tests/engine/render/XFileStandIn.cpp
          ${CMAKE_SOURCE_DIR}/tests/engine/render/SceneStandIns.cpp
  LIBS engine_render)
