// The movie popup request before and after the popup queue exists, and the candidate
// definitions completed in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CMessageData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/scene/StartupUtilities.h"

namespace bxtest {
namespace {

struct Queued {
    int32_t kind;
    CMessageData* payload;   // the queue's reference
    int32_t group;
};

class StandInPopupQueue : public IGamePopupQueue {
public:
    ~StandInPopupQueue() override
    {
        for (Queued& q : queue)
            if (q.payload) q.payload->Release();
    }
    void QueueRequest(int32_t kind, CMessageData* payload, int32_t group) override
    {
        if (payload) payload->AddRef();
        queue.push_back({kind, payload, group});
    }
    std::vector<Queued> queue;
};

TEST(StartupUtilitiesTest, TheMovieRequestWaitsForThePopupQueueAndHoldsOnlyItsReference)
{
    QueueMoviePopup("Intro.bik");   // no popup manager yet: nothing, no error
    StandInPopupQueue popups;
    popups.QueueRequest(4, nullptr, 0);   // something already waiting
    SetGamePopupQueue(&popups);
    QueueMoviePopup("Intro.bik");
    QueueMoviePopup(nullptr);
    SetGamePopupQueue(nullptr);
    ASSERT_EQ(popups.queue.size(), 3u);
    const Queued& movie = popups.queue[1];
    EXPECT_EQ(movie.kind, 13);
    EXPECT_EQ(movie.group, 0);
    ASSERT_NE(movie.payload, nullptr);
    EXPECT_EQ(movie.payload->caption, "Intro.bik");
    EXPECT_EQ(movie.payload->GetRefCount(), 1);
    EXPECT_EQ(popups.queue[2].payload->caption, "");
}

// A definition that notes when it is completed.
class NotingDefinition : public classCandidateFromFile {
public:
    NotingDefinition(const char* key, std::vector<std::string>* order) : order_(order) { SetKey(key); }
    bool FinishLoading() override
    {
        order_->push_back(GetKey());
        return classCandidateFromFile::FinishLoading();
    }

private:
    std::vector<std::string>* order_;
};

TEST(StartupUtilitiesTest, CandidateDefinitionsCompleteInListOrder)
{
    FinishCandidateDefinitions();   // no list: nothing
    CCandidateFileList* list = CCandidateFileList::Create();
    FinishCandidateDefinitions();   // an empty list: nothing
    std::vector<std::string> order;
    for (const char* key : {"A", "B", "C"}) {
        auto* definition = new NotingDefinition(key, &order);
        definition->AddRef();
        list->Register(definition);
        definition->Release();
    }
    FinishCandidateDefinitions();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    CCandidateFileList::Destroy();
}

} // namespace
} // namespace bxtest
