// The deciding machine's record of each side's open interview.
#include "game/campaign/OpenInterviews.h"

#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/ContentText.h"

#include <utility>

namespace {

// True when the question lists the response among its answers.
bool Answers(const CScenario& scenario, const CQuestion& question, const CResponse* response)
{
    // Response keys are the upper-case forum followed by the tag. The match is by object identity,
    // so the caller must pass a response it has found; a null one would match a tag that has no
    // response.
    const std::string forum = content::Upper(question.GetForum().c_str());
    for (const std::string& tag : question.GetResponses()) {
        if (scenario.FindResponse((forum + tag).c_str()) == response) return true;
    }
    return false;
}

}  // namespace

void OpenInterviews::Open(int32_t side, int32_t forumSlot, const std::string& forumTag)
{
    if (!Valid(side)) return;
    // The whole record is replaced, so the count of picked questions, a pending follow-up and the
    // last question asked all start afresh. The forum is stored in upper case because Accept
    // compares it that way.
    m_sides[side] = Interview{true, forumSlot, content::Upper(forumTag.c_str()), {}, 0, {}};
}

void OpenInterviews::Close(int32_t side)
{
    if (Valid(side)) m_sides[side] = Interview{};
}

void OpenInterviews::Clear()
{
    for (Interview& i : m_sides) i = Interview{};
}

bool OpenInterviews::IsOpen(int32_t side) const { return Valid(side) && m_sides[side].open; }

int32_t OpenInterviews::GetSlot(int32_t side) const { return IsOpen(side) ? m_sides[side].slot : -1; }

bool OpenInterviews::Accept(int32_t side, const char* responseKey, const CScenario& scenario)
{
    if (!IsOpen(side) || !responseKey) return false;
    Interview& interview = m_sides[side];
    const CResponse* response = scenario.FindResponse(responseKey);
    if (!response || content::Upper(response->GetForum().c_str()) != interview.forum) return false;

    // The questions this answer may be answering.
    std::vector<std::string> asked;
    // While a follow-up is pending, an answer to it is the one kind accepted; an answer to a main
    // question is refused until the chain has ended.
    if (!interview.followUp.empty()) {
        const CQuestion* question = scenario.FindQuestion(interview.followUp.c_str());
        if (question && Answers(scenario, *question, response)) asked.push_back(interview.followUp);
    } else {
        for (const auto& [key, question] : scenario.Questions()) {
            if (!question || !question->IsMainQuestion() ||
                content::Upper(question->GetForum().c_str()) != interview.forum ||
                !Answers(scenario, *question, response)) {
                continue;
            }
            // The window never picks the question it asked last.
            if (interview.lastAsked.size() == 1 && interview.lastAsked[0] == key) continue;
            asked.push_back(key);
        }
    }
    // Nothing in the interview has changed up to here, so a refused answer leaves it waiting for
    // the same question.
    if (asked.empty()) return false;
    interview.lastAsked = std::move(asked);

    // The old follow-up must be tested before it is cleared, since answers within a chain do not
    // count as picked. With two picked questions, an answer leading to a follow-up makes the count
    // 1, the follow-up's answer leaves it at 1, and the next main question makes it 2.
    if (interview.followUp.empty()) ++interview.picked;
    interview.followUp.clear();
    if (!response->GetCounter().empty()) {
        const std::string next = content::Upper((response->GetForum() + response->GetCounter()).c_str());
        if (scenario.FindQuestion(next.c_str())) interview.followUp = next;
    }
    // A follow-up keeps the interview open even when the last picked question is answered. Close
    // resets the record that the reference points to, so nothing may read it afterwards.
    if (interview.followUp.empty() && interview.picked >= kPickedQuestions) Close(side);
    return true;
}
