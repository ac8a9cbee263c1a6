// The process that plays one map animation.
#include "game/shell/CAnimationProcess.h"

#include "game/scene/CAnimManager.h"
#include "game/scene/IAnim.h"

CAnimationProcess::CAnimationProcess(IAnim* animation) : CProcess(kType), m_animation(animation) {}

CAnimationProcess::~CAnimationProcess()
{
    // A manager that removed the process unfinished (a cleared campaign) still frees the strip.
    ReleaseAnimation();
}

void CAnimationProcess::OnInitialize()
{
    if (!m_animation) return;
    if (CAnimManager* manager = GetAnimManager()) manager->AddAnimation(m_animation);
}

void CAnimationProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (!m_animation || IsDead()) return;
    m_animation->Update(static_cast<uint32_t>(ms));
    if (m_animation->IsFinished()) {
        Kill();
        return;
    }
    Advance(ms);
}

void CAnimationProcess::Kill()
{
    CProcess::Kill();
    ReleaseAnimation();
}

void CAnimationProcess::ReleaseAnimation()
{
    IAnim* animation = m_animation;
    if (!animation) return;
    m_animation = nullptr;
    // Off the drawing list first: the render pass must never see a destroyed animation.
    if (CAnimManager* manager = GetAnimManager()) manager->RemoveAnimation(animation);
    animation->Destroy();
}
