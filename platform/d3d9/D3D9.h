// Direct3D 9 on OpenGL 3.3 core: everything a caller of the device layer includes.
#pragma once

#include "platform/d3d9/D3D9Caps.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/Unknown.h"
