// A forum: a venue where a host interviews candidates.
#include "game/content/CForum.h"

#include "engine/foundation/MersenneTwister.h"
#include "game/content/CInterview.h"

// Holds one counted reference to an interview and draws random host lines from it, answering null
// when there is nothing to draw from.
CForum::~CForum()
{
    if (m_interview) m_interview->Release();
}

void CForum::SetInterview(CInterview* interview)
{
    // The new reference is taken before the old is dropped, so setting the interview already held
    // cannot destroy it.
    if (interview) interview->AddRef();
    if (m_interview) m_interview->Release();
    m_interview = interview;
}

CInterview* CForum::GetInterview(bool addRef) const
{
    if (m_interview && addRef) m_interview->AddRef();
    return m_interview;
}

const char* CForum::PickIntro() const
{
    if (!m_interview || m_interview->GetIntroCount() == 0) return nullptr;
    return m_interview->GetIntro(GlobalMersenneTwister().RandomBelow(m_interview->GetIntroCount()));
}

const char* CForum::PickOutro() const
{
    if (!m_interview || m_interview->GetOutroCount() == 0) return nullptr;
    return m_interview->GetOutro(GlobalMersenneTwister().RandomBelow(m_interview->GetOutroCount()));
}
