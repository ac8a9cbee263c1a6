// The process that plays one map animation from its first frame to its last.
#pragma once

#include "engine/foundation/CProcess.h"

class IAnim;

// Holds the animation while it lives: on its first update it adds it to the map's animation
// manager, each update advances it, and when it is finished the process ends; the end (or the
// process's deletion before it) takes it off the manager and destroys it.
class CAnimationProcess : public CProcess {
public:
    static constexpr int kType = 3;

    explicit CAnimationProcess(IAnim* animation);
    ~CAnimationProcess() override;

    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;
    void Kill() override;

    IAnim* GetAnimation() const { return m_animation; }

protected:
    // Called after the animation advanced and is not finished.
    virtual void Advance(unsigned long /*ms*/) {}

private:
    void ReleaseAnimation();

    IAnim* m_animation;   // owned until released; null afterwards
};
