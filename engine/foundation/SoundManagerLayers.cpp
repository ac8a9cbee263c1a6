// The sound manager's layered music: starting a group, layer fades, pausing and closing layers.
#include "engine/foundation/SoundManager.h"

#include "engine/foundation/CMusicGroup.h"
#include "engine/foundation/CMusicLayer.h"
#include "engine/foundation/CMusicLayerInfo.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

#include <algorithm>

namespace {

// Stops and closes a layer's stream and lets the info go (the map's reference).
void CloseLayer(CMusicLayerInfo* info)
{
    // Fields are cleared before Release so that another holder of a reference finds a null stream
    // instead of a closed handle. The caller must take the entry out of the map, since the pointer
    // may be dead afterwards.
    if (info->stream) {
        AIL_pause_stream(info->stream, 1);
        AIL_close_stream(info->stream);
    }
    info->stream = nullptr;
    info->driver = nullptr;
    info->SetLayer(nullptr);
    info->Release();
}

bool LayerPlays(const CMusicLayerInfo* info)
{
    return info->stream && AIL_stream_status(info->stream) == SMP_PLAYING;
}

} // namespace

// Crossfades from the current layers to a group's layers: every layer is first told to fade out,
// then those the new group also uses are turned back. The result is 0 only when nothing was
// changed; layers that cannot be found or opened are logged and skipped, and the result is still
// 1.
int SoundManager::PlayLayeredMusicGroup(const BXCHAR* groupName, bool useFirstList, int loops)
{
    CMusicGroupManager* groups = GetMusicGroupManager();
    if (!groupName || !groups)
        return 0;
    if (!m_driver && !OpenDigitalDriver())
        return 0;
    CMusicGroup* group = groups->FindGroup(groupName);
    if (!group)
        return 0;
    m_musicHeld = false;
    const std::string groupText = ToUtf8(groupName);
    const int count = group->GetLayerCount(useFirstList);

    for (auto& entry : m_layers) {
        entry.second->fadeState = CMusicLayerInfo::FADE_OUT;
        entry.second->SetTargetVolume(0.0f);
    }

    for (int index = 0; index < count; ++index) {
        CMusicLayer* layer = group->GetLayer(useFirstList, index);
        if (!layer) {
            DebugMessage("Could not find music layer with index:%d in music group: %s", index, groupText.c_str());
            continue;
        }
        const BXString fileName = layer->GetFileName();
        uint32_t tag = 0;
        const BXCHAR* path = fileName.empty() ? nullptr : m_catalogue.FindInAllTypes(fileName.c_str(), &tag);
        if (!path) {
            DebugMessage("Could not find music file name for layer with index:%d in music group: %s", index,
                         groupText.c_str());
            // The reference from GetLayer is given back on each way out of the loop body.
            layer->Release();
            continue;
        }
        auto existing = m_layers.find(fileName);
        if (existing != m_layers.end()) {
            // A layer both groups share glides to its new volume without restarting.
            CMusicLayerInfo* info = existing->second;
            info->SetTargetVolume(layer->GetVolume());
            const float current = info->GetLayer() ? info->GetLayer()->GetVolume() : 0.0f;
            // The target was set just above, so the direction follows from it. A layer at 0.4 with
            // target 0.7 fades in; one at 0.7 with target 0.4 fades out, and UpdateLayerFades
            // holds it at 0.4 instead of closing it.
            info->fadeState = current < info->GetTargetVolume() ? CMusicLayerInfo::FADE_IN : CMusicLayerInfo::FADE_OUT;
            // A stream that is stopped or done is started with the new loop count; one still
            // playing keeps the count it had.
            if (info->stream && !LayerPlays(info)) {
                AIL_set_stream_loop_count(info->stream, loops);
                AIL_start_stream(info->stream);
            }
            layer->Release();
            continue;
        }
        CMusicLayerInfo* info = new CMusicLayerInfo();
        info->AddRef();
        // The info needs its own copy because UpdateLayerFades stores the current fade volume in
        // it, while the group's layer keeps the volume to reach.
        CMusicLayer* copy = new CMusicLayer(*layer);
        info->SetLayer(copy);
        copy->SetVolume(0.01f);
        info->fadeState = CMusicLayerInfo::FADE_IN;
        info->SetTargetVolume(layer->GetVolume());
        layer->Release();
        info->driver = m_driver;
        info->stream = AIL_open_stream(m_driver, ToUtf8(path).c_str(), 0);
        if (!info->stream) {
            DebugMessage("%s", AIL_last_error());
            // The info is not in the map yet, so CloseLayer drops its one reference and there is
            // nothing to erase.
            CloseLayer(info);
            continue;
        }
        AIL_set_stream_loop_count(info->stream, loops);
        // Set before the start, so that the first audio is already quiet and does not burst out at
        // full volume.
        AIL_set_sample_volume_pan(AIL_stream_sample_handle(info->stream), 0.01f, 0.5f);
        AIL_start_stream(info->stream);
        m_layers[fileName] = info;
    }

    group->Release();
    // Ordinary and event music fade out while the new layers fade in.
    if (IsMusicPlaying())
        FadeOutMusic(true);
    if (IsEventMusicPlaying())
        FadeOutEventMusic(true);
    return 1;
}

void SoundManager::FadeOutLayers(bool on)
{
    // Needs at least one playing layer, but then marks the stopped ones as well. The closing
    // itself happens in UpdateLayerFades.
    if (!on || !IsLayeredMusicPlaying())
        return;
    for (auto& entry : m_layers) {
        entry.second->fadeState = CMusicLayerInfo::FADE_OUT;
        entry.second->SetTargetVolume(0.0f);
    }
}

void SoundManager::PauseLayers()
{
    // Only playing layers are stopped, which leaves their streams open at SMP_STOPPED, the status
    // ResumeLayers looks for.
    for (auto& entry : m_layers)
        if (LayerPlays(entry.second))
            AIL_stop_sample(AIL_stream_sample_handle(entry.second->stream));
}

void SoundManager::ResumeLayers()
{
    for (auto& entry : m_layers) {
        CMusicLayerInfo* info = entry.second;
        if (info->stream && AIL_stream_status(info->stream) == SMP_STOPPED)
            AIL_resume_sample(AIL_stream_sample_handle(info->stream));
    }
}

bool SoundManager::IsLayeredMusicPlaying() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& entry) { return LayerPlays(entry.second); });
}

void SoundManager::CloseAllLayers()
{
    for (auto& entry : m_layers)
        CloseLayer(entry.second);
    // CloseLayer has released every info, so the pointers must not stay in the map.
    m_layers.clear();
}

void SoundManager::DropFinishedLayers()
{
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        // Paused layers report SMP_STOPPED, not SMP_DONE, and so stay in the map.
        if (it->second->stream && AIL_stream_status(it->second->stream) == SMP_DONE) {
            CloseLayer(it->second);
            it = m_layers.erase(it);
        } else {
            ++it;
        }
    }
}

CMusicLayerInfo* SoundManager::FindLayer(const BXCHAR* fileName) const
{
    if (!fileName)
        return nullptr;
    // The key is the layer's file name as the group gives it, not the path found in the catalogue.
    auto it = m_layers.find(fileName);
    return it == m_layers.end() ? nullptr : it->second;
}

void SoundManager::UpdateLayerFades()
{
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        CMusicLayerInfo* info = it->second;
        CMusicLayer* layer = info->GetLayer();
        const float current = layer ? layer->GetVolume() : 0.0f;
        if (info->fadeState == CMusicLayerInfo::FADE_IN) {
            // The smallest value wins, so a rise never overshoots: at 0.495 with target 0.5, the
            // step to 0.505 is cut to 0.5. The state stays FADE_IN and later calls hold that
            // volume.
            const float v = std::min({current + kFadeStep, m_layeredMusicVolume, info->GetTargetVolume()});
            if (info->stream) {
                AIL_set_sample_volume_pan(AIL_stream_sample_handle(info->stream), v, 0.5f);
                if (layer)
                    layer->SetVolume(v);
            }
        } else if (info->fadeState == CMusicLayerInfo::FADE_OUT) {
            // The target is the floor: with target 0.4 the layer settles there, with target 0 it
            // sinks until the branch below closes it.
            const float v = std::max({current - kFadeStep, 0.0f, info->GetTargetVolume()});
            if (info->stream) {
                if (v >= 0.01f) {
                    AIL_set_sample_volume_pan(AIL_stream_sample_handle(info->stream), v, 0.5f);
                    if (layer)
                        layer->SetVolume(v);
                } else {
                    // Reached, for example, when 0.015 drops to 0.005. The erase already yields
                    // the next entry, so the continue must skip the increment at the loop's end.
                    CloseLayer(info);
                    it = m_layers.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
}
