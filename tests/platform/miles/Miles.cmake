# The sound layer's own tests: mixed output, loops, pause, formats, SDL's dummy and disk drivers.
pkg_check_modules(BX_SNDFILE_TEST REQUIRED IMPORTED_TARGET sndfile)
bx_add_test(NAME test_miles SOURCES MilesTest.cpp LIBS platform_miles PkgConfig::BX_SNDFILE_TEST LABELS unit threads)
bx_add_fuzz(NAME fuzz_miles_sound_image SOURCES FuzzSoundImage.cpp LIBS platform_miles CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sound_image)
