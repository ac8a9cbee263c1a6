# Particle emitters, effects, their manager and the drawing node: the logic without a device.
bx_add_test(NAME test_particles SOURCES ParticleTest.cpp LIBS engine_scene LABELS unit)
# Particle pixels on an offscreen device, unthreaded.
bx_add_test(NAME test_particles_draw SOURCES ParticleDrawTest.cpp LIBS engine_render engine_scene LABELS unit gl)
# The same pixels drawn by the render thread while the main thread ticks (also under TSan).
bx_add_test(NAME test_particles_render_thread SOURCES ParticleRenderThreadTest.cpp LIBS engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_particles_render_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
