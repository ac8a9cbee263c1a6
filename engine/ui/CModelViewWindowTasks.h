// The render-thread tasks through which the game sets up a view window's effect engine and its
// effects: each calls its window operation once on the render thread, in queue order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/CDrawManagerTask.h"
#include "engine/scene/CDXSASScriptCommand.h"

class CEffectWrapper;
class CModelViewWindow;
struct ModelViewWindowLink;

// Reaches the window through its link: a window destroyed while the task waits leaves the task
// nothing to call, and the task completes all the same.
class CModelViewWindowTask : public CDrawManagerTask {
public:
    explicit CModelViewWindowTask(CModelViewWindow* window);
    void Execute() override;

protected:
    // Called with the window held (the link locked).
    virtual void Run(CModelViewWindow* window) = 0;

private:
    std::shared_ptr<ModelViewWindowLink> m_link;
};

class CModelViewWindowInitDXSASEngineTask : public CModelViewWindowTask {
public:
    using CModelViewWindowTask::CModelViewWindowTask;

protected:
    void Run(CModelViewWindow* window) override;
};

class CModelViewWindowAddDXSASUserDefinedCommandTask : public CModelViewWindowTask {
public:
    CModelViewWindowAddDXSASUserDefinedCommandTask(CModelViewWindow* window, const char* name,
                                                   DXSASCommandUpdateFunction update,
                                                   DXSASCommandExecuteFunction execute);

protected:
    void Run(CModelViewWindow* window) override;

private:
    std::string m_name;
    DXSASCommandUpdateFunction m_update;
    DXSASCommandExecuteFunction m_execute;
};

// Holds one reference to the effect file's wrapper.
class CModelViewWindowAddDXSASEffectTask : public CModelViewWindowTask {
public:
    CModelViewWindowAddDXSASEffectTask(CModelViewWindow* window, CEffectWrapper* wrapper, const char* name,
                                       int32_t enabled);
    ~CModelViewWindowAddDXSASEffectTask() override;

protected:
    void Run(CModelViewWindow* window) override;

private:
    CEffectWrapper* m_wrapper;
    std::string m_name;
    int32_t m_enabled;
};

class CModelViewWindowEnableDXSASEffectTask : public CModelViewWindowTask {
public:
    CModelViewWindowEnableDXSASEffectTask(CModelViewWindow* window, const char* name, int32_t enable);

protected:
    void Run(CModelViewWindow* window) override;

private:
    std::string m_name;
    int32_t m_enable;
};

class CModelViewWindowSetDXSASEffectUIParameterValueIntTask : public CModelViewWindowTask {
public:
    CModelViewWindowSetDXSASEffectUIParameterValueIntTask(CModelViewWindow* window, const char* effectName,
                                                          const char* parameterName, int32_t value);

protected:
    void Run(CModelViewWindow* window) override;

private:
    std::string m_effect;
    std::string m_parameter;
    int32_t m_value;
};
