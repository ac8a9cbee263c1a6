# Effect files: HLSL through glslang's HLSL front end to SPIR-V, then SPIRV-Cross to GLSL 3.30.
find_package(Threads REQUIRED)
find_package(glslang CONFIG REQUIRED)
pkg_check_modules(SPVC REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
bx_d3d9_link(PRIVATE glslang::glslang glslang::SPIRV glslang::glslang-default-resource-limits PkgConfig::SPVC)
target_compile_definitions(platform_d3d9 PRIVATE ENABLE_HLSL)
# Debian builds glslang without RTTI; UBSan's vptr check would reference its missing typeinfo.
if(BX_SANITIZE_ADDRESS OR BX_FUZZ)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/EffectCompiler.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/EffectPreprocessor.cpp
                              PROPERTIES COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
