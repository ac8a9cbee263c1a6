# The render task queue's cost per task, unthreaded and with the render thread.
bx_add_bench(NAME bench_render_tasks
  SOURCES TaskQueueBench.cpp
  LIBS engine_render engine_scene)
