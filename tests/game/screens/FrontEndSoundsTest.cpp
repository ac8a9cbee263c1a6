// The sounds the front end plays are shipped and decode: the title music and the game
// controller's strums, plucks and error buzzes, found by name through the sound manager's
// catalogue of the installation folder as the game builds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringUtils.h"
#include "platform/miles/MilesMixing.h"
#include "tests/support/TestPaths.h"

namespace {

#if BX_WIDE
BXString T(const std::string& s) { return ToUtf16(s.c_str()); }
#else
BXString T(const std::string& s) { return s; }
#endif

TEST(FrontEndSounds, EverySoundTheFrontEndPlaysIsShipped)
{
    MilesSetManualMixing(true);
    auto sound = std::make_unique<SoundManager>();
    sound->SetRedistDirectory("Miles");
    sound->Startup();
    ASSERT_NE(sound->GetDigitalDriver(), nullptr);
    sound->BuildCatalogue(T(bxtest::contentDir().string()).c_str());
    // Music: the title menu's loop. Effects: the menu's strum ("GituarStrum_%lu", 1-3), the world
    // setup's plucks ("GituarPluck_%lu", 1-4) and the refused click ("Error_%lu", 1-4).
    EXPECT_EQ(sound->Play(BXTEXT("Title_Temp"), 0, 0), 1);
    EXPECT_TRUE(sound->IsMusicPlaying());
    for (const auto& [stem, count] : {std::pair<const char*, int>{"GituarStrum_", 3}, {"GituarPluck_", 4}, {"Error_", 4}})
        for (int v = 1; v <= count; ++v) {
            const std::string name = stem + std::to_string(v);
            EXPECT_EQ(sound->Play(T(name).c_str(), 1, 0), 1) << name;
        }
    sound.reset();
    MilesSetManualMixing(false);
}

}   // namespace
