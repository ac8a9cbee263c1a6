// The skinned-model node's animation: its own controller clone, two cross-faded layers on tracks
// 0/1 and 2/3, and the debug descriptions of tracks and sets.
#include <algorithm>
#include <cstdio>

#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXAnimationSet.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CSkinnedModelNode.h"

namespace {
// Transition type given to the speed and weight keys, so both change at a steady rate over the
// blend.
constexpr int32_t kLinear = 0;
// A layer's cross-fade keys five events and a stop six more while the fade still runs; both layers
// may do so at once. Fewer events than that would make a play fail half-way through the other
// layer's fade.
constexpr uint32_t kEventsForTwoLayers = 22;

// Takes the pointer by reference so that the caller's own variable becomes null, which makes a
// second call harmless.
template <typename T>
void ReleaseIf(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}
} // namespace

IGFXAnimationController* CSkinnedModelNode::GetAnimationController()
{
    RecursiveLockGuard guard(&m_lock);
    // The reference is added under the lock, so the caller's pointer stays valid even if
    // InitAnimController swaps in another controller right after. The result is null before
    // set-up, and the caller releases it otherwise.
    if (m_controller) m_controller->AddRef();
    return m_controller;
}

// Builds the node's controller in two stages: a clone of the model's controller, then a larger
// clone of that with the animation file's sets registered on top. The second stage is needed
// because room for sets, tracks and events is fixed when a controller is cloned.
HRESULT CSkinnedModelNode::InitAnimController()
{
    RecursiveLockGuard guard(&m_lock);
    // The frames must exist before they can be registered below, so the step fails until the
    // hierarchy is loaded and can then be run again.
    if (!m_hierarchy || !m_hierarchy->IsLoaded()) return E_INVALIDARG;
    // A repeated call keeps the existing controller, along with whatever its tracks are playing.
    if (m_controller) return S_OK;
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return E_FAIL;
    if (!m_animationFile.empty()) {
        // The hierarchy itself is not used here. It is asked for ahead of the clone further down,
        // which goes by the same file name, and its reference is given back at once.
        CFrameHierarchyWrapper* animation = resources->GetFrameHierarchy(m_animationFile.c_str(), true, true, 0);
        ReleaseIf(animation);
    }
    HRESULT hr = resources->CloneAnimationController(&m_controller, m_modelName.c_str());
    if (FAILED(hr)) {
        ReleaseIf(m_controller);
        ReleaseResourceManager();
        // E_ABORT counts as finished, not failed: set-up goes on with no controller, and the play
        // methods keep returning E_FAIL or E_INVALIDARG.
        return hr == E_ABORT ? S_OK : hr;
    }
    IGFXAnimationController* source = nullptr;
    hr = resources->CloneAnimationController(&source, m_animationFile.c_str());
    ReleaseResourceManager();
    if (FAILED(hr) || !source) return FAILED(hr) ? hr : E_FAIL;

    // Copies of one model must not move in step: both clocks start at one cosmetic draw.
    const float start = static_cast<float>(CosmeticMersenneTwister().RandomBelow(10000)) * 0.01f;
    // A draw of 1234 gives a start of 12.34. Both clocks must be set before the pending animations
    // are played below, because CrossFade keys its events at m_animationTime.
    m_pendingTime = start;
    m_animationTime = start;

    IGFXAnimationController* clone = nullptr;
    // The sets already registered are kept, with room added for the source's, at least 2: with 3
    // registered and a source that has room for 1, the clone takes 3 + 2 = 5. At least four tracks
    // are needed, since the layers use 0/1 and 2/3.
    hr = m_controller->Clone(m_controller->GetMaxNumAnimationOutputs(),
                             m_controller->GetNumAnimationSets() + std::max(2u, source->GetMaxNumAnimationSets()),
                             std::max(4u, source->GetMaxNumTracks()), std::max(kEventsForTwoLayers, source->GetMaxNumEvents()),
                             &clone);
    if (SUCCEEDED(hr) && clone) {
        ReleaseIf(m_controller);
        m_controller = clone;
        // Sets are registered from the source's last index down to 0, so an index in the source
        // should not be used as an index in this controller.
        for (uint32_t i = source->GetNumAnimationSets(); i-- > 0;) {
            IGFXAnimationSet* set = nullptr;
            if (SUCCEEDED(source->GetAnimationSet(i, &set)) && set) {
                m_controller->RegisterAnimationSet(set);
                set->Release();
            }
        }
        if (IGFXTransformFrame* root = m_hierarchy->GetRootFrame()) {
            // Registers the matrices of this node's own frames by name, so that playing a set
            // moves this model's skeleton.
            m_controller->RegisterNamedMatrices(root);
            root->Release();
        }
    }
    // Read back from the controller actually in use, and before the plays below, because
    // PlaySecondaryAnimation and CrossFade depend on the track count.
    m_trackCount = m_controller->GetMaxNumTracks();
    m_setCount = m_controller->GetMaxNumAnimationSets();
    source->Release();
    // The play methods take the lock again, which works because it is recursive. They receive
    // pointers into the pending strings, so those may be cleared only afterwards. A blend time of
    // 0 makes the switch immediate.
    if (!m_pendingAnimation.empty()) PlayAnimation(m_pendingAnimation.c_str(), 0);
    if (!m_pendingSecondaryAnimation.empty()) PlaySecondaryAnimation(m_pendingSecondaryAnimation.c_str(), 0);
    m_pendingAnimation.clear();
    m_pendingSecondaryAnimation.clear();
    return S_OK;
}

// Moves a layer to its other track: the current one fades to speed and weight 0 while the other
// rises to 1 over the same span. With the clock at 10 and a blend of 0.25, both ramps run from 10
// to 10.25, and the old track is disabled at 10.25.
HRESULT CSkinnedModelNode::CrossFade(bool secondary, IGFXAnimationSet* set, float blendTime)
{
    int32_t& current = secondary ? m_secondaryTrack : m_primaryTrack;
    // Flips between the layer's two tracks: 1 - 0 = 1 and 1 - 1 = 0 for the primary, 5 - 2 = 3 and
    // 5 - 3 = 2 for the secondary.
    int32_t next = secondary ? 5 - current : 1 - current;
    if (static_cast<int32_t>(m_trackCount) < next) next = secondary ? 2 : 0;
    const double t = m_animationTime;
    const auto c = static_cast<uint32_t>(current), n = static_cast<uint32_t>(next);
    if (FAILED(m_controller->SetTrackAnimationSet(n, set))) return E_FAIL;
    // Events left from an earlier fade must go first. If the next track was still fading out, its
    // pending disable would otherwise fire later and switch off the animation just started on it.
    if (FAILED(m_controller->UnkeyAllTrackEvents(c)) || FAILED(m_controller->UnkeyAllTrackEvents(n))) return E_FAIL;
    // The key methods return an event handle, not an HRESULT, and a zero handle means the event
    // was not keyed.
    if (!m_controller->KeyTrackEnable(c, false, t + blendTime) ||
        !m_controller->KeyTrackSpeed(c, 0, t, blendTime, kLinear) ||
        !m_controller->KeyTrackWeight(c, 0, t, blendTime, kLinear))
        return E_FAIL;
    // The new track is enabled at once rather than by an event, since it has to run during the
    // whole blend.
    if (FAILED(m_controller->SetTrackEnable(n, true)) || !m_controller->KeyTrackSpeed(n, 1, t, blendTime, kLinear) ||
        !m_controller->KeyTrackWeight(n, 1, t, blendTime, kLinear))
        return E_FAIL;
    // The reference writes through to the layer's member. This comes last, so a failure above
    // leaves the layer's current track as it was.
    current = next;
    return S_OK;
}

// Asking again for the index last played returns E_INVALIDARG and leaves the running animation
// alone, so a caller may repeat its request without restarting the fade.
HRESULT CSkinnedModelNode::PlayAnimationIndex(int32_t index, float blendTime)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_hierarchy) return E_FAIL;
    if (!m_controller || index == m_primarySet || index < 0 || static_cast<uint32_t>(index) >= m_setCount)
        return E_INVALIDARG;
    m_primarySet = index;
    IGFXAnimationSet* set = nullptr;
    const HRESULT hr = m_controller->GetAnimationSet(static_cast<uint32_t>(index), &set);
    // A success code with a null set is turned into E_FAIL, so the caller does not take it for a
    // started animation.
    if (FAILED(hr) || !set) return FAILED(hr) ? hr : E_FAIL;
    const HRESULT result = CrossFade(false, set, blendTime);
    set->Release();
    return result;
}

// Before the controller exists the name is kept for InitAnimController, although the call returns
// E_FAIL. Only the latest name is kept, its blend time is dropped, and a null name clears the
// request.
HRESULT CSkinnedModelNode::PlayAnimation(const char* name, float blendTime)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_hierarchy || !m_controller) {
        m_pendingAnimation = name ? name : "";
        return E_FAIL;
    }
    // The index behind a name is not looked up, so -1 lets the next PlayAnimationIndex accept any
    // index in range, even that of the set now playing.
    m_primarySet = -1;
    IGFXAnimationSet* set = nullptr;
    const HRESULT hr = m_controller->GetAnimationSetByName(name, &set);
    if (FAILED(hr) || !set) return FAILED(hr) ? hr : E_FAIL;
    const HRESULT result = CrossFade(false, set, blendTime);
    set->Release();
    return result;
}

HRESULT CSkinnedModelNode::PlaySecondaryAnimationIndex(int32_t index, float blendTime)
{
    RecursiveLockGuard guard(&m_lock);
    // This layer needs tracks of its own, so it is refused on a controller with a single track,
    // and also before set-up, while the count is still 0.
    if (!m_hierarchy || m_trackCount <= 1) return E_FAIL;
    if (!m_controller || index == m_secondarySet || index < 0 || static_cast<uint32_t>(index) >= m_setCount)
        return E_INVALIDARG;
    m_secondarySet = index;
    IGFXAnimationSet* set = nullptr;
    const HRESULT hr = m_controller->GetAnimationSet(static_cast<uint32_t>(index), &set);
    if (FAILED(hr) || !set) return FAILED(hr) ? hr : E_FAIL;
    const HRESULT result = CrossFade(true, set, blendTime);
    set->Release();
    return result;
}

HRESULT CSkinnedModelNode::PlaySecondaryAnimation(const char* name, float blendTime)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_hierarchy || !m_controller || m_trackCount <= 1) return E_FAIL;
    // As in the primary layer, a play by name forgets the index, so a later play by index is not
    // mistaken for a repeat.
    m_secondarySet = -1;
    IGFXAnimationSet* set = nullptr;
    const HRESULT hr = m_controller->GetAnimationSetByName(name, &set);
    if (FAILED(hr) || !set) return FAILED(hr) ? hr : E_FAIL;
    const HRESULT result = CrossFade(true, set, blendTime);
    set->Release();
    return result;
}

// Fades both tracks of a layer, not just the current one, because the other may still be running
// out of an earlier cross-fade. Stopping the secondary layer passes 2 and so keys tracks 2 and 3.
HRESULT CSkinnedModelNode::FadeOut(uint32_t first, float blendTime)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_hierarchy || !m_controller) return E_FAIL;
    const double t = m_animationTime;
    bool all = true;
    for (uint32_t track = first; track < first + 2; ++track) {
        // The key call stands left of && so that it runs even after an earlier failure; the other
        // way round, one failed key would skip the rest and leave those tracks playing.
        all = m_controller->KeyTrackEnable(track, false, t + blendTime) && all;
        all = m_controller->KeyTrackSpeed(track, 0, t, blendTime, kLinear) && all;
        all = m_controller->KeyTrackWeight(track, 0, t, blendTime, kLinear) && all;
    }
    return all ? S_OK : E_FAIL;
}

HRESULT CSkinnedModelNode::StopAnimation(float blendTime) { return FadeOut(0, blendTime); }
HRESULT CSkinnedModelNode::StopSecondaryAnimation(float blendTime) { return FadeOut(2, blendTime); }

// Sets the speed on every track of both layers at once, with no blend. It stops at the first
// failure, and the tracks before that one keep the new speed.
HRESULT CSkinnedModelNode::SetAnimationSpeed(float speed)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_hierarchy || !m_controller) return E_FAIL;
    HRESULT hr = S_OK;
    for (uint32_t track = 0; track < m_controller->GetMaxNumTracks(); ++track) {
        hr = m_controller->SetTrackSpeed(track, speed);
        if (FAILED(hr)) return hr;
    }
    return hr;
}

// Reads the controller's clock, not m_animationTime, and gives 0 while there is no controller.
float CSkinnedModelNode::GetAnimationTime()
{
    RecursiveLockGuard guard(&m_lock);
    return m_hierarchy && m_controller ? static_cast<float>(m_controller->GetTime()) : 0.0f;
}

uint32_t CSkinnedModelNode::GetTrackCount()
{
    RecursiveLockGuard guard(&m_lock);
    return m_hierarchy && m_controller ? m_controller->GetMaxNumTracks() : 0;
}

// A track whose description cannot be read is left out of the count. During a cross-fade one layer
// can add two, since the old track stays enabled until the blend ends.
uint32_t CSkinnedModelNode::CountEnabledTracks()
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_controller) return 0;
    uint32_t enabled = 0;
    for (uint32_t track = 0; track < m_controller->GetMaxNumTracks(); ++track) {
        GFXTrackDesc desc{};
        if (SUCCEEDED(m_controller->GetTrackDesc(track, &desc)) && desc.enable) ++enabled;
    }
    return enabled;
}

uint32_t CSkinnedModelNode::GetAnimationSetCount()
{
    RecursiveLockGuard guard(&m_lock);
    return m_controller ? m_controller->GetNumAnimationSets() : 0;
}

// Replaces the text in out with one line per track, or leaves it empty when there is no
// controller. A null out is ignored.
void CSkinnedModelNode::DescribeTracks(std::string* out)
{
    RecursiveLockGuard guard(&m_lock);
    if (!out) return;
    out->clear();
    if (!m_hierarchy || !m_controller) return;
    char line[512];
    for (uint32_t track = 0; track < m_controller->GetMaxNumTracks(); ++track) {
        std::snprintf(line, sizeof line, "Track %ld : ", static_cast<long>(track));
        *out += line;
        IGFXAnimationSet* set = nullptr;
        // A track with no set assigned just gets no name in its line; its state is still written
        // below.
        if (SUCCEEDED(m_controller->GetTrackAnimationSet(track, &set)) && set) {
            *out += set->GetName();
            *out += "  ";
            set->Release();
        }
        GFXTrackDesc desc{};
        if (FAILED(m_controller->GetTrackDesc(track, &desc))) {
            *out += "FAILED TO GET TRACK DESCRIPTION";
        } else {
            const char* priority = desc.priority == 0 ? "Low" : desc.priority == 1 ? "High" : "Unknown";
            std::snprintf(line, sizeof line, "%sPosition: %f Priority: %s Speed: %f  Weight: %f",
                          desc.enable ? "Enabled " : "Disabled ", desc.position, priority,
                          static_cast<double>(desc.speed), static_cast<double>(desc.weight));
            *out += line;
        }
        *out += "\n";
    }
}

// Lists only the registered sets, so there may be fewer lines than the controller has room for. A
// set that cannot be fetched still gets its line, which keeps the numbers in step with the
// indices.
void CSkinnedModelNode::DescribeAnimationSets(std::string* out)
{
    RecursiveLockGuard guard(&m_lock);
    if (!out) return;
    out->clear();
    if (!m_controller) return;
    char line[512];
    for (uint32_t i = 0; i < m_controller->GetNumAnimationSets(); ++i) {
        std::snprintf(line, sizeof line, "Set %ld: ", static_cast<long>(i));
        *out += line;
        IGFXAnimationSet* set = nullptr;
        if (SUCCEEDED(m_controller->GetAnimationSet(i, &set)) && set) {
            // The name goes through the fixed buffer here, so snprintf cuts a very long one short
            // instead of writing past the end.
            std::snprintf(line, sizeof line, "Name: %s  Period: %f", set->GetName(), set->GetPeriod());
            *out += line;
            set->Release();
        } else {
            *out += "FAILED TO GET ANIMATION SET";
        }
        *out += "\n";
    }
}
