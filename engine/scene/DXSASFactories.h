// The factories of the effect-script objects. They live beside the objects they make; the
// renderer's registry (engine/render/DXSASManager.h) only keeps the lists.
#pragma once

#include <cstdint>

class CDXSASEffect;
class CDXSASEngine;
class CDXSASParamInfo;
class CDXSASRenderTargetSet;
class CDXSASScript;
class CDXSASScriptCommand;
class CDXSASScriptInstructionPointer;
class CDXSASScriptInterpreter;
class CDXSASTexture;
class CEffectWrapper;

// Each factory returns the new object with one reference for the caller (its list holds another),
// or null (with its message) when it cannot be allocated. Any thread may create; each list has
// its own lock.
CDXSASEngine* CreateDXSASEngine();
CDXSASParamInfo* CreateDXSASParamInfo();
CDXSASTexture* CreateDXSASTexture();
CDXSASRenderTargetSet* CreateDXSASRenderTargetSet();
CDXSASEffect* CreateDXSASEffect(CEffectWrapper* effect);
CDXSASScriptInstructionPointer* CreateDXSASScriptInstructionPointer();
CDXSASScriptInterpreter* CreateDXSASScriptInterpreter();
// Types 0..19 and 21; any other type gives null without a message. extra: the technique index
// of Pass and Draw.
CDXSASScriptCommand* CreateDXSASScriptCommand(int32_t type, CEffectWrapper* owner, intptr_t extra);
CDXSASScript* CreateDXSASScript();
