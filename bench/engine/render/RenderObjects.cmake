# The cost of the engine's graphics objects over the native D3DX objects they wrap: ten effect
# parameters, a commit and a draw; advancing an animation controller.
bx_add_bench(NAME bench_render_objects SOURCES RenderObjectsBench.cpp LIBS engine_render)
target_compile_definitions(bench_render_objects PRIVATE BX_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
