// Runs one frame of an engine's effects: the enabled scene effects in a stack, the outermost
// effect's global script first, nested technique, pass and next-effect scripts on a call stack.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CDXSASEffect;
class CDXSASEngine;
class CDXSASScript;
class CEffectWrapper;
class CScene;

// One running script.
class CDXSASScriptInstructionPointer : public CCoreRefCount {
public:
    CDXSASScriptInstructionPointer();
    ~CDXSASScriptInstructionPointer() override;
    CDXSASScriptInstructionPointer(const CDXSASScriptInstructionPointer&) = delete;
    CDXSASScriptInstructionPointer& operator=(const CDXSASScriptInstructionPointer&) = delete;
    void SetScript(CDXSASScript* script);   // a reference kept
    CDXSASScript* GetScript() const { return m_script; }

    int32_t effectPosition = 0;
    uint32_t instruction = 0;
    int32_t loopRemaining = 0;
    int32_t loopCount = 0;
    int32_t loopStart = -1;
    int32_t pass = 0;

private:
    CDXSASScript* m_script = nullptr;
};

class CDXSASScriptInterpreter : public CCoreRefCount {
public:
    // Scripts nest (techniques, passes, next effects) no deeper than this.
    static constexpr size_t kMaxNesting = 16;

    CDXSASScriptInterpreter();
    ~CDXSASScriptInterpreter() override;
    CDXSASScriptInterpreter(const CDXSASScriptInterpreter&) = delete;
    CDXSASScriptInterpreter& operator=(const CDXSASScriptInterpreter&) = delete;

    int32_t RunScript(CScene* scene, CDXSASEngine* engine);
    int32_t ExecuteScript(CScene* scene, CDXSASEngine* engine);
    // The script of an annotation; null (nothing kept) when it does not parse.
    CDXSASScript* ParseScript(CDXSASEngine* engine, const char* text, CEffectWrapper* wrapper, int32_t technique);

    const float* GetClearColor() const { return m_clearColor; }
    size_t GetCallDepth() const { return m_calls.size(); }

private:
    // Pops and releases the running pointer; the result for the caller.
    int32_t PopCall(int32_t result);
    int32_t PushAndRun(CDXSASScriptInstructionPointer* pointer, CScene* scene, CDXSASEngine* engine);
    void ReleaseEffects();

    // The clear values before any ClearSet command: black, the far plane and 0.
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_clearDepth = 1.0f;
    int32_t m_clearStencil = 0;
    std::vector<CDXSASEffect*> m_effects;                      // one reference each
    std::deque<CDXSASScriptInstructionPointer*> m_calls;       // one reference each
};
