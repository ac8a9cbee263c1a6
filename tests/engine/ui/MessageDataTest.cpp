// Message payloads: their defaults and their reference counting.
#include <gtest/gtest.h>

#include "engine/ui/CMessageData.h"

namespace {

// Checks the defaults of a message payload and that it deletes itself on the last Release, which
// the derived type records in g_freed.
int g_freed = 0;
struct Tracked : CMessageData {
    ~Tracked() override { ++g_freed; }
};

TEST(MessageData, DefaultsAndReferences)
{
    auto* data = new Tracked;
    EXPECT_EQ(data->id1, -1);
    EXPECT_EQ(data->id2, -1);
    EXPECT_EQ(data->value, -1);
    EXPECT_TRUE(data->caption.empty() && data->text1.empty() && data->text2.empty() && data->message.empty() &&
                data->text4.empty());
    for (int32_t option : data->options) EXPECT_EQ(option, 0);
    // A new payload has no references, so its creator holds none until calling AddRef.
    EXPECT_EQ(data->GetRefCount(), 0);
    data->AddRef();   // the sender
    data->AddRef();   // the popup request
    EXPECT_EQ(data->Release(), 1);
    EXPECT_EQ(g_freed, 0);
    // The object is gone after this call, so only g_freed may be read.
    EXPECT_EQ(data->Release(), 0);
    EXPECT_EQ(g_freed, 1);
}

}   // namespace
