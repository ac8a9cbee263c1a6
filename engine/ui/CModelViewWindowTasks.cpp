// The view window's effect-engine tasks.
#include "engine/ui/CModelViewWindowTasks.h"

#include "engine/render/CEffectWrapper.h"
#include "engine/ui/CModelViewWindow.h"

// Carries calls on a view window over to the render thread. Each task copies its arguments when
// built and keeps a share of the window's link instead of the window pointer. Execute locks the
// link, passes the window to the subclass's Run if it is still there, and then marks the task
// complete. Each Run forwards the stored arguments to one window method and drops its result.
CModelViewWindowTask::CModelViewWindowTask(CModelViewWindow* window)
    : m_link(window ? window->GetTaskLink() : nullptr)
{
    // Queued by one thread, run and released by the render thread.
    SetThreadSafe(1);
}

void CModelViewWindowTask::Execute()
{
    // The lock is held for the whole of Run, so the window cannot be withdrawn in the middle of
    // the call. Run must not lock the link again, as std::mutex is not recursive.
    if (m_link) {
        std::lock_guard<std::mutex> guard(m_link->lock);
        if (m_link->window) Run(m_link->window);
    }
    // The guard has left its scope, so the link is already unlocked here.
    Complete();
}

void CModelViewWindowInitDXSASEngineTask::Run(CModelViewWindow* window) { window->InitDXSASEngine(); }

CModelViewWindowAddDXSASUserDefinedCommandTask::CModelViewWindowAddDXSASUserDefinedCommandTask(
    CModelViewWindow* window, const char* name, DXSASCommandUpdateFunction update, DXSASCommandExecuteFunction execute)
    : CModelViewWindowTask(window), m_name(name ? name : ""), m_update(update), m_execute(execute)
{
}

void CModelViewWindowAddDXSASUserDefinedCommandTask::Run(CModelViewWindow* window)
{
    window->AddDXSASUserDefinedCommand(m_name.c_str(), m_update, m_execute);
}

CModelViewWindowAddDXSASEffectTask::CModelViewWindowAddDXSASEffectTask(CModelViewWindow* window,
                                                                       CEffectWrapper* wrapper, const char* name,
                                                                       int32_t enabled)
    : CModelViewWindowTask(window), m_wrapper(wrapper), m_name(name ? name : ""), m_enabled(enabled)
{
    // Keeps the wrapper alive while the task waits; the destructor gives the reference back
    // whether or not Run was called.
    if (m_wrapper) m_wrapper->AddRef();
}

CModelViewWindowAddDXSASEffectTask::~CModelViewWindowAddDXSASEffectTask()
{
    if (m_wrapper) m_wrapper->Release();
}

void CModelViewWindowAddDXSASEffectTask::Run(CModelViewWindow* window)
{
    window->AddDXSASEffect(m_wrapper, m_name.c_str(), m_enabled);
}

CModelViewWindowEnableDXSASEffectTask::CModelViewWindowEnableDXSASEffectTask(CModelViewWindow* window,
                                                                             const char* name, int32_t enable)
    : CModelViewWindowTask(window), m_name(name ? name : ""), m_enable(enable)
{
}

void CModelViewWindowEnableDXSASEffectTask::Run(CModelViewWindow* window)
{
    window->EnableDXSASEffect(m_name.c_str(), m_enable);
}

CModelViewWindowSetDXSASEffectUIParameterValueIntTask::CModelViewWindowSetDXSASEffectUIParameterValueIntTask(
    CModelViewWindow* window, const char* effectName, const char* parameterName, int32_t value)
    : CModelViewWindowTask(window), m_effect(effectName ? effectName : ""),
      m_parameter(parameterName ? parameterName : ""), m_value(value)
{
}

void CModelViewWindowSetDXSASEffectUIParameterValueIntTask::Run(CModelViewWindow* window)
{
    window->SetDXSASEffectUIParameterValueInt(m_effect.c_str(), m_parameter.c_str(), m_value);
}
