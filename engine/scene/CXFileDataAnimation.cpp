// The model reader's animation sets: AnimTicksPerSecond, AnimationSet, Animation and AnimationKey
// templates, and the key-framed sets registered with the animation controller once the whole
// file is read.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXAnimationSet.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CXFileData.h"

namespace {

// The standard decimal conversion of a field, kept within 32 bits.
long ToInteger(const std::string& field)
{
    errno = 0;
    // strtoll gives 0 for a field without digits and saturates at the 64-bit limits, so the two
    // comparisons below have a defined value to work on. The clamp matters where long has 32 bits,
    // as on Windows: "3000000000" comes back as 2147483647 instead of wrapping to a negative
    // number.
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<long>(value);
}

} // namespace

// The default goes in first, so a bad rate leaves 24 and not the value of an earlier template. The
// rate is merely stored here; FinalizeAnimationSets passes it to the sets, so it does not matter
// whether the template stands before or after them in the file.
void CXFileData::ReadTicksPerSecond()
{
    m_ticksPerSecond = 24.0;
    EnterBlock();
    const long ticks = ToInteger(ReadTo(';'));
    // A rate of zero or less would make every key time infinite.
    if (ticks > 0)
        m_ticksPerSecond = static_cast<double>(ticks);
    else
        EchoDebugMessage("WARNING: (%s) AnimTicksPerSecond %ld is not a rate; 24 ticks per second are used.",
                         m_fileName.c_str(), ticks);
    SkipPast('}');
}

// Builds a set from its nested Animation blocks and adds it to the model once the closing brace is
// reached. If the file ends earlier, the unique_ptr frees the partial set and the model's list is
// left as it was.
HRESULT CXFileData::ReadAnimationSet()
{
    // ReadAnimationKey raises this value, so it has to return to zero here or the set would
    // inherit the length of the one before it.
    m_lastKeyTime = 0.0f;
    std::unique_ptr<XFileAnimationSet> set(new (std::nothrow) XFileAnimationSet());
    if (!set) {
        EchoDebugMessage("ERROR: (%s) Unable to allocate memory for a new animation set.", m_fileName.c_str());
        SkipBlock();
        return E_OUTOFMEMORY;
    }
    set->name = ReadTemplateName("Animation");
    for (bool done = false; !done;) {
        switch (ReadToken()) {
        case Token::End: EndedInsideTemplate(); return E_FAIL;
        case Token::CloseBrace: done = true; break;
        case Token::Animation: ReadAnimation(*set); break;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
        // ReadAnimation's result is dropped above; this flag is what stops the loop when the file
        // ends inside a nested template.
        if (m_endedInsideTemplate) return E_FAIL;
    }
    // The fraction is cut off: a last key at 4800.5 gives 4800. As a float the limit rounds up to
    // 2147483648, so anything below it fits the cast.
    set->length = m_lastKeyTime >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(m_lastKeyTime);
    m_model.animationSets.push_back(std::move(set));
    // The sets are registered once the whole file is read, so the controller is made for all
    // of them and none is registered twice.
    return S_OK;
}

// Collects one animation's target name and keys. The set takes ownership at the closing brace, so
// an animation cut short by the end of the file does not reach it.
HRESULT CXFileData::ReadAnimation(XFileAnimationSet& set)
{
    std::unique_ptr<XFileAnimation> animation(new (std::nothrow) XFileAnimation());
    if (!animation) {
        EchoDebugMessage("ERROR: (%s) Unable to allocate memory for a new animation set.", m_fileName.c_str());
        SkipBlock();
        return E_OUTOFMEMORY;
    }
    EnterBlock();
    for (;;) {
        switch (ReadToken()) {
        case Token::End: EndedInsideTemplate(); return E_FAIL;
        case Token::OpenBrace: {
            SkipPast('{');
            std::string target = ReadTo('}');
            // Spaces go from the whole name, not just from its ends: "{ Left Arm }" gives
            // "LeftArm".
            target.erase(std::remove(target.begin(), target.end(), ' '), target.end());
            animation->targetName = std::move(target);
            break;
        }
        case Token::AnimationKey: ReadAnimationKey(*animation); break;
        case Token::CloseBrace: set.animations.push_back(std::move(animation)); return S_OK;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
        if (m_endedInsideTemplate) return E_FAIL;
    }
}

// Reads one block of keys of a single kind: 0 is rotation, 1 scale, 2 position and 4 matrix. Keys
// are appended, so an animation may spread its keys over several blocks.
HRESULT CXFileData::ReadAnimationKey(XFileAnimation& animation)
{
    EnterBlock();
    const long type = ToInteger(ReadTo(';'));
    const long count = ToInteger(ReadTo(';'));
    if (type != 0 && type != 1 && type != 2 && type != 4) {
        // Keys of a kind not read are passed over whole, however long their data.
        SkipRestOfBlock();
        return S_OK;
    }
    // The sign is tested before the cast, which would turn -1 into a huge unsigned count.
    if (count < 0 || !CountFits(static_cast<uint64_t>(count), 4, "animation keys")) {
        SkipRestOfBlock();
        return E_FAIL;
    }
    auto noteTime = [&](float time) {
        if (time > m_lastKeyTime) m_lastKeyTime = time;
    };
    try {
        for (long k = 0; k < count; ++k) {
            const float time = ReadNumberTo(';');
            // Passes the value count that stands between the time and the values. In
            // "0;4;1,0,0,0;;," the time is 0, "4;" is skipped and the quaternion follows.
            SkipPast(';');
            noteTime(time);
            if (type == 0) {
                D3DXKEY_QUATERNION key;
                key.Time = time;
                // The file writes w ahead of x, y and z, so these four reads must stay in this
                // order.
                key.Value.w = ReadNumberTo(',');
                key.Value.x = ReadNumberTo(',');
                key.Value.y = ReadNumberTo(',');
                key.Value.z = ReadNumberTo(';');
                animation.rotationKeys.push_back(key);
            } else if (type == 4) {
                XFileMatrixKey key;
                key.time = time;
                for (int i = 0; i < 15; ++i) key.matrix[i] = ReadNumberTo(',');
                key.matrix[15] = ReadNumberTo(';');
                animation.matrixKeys.push_back(key);
            } else {
                D3DXKEY_VECTOR3 key;
                key.Time = time;
                key.Value.x = ReadNumberTo(',');
                key.Value.y = ReadNumberTo(',');
                key.Value.z = ReadNumberTo(';');
                (type == 1 ? animation.scaleKeys : animation.positionKeys).push_back(key);
            }
            // The values ended with one ';'. This passes the second, and Get takes the separator
            // after it, which leaves the reader in front of the next key's time.
            SkipPast(';');
            Get();
            if (AtEnd()) break;
        }
    } catch (const std::bad_alloc&) {
        static const char* const kMessages[] = {"ERROR: (%s) Unable to allocate memory for a rotation key.",
                                                "ERROR: (%s) Unable to allocate memory for a scale key.",
                                                "ERROR: (%s) Unable to allocate memory for a position key.", "",
                                                "ERROR: (%s) Unable to allocate memory for a matrix key."};
        // The type indexes the table directly; its empty entry belongs to type 3, which has
        // already returned above.
        EchoDebugMessage(kMessages[type], m_fileName.c_str());
        return E_OUTOFMEMORY;
    }
    SkipPast('}');
    return S_OK;
}

// A success code without a controller also counts as a failure, so S_OK means that m_controller is
// set.
HRESULT CXFileData::InitAnimationController(uint32_t outputs, uint32_t sets, uint32_t tracks, uint32_t events)
{
    const HRESULT hr = m_renderer->CreateAnimationController(outputs, sets, tracks, events, &m_controller);
    if (FAILED(hr) || !m_controller) {
        EchoDebugMessage("ERROR: (CXFileData) InitAnimationController failed to create animation controller.");
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

// Turns the parsed sets into key-framed sets and registers them in file order. It stops at the
// first failure, and sets registered before that stay registered.
HRESULT CXFileData::FinalizeAnimationSets()
{
    if (!m_renderer) return E_FAIL;
    if (m_model.animationSets.empty()) return S_OK;
    if (!m_controller) {
        // The result is not passed on: without a controller the function still reports success,
        // with no sets registered.
        InitAnimationController(1, static_cast<uint32_t>(m_model.animationSets.size()), 2, 8);
        if (!m_controller) return S_OK;
    }
    for (const auto& set : m_model.animationSets) {
        IGFXKeyFramedAnimationSet* keyed = nullptr;
        HRESULT hr = m_renderer->CreateKeyFramedAnimationSet(set->name.c_str(), m_ticksPerSecond, 0,
                                                             static_cast<uint32_t>(set->animations.size()), 0, nullptr,
                                                             &keyed);
        if (FAILED(hr) || !keyed) {
            EchoDebugMessage("ERROR: (CXFileData) Failed to create key framed animation set: %s in "
                             "FinalizeAnimationSets",
                             set->name.c_str());
            return FAILED(hr) ? hr : E_FAIL;
        }
        for (const auto& animation : set->animations) {
            DWORD index = 0;
            hr = keyed->RegisterAnimationSRTKeys(
                animation->targetName.c_str(), static_cast<uint32_t>(animation->scaleKeys.size()),
                static_cast<uint32_t>(animation->rotationKeys.size()),
                static_cast<uint32_t>(animation->positionKeys.size()), animation->scaleKeys.data(),
                animation->rotationKeys.data(), animation->positionKeys.data(), &index);
            if (FAILED(hr)) {
                EchoDebugMessage("ERROR: (CXFileData) Failed to register animation key frames for animation %s in "
                                 "FinalizeAnimationSets",
                                 animation->targetName.c_str());
                keyed->Release();
                return hr;
            }
        }
        // The controller takes the set through its plain animation-set interface.
        auto* plain = dynamic_cast<IGFXAnimationSet*>(keyed);
        hr = plain ? m_controller->RegisterAnimationSet(plain) : E_FAIL;
        // The local reference is dropped before hr is tested, so success and failure both release
        // it exactly once.
        keyed->Release();
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CXFileData) Failed to register animation set %s with the animation controller "
                             "in FinalizeAnimationSets",
                             set->name.c_str());
            return hr;
        }
    }
    return S_OK;
}
