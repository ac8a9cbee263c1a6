// The render task that loads a wrapper's device object, queued by the resource manager when it
// hands out an unloaded wrapper.
#pragma once

#include <string>

#include "engine/render/CDrawManagerTask.h"

class CGraphicWrapper;

// Retried every pass while the device is lost; a load that fails with a working device marks
// the wrapper (one log line) and completes. At most one waits per wrapper: the wrapper's
// pending mark is cleared when the task completes or is released.
class CReloadGraphicTask : public CDrawManagerTask {
public:
    explicit CReloadGraphicTask(CGraphicWrapper* wrapper);   // one reference to the wrapper
    ~CReloadGraphicTask() override;

    const char* GetName() override { return m_name.c_str(); }
    void Execute() override;
    void OnComplete() override;

private:
    CGraphicWrapper* m_wrapper;
    std::string m_name;
};
