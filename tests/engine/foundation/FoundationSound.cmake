# Sound and music, UPnP port mapping, crash reports and the ZIP writer; the crash reporter and
# the ZIP writer are also tested in the library's 16-bit build.
bx_add_test(NAME test_foundation_crash SOURCES CrashReporterTest.cpp LIBS engine_foundation PkgConfig::BX_MINIZIP_CRASH LABELS unit)
bx_add_test(NAME test_foundation_crash_w SOURCES CrashReporterTest.cpp LIBS engine_foundation_w PkgConfig::BX_MINIZIP_CRASH LABELS unit)
bx_add_test(NAME test_foundation_upnp SOURCES UpnpNatTest.cpp LIBS engine_foundation upnp_gateway LABELS unit net threads)
pkg_check_modules(BX_SNDFILE_FOUNDATION_TEST REQUIRED IMPORTED_TARGET sndfile)
bx_add_test(NAME test_foundation_sound SOURCES SoundManagerTest.cpp LIBS engine_foundation PkgConfig::BX_SNDFILE_FOUNDATION_TEST LABELS unit)
