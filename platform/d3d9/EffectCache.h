// Where compiled shaders are kept between compiles and between runs: a memory map and a folder
// of files named after the hash of the source, the compile options and the compiler versions.
#pragma once

#include "platform/d3d9/EffectCompiler.h"

#include <string>

namespace bxfx {

// The folder the engine names; empty restores the default ($XDG_CACHE_HOME/ballotrix/shaders,
// else ~/.cache/ballotrix/shaders).
void setShaderCacheFolder(const std::string& folder);
std::string shaderCacheFolder();
// Drops the memory cache (the files stay); for tests and for a device reset.
void clearShaderMemoryCache();

// 128-bit hash of a key text, as 32 hex digits.
std::string hashKey(const std::string& key);

bool findCachedShader(const std::string& hash, CompiledShader& out);
void storeCachedShader(const std::string& hash, const CompiledShader& shader);

// The record's file form, exposed for tests: parse gives false on anything malformed.
std::string serializeShader(const CompiledShader& shader);
bool parseShader(const std::string& bytes, CompiledShader& out);

} // namespace bxfx
