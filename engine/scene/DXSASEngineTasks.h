// The draw-manager tasks through which other threads change an effect-script engine: each runs
// its change once on the render thread, except the effect initialisation, which runs until the
// effect's file has loaded.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/CDrawManagerTask.h"
#include "engine/scene/CDXSASScriptCommand.h"

// Declares tasks that capture a request in their constructor and apply it in Execute, possibly on
// another thread and after the caller has returned. The base class holds the engine, and each
// derived class adds only the arguments of its one engine call. Pointers are all that is used of
// these classes here, so forward declarations are enough.
class CDXSASEffect;
class CDXSASEngine;
class CEffectWrapper;

// Holds one reference to the engine for the task's life.
class CDXSASEngineTask : public CDrawManagerTask {
public:
    explicit CDXSASEngineTask(CDXSASEngine* engine);
    ~CDXSASEngineTask() override;

protected:
    // May be null; the tasks that call the engine directly test it first.
    CDXSASEngine* m_engine;
};

// Its references must outlast repeated passes, as Execute can run many times before Init succeeds.
class CDXSASInitEffectTask : public CDXSASEngineTask {
public:
    CDXSASInitEffectTask(CDXSASEffect* effect, CDXSASEngine* engine);
    ~CDXSASInitEffectTask() override;
    const char* GetName() override { return "DXSASInitEffectTask"; }
    void Execute() override;

private:
    CDXSASEffect* m_effect;
};

// Needs nothing beyond the engine, hence the inherited constructor.
class CDXSASEngineClearTask : public CDXSASEngineTask {
public:
    using CDXSASEngineTask::CDXSASEngineTask;
    const char* GetName() override { return "DXSASEngineClearTask"; }
    void Execute() override;
};

class CDXSASEngineAddEffectTask : public CDXSASEngineTask {
public:
    CDXSASEngineAddEffectTask(CDXSASEngine* engine, CEffectWrapper* wrapper, const char* name, int32_t enabled);
    ~CDXSASEngineAddEffectTask() override;
    const char* GetName() override { return "DXSASEngineAddEffectTask"; }
    void Execute() override;

private:
    // A counted reference, taken in the constructor and returned in the destructor; may be null.
    CEffectWrapper* m_wrapper;
    std::string m_name;
    int32_t m_enabled;
};

// Names its effect by text instead of pointer, so it holds no reference that keeps the effect
// alive.
class CDXSASEngineEnableEffectTask : public CDXSASEngineTask {
public:
    CDXSASEngineEnableEffectTask(CDXSASEngine* engine, const char* name, int32_t enable);
    const char* GetName() override { return "DXSASEngineEnableEffectTask"; }
    void Execute() override;

private:
    std::string m_name;
    int32_t m_enable;
};

class CDXSASEngineSetEffectUIParameterValueIntTask : public CDXSASEngineTask {
public:
    CDXSASEngineSetEffectUIParameterValueIntTask(CDXSASEngine* engine, const char* effect, const char* uiName,
                                                 int32_t value);
    const char* GetName() override { return "DXSASEngineSetEffectUIParameterValueIntTask"; }
    void Execute() override;

private:
    // Both texts are the task's own copies; a null argument is stored as empty text.
    std::string m_effect;
    std::string m_uiName;
    int32_t m_value;
};

class CDXSASEngineAddUserDefinedCommandTask : public CDXSASEngineTask {
public:
    CDXSASEngineAddUserDefinedCommandTask(CDXSASEngine* engine, const char* name, DXSASCommandUpdateFunction update,
                                          DXSASCommandExecuteFunction execute);
    // Unlike its siblings' names, this one leaves out the "Engine" of the class name.
    const char* GetName() override { return "DXSASAddUserDefinedCommandTask"; }
    void Execute() override;

private:
    std::string m_name;
    DXSASCommandUpdateFunction m_update;
    DXSASCommandExecuteFunction m_execute;
};
