// The renderer's registry of effect-script objects: one list per kind holding a reference to each
// object it made, so that objects nobody holds are freed every 30 frames, objects hear of device
// resets, and leaks are reported at shut-down.
#pragma once

#include <cstddef>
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

// Frees every listed object that only its list still holds (the device thread, between frames).
void CDXSASCollectGarbage();
// The device handlers: lost visits every engine and texture; reset refreshes every engine's
// screen size and binds every texture again.
void CDXSASOnDeviceLost();
void CDXSASOnDeviceReset();
// Clears every engine at once, releases every list's references and reports what others still
// hold (the draw manager's first shut-down callback).
void CDXSASReportLeaks();

// Objects listed in all kinds (for tests and diagnostics).
size_t GetDXSASObjectCount();
