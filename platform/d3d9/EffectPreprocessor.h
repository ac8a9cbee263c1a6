// Runs the C preprocessor over an effect file (glslang's, in HLSL mode): macros from the caller,
// #define/#if, and #include through the caller's ID3DXInclude or, without one, from the folders
// of the including file and of the effect file.
#pragma once

#include "platform/d3d9/EffectTypes.h"

#include <string>

namespace bxfx {

bool preprocessEffect(const std::string& text, const std::string& fileName, const D3DXMACRO* defines,
                      ID3DXInclude* include, const std::string& baseFolder, std::string& out, std::string& errors);

// Reads a file the way the layers resolve paths: '\' and '/' both separate, and a name that does
// not exist as written is looked up in its folder without regard to letter case.
bool readFileResolved(const std::string& path, std::string& bytes);

} // namespace bxfx
