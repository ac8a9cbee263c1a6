// The effect-script engine's objects as the renderer's DXSAS manager creates, collects and
// reports them.
#pragma once

#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/scene/CDXSASScriptInterpreter.h"
#include "engine/scene/CDXSASTexture.h"
