// Candidate portraits through the picture creator, saved where the candidate definition asks.
#include "game/candidate/CandidatePortraits.h"

#include "engine/render/CTextureWrapper.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/classCandidateFromFile.h"
#include "game/candidate/CandidateGraphics.h"

namespace {
// Draws a close-up of a named appearance into a file and installs that function as the candidate
// definitions' portrait callback, so they can have pictures made without calling the creator
// themselves.
constexpr int32_t kPortraitWidth = 211;
constexpr int32_t kPortraitHeight = 256;
constexpr int32_t kCloseUp = 0;
} // namespace

bool RenderCandidatePortrait(const char* configName, const char* path)
{
    if (!configName || !*configName || !path || !*path) return false;
    CCandidateConfig* config = GetCandidateConfigFromFile(configName);
    if (!config) return false;
    CTextureWrapper* picture = CreateCandidateImage(configName, kPortraitWidth, kPortraitHeight, config, kCloseUp, path);
    // Released before the result is looked at, so both outcomes drop it.
    config->Release();
    if (!picture) return false;
    // The picture serves only as the sign of success.
    picture->Release();
    return true;
}

void RegisterCandidatePortraitService() { classCandidateFromFile::SetPortraitService(&RenderCandidatePortrait); }
