// Effect-script engine tasks: changes to an engine carried out on the render thread.
#include "engine/scene/DXSASEngineTasks.h"

#include "engine/render/CEffectWrapper.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"

// Carries changes to an effect-script engine over to the render thread. Building a task takes a
// reference on the engine and on any effect or wrapper, and copies the texts, so the caller may
// drop its own at once. Execute later passes them to the engine and calls Complete, which a null
// engine doesn't prevent: the change is then skipped. Only the effect initialisation can leave
// Execute without completing.
CDXSASEngineTask::CDXSASEngineTask(CDXSASEngine* engine) : m_engine(engine)
{
    if (engine) engine->AddRef();
}

// Runs after the derived destructor's body, so an effect or wrapper is released while the task
// still holds the engine.
CDXSASEngineTask::~CDXSASEngineTask()
{
    if (m_engine) m_engine->Release();
}

CDXSASInitEffectTask::CDXSASInitEffectTask(CDXSASEffect* effect, CDXSASEngine* engine)
    : CDXSASEngineTask(engine), m_effect(effect)
{
    if (effect) effect->AddRef();
}

CDXSASInitEffectTask::~CDXSASInitEffectTask()
{
    if (m_effect) m_effect->Release();
}

// A failing result leaves the task uncompleted; a null effect completes at once, as no later pass
// could succeed. SUCCEEDED accepts S_FALSE as well as S_OK.
void CDXSASInitEffectTask::Execute()
{
    // Runs again every pass until the effect's file has loaded and it initialises.
    if (!m_effect || SUCCEEDED(m_effect->Init(m_engine))) Complete();
}

void CDXSASEngineClearTask::Execute()
{
    if (m_engine) m_engine->Clear(false);
    Complete();
}

// A null name becomes the empty text, because std::string must not be built from a null pointer.
CDXSASEngineAddEffectTask::CDXSASEngineAddEffectTask(CDXSASEngine* engine, CEffectWrapper* wrapper, const char* name,
                                                     int32_t enabled)
    : CDXSASEngineTask(engine), m_wrapper(wrapper), m_name(name ? name : ""), m_enabled(enabled)
{
    if (wrapper) wrapper->AddRef();
}

CDXSASEngineAddEffectTask::~CDXSASEngineAddEffectTask()
{
    if (m_wrapper) m_wrapper->Release();
}

void CDXSASEngineAddEffectTask::Execute()
{
    // The text pointer lasts only as long as this task.
    if (m_engine) m_engine->AddEffect(m_wrapper, m_name.c_str(), m_enabled);
    Complete();
}

CDXSASEngineEnableEffectTask::CDXSASEngineEnableEffectTask(CDXSASEngine* engine, const char* name, int32_t enable)
    : CDXSASEngineTask(engine), m_name(name ? name : ""), m_enable(enable)
{
}

void CDXSASEngineEnableEffectTask::Execute()
{
    if (m_engine) m_engine->EnableEffect(m_name.c_str(), m_enable);
    Complete();
}

CDXSASEngineSetEffectUIParameterValueIntTask::CDXSASEngineSetEffectUIParameterValueIntTask(CDXSASEngine* engine,
                                                                                           const char* effect,
                                                                                           const char* uiName,
                                                                                           int32_t value)
    : CDXSASEngineTask(engine), m_effect(effect ? effect : ""), m_uiName(uiName ? uiName : ""), m_value(value)
{
}

void CDXSASEngineSetEffectUIParameterValueIntTask::Execute()
{
    if (m_engine) m_engine->SetEffectUIParameterValue(m_effect.c_str(), m_uiName.c_str(), m_value);
    Complete();
}

// The two functions are kept and passed on unchanged, null included.
CDXSASEngineAddUserDefinedCommandTask::CDXSASEngineAddUserDefinedCommandTask(CDXSASEngine* engine, const char* name,
                                                                             DXSASCommandUpdateFunction update,
                                                                             DXSASCommandExecuteFunction execute)
    : CDXSASEngineTask(engine), m_name(name ? name : ""), m_update(update), m_execute(execute)
{
}

void CDXSASEngineAddUserDefinedCommandTask::Execute()
{
    if (m_engine) m_engine->AddUserDefinedCommand(m_name.c_str(), m_update, m_execute);
    Complete();
}
