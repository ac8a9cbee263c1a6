// The message box's payload: its message, the second-button variant and the button mode, and
// its life by references.
#include <gtest/gtest.h>

#include "game/screens/CMessageBoxData.h"

namespace {

TEST(MessageBoxData, SecondButtonVariantAndMessage)
{
    auto* data = new CMessageBoxData;
    data->AddRef();
    EXPECT_EQ(data->value, -1);
    EXPECT_EQ(data->id1, -1);
    EXPECT_TRUE(data->message.empty());
    data->options[0] = 1;
    data->SetSecondButtonVariant(0);   // leaves the button mode
    EXPECT_EQ(data->options[0], 1);
    data->SetSecondButtonVariant(3);
    EXPECT_EQ(data->secondButtonVariant, 3);
    EXPECT_EQ(data->options[0], 2);
    data->SetSecondButtonVariant(0);
    EXPECT_EQ(data->options[0], 2);
    data->SetMessage("Quit the campaign?");
    EXPECT_EQ(data->message, "Quit the campaign?");
    data->SetMessage(nullptr);
    EXPECT_TRUE(data->message.empty());

    CMessageData* held = data;   // a second holder, as a popup request
    held->AddRef();
    EXPECT_EQ(data->Release(), 1);
    EXPECT_EQ(held->Release(), 0);
}

} // namespace
