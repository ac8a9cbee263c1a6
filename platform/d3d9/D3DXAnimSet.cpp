// ID3DXKeyframedAnimationSet: named scale/rotation/translation key lists sampled with linear
// interpolation and slerp, playback types, and callback keys.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXAnim.h"

namespace bx::d3d9 {

namespace {

// Limits the animation capacity that can be requested at creation.
constexpr UINT kMaxAnimations = 0x10000;
// Limits each key list separately, both the callback keys and the three lists of an animation.
constexpr UINT kMaxKeys = 0x100000;

// Orders keys by time alone. It is a valid sort order only for non-NaN times, which is why every
// path that stores a key first checks that its time is finite.
template <typename Key> bool ByTime(const Key& a, const Key& b) { return a.Time < b.Time; }

// The two keys around t and the fraction between them (keys sorted, list not empty).
template <typename Key> void Bracket(const std::vector<Key>& keys, double t, size_t* a, size_t* b, FLOAT* s)
{
    // Before the first key and after the last one the end value is held, with no extrapolation.
    // These two exits also guarantee that the search below finds a key that has another one before
    // it.
    if (t <= keys.front().Time) { *a = *b = 0; *s = 0.0f; return; }
    if (t >= keys.back().Time) { *a = *b = keys.size() - 1; *s = 0.0f; return; }
    // Finds the first key strictly later than t. With keys at 0, 10 and 20 and t = 12.5 that is
    // index 2, so a = 1, b = 2 and s = 2.5 / 10 = 0.25.
    const auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const Key& k) { return v < k.Time; });
    *b = static_cast<size_t>(it - keys.begin());
    *a = *b - 1;
    const double span = keys[*b].Time - keys[*a].Time;
    *s = span > 0.0 ? static_cast<FLOAT>((t - keys[*a].Time) / span) : 0.0f;
}

// Keys are stored in ticks, while callers pass and receive seconds; ticksPerSecond_ converts
// between them. A controller first folds a track position into the period with GetPeriodicPosition
// and then samples with GetSRT. GetCallback instead takes the unfolded position. All key lists are
// kept sorted by time, and each change to them ends in UpdatePeriod, so sampling and the period
// can rely on the last key being the latest.
class KeyframedAnimationSet final : public ID3DXKeyframedAnimationSet {
public:
    // The three lists are independent and may have different lengths and times. An empty one
    // stands for the neutral value: scale 1, no rotation or no translation.
    struct Animation {
        std::string name;
        std::vector<D3DXKEY_VECTOR3> scale;
        std::vector<D3DXKEY_QUATERNION> rotation;
        std::vector<D3DXKEY_VECTOR3> translation;
    };

    KeyframedAnimationSet(std::string name, double ticksPerSecond, D3DXPLAYBACK_TYPE playback, UINT capacity,
                          std::vector<D3DXKEY_CALLBACK> callbacks)
        : name_(std::move(name)), ticksPerSecond_(ticksPerSecond), playback_(playback), capacity_(capacity),
          callbacks_(std::move(callbacks))
    {
        // The sort must come before UpdatePeriod, which reads only the last callback key. Keys
        // with equal times keep the caller's order.
        std::stable_sort(callbacks_.begin(), callbacks_.end(), ByTime<D3DXKEY_CALLBACK>);
        UpdatePeriod();
    }

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        if (riid == IID_ID3DXKeyframedAnimationSet || riid == IID_ID3DXAnimationSet || riid == IID_IUnknown) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // Kept in a local because the members must not be touched after the delete.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    LPCSTR GetName() override { return name_.c_str(); }
    // The time of the latest key in seconds: a last key at tick 90 with 30 ticks per second gives
    // a period of 3. It is 0 if there is no key later than tick 0.
    DOUBLE GetPeriod() override { return lastTick_ / ticksPerSecond_; }

    // Folds a running track position into the range from 0 to the period, according to the
    // playback type.
    DOUBLE GetPeriodicPosition(DOUBLE position) override
    {
        const double period = GetPeriod();
        // Without a period there is nothing to fold, and fmod by 0 would give NaN.
        if (!(period > 0.0) || !std::isfinite(position)) return 0.0;
        switch (playback_) {
        case D3DXPLAY_ONCE: return std::clamp(position, 0.0, period);
        case D3DXPLAY_PINGPONG: {
            // One round trip is twice the period, and its second half runs backwards. With a
            // period of 2, position 3 gives 4 - 3 = 1, and position 5 gives 1 again.
            double t = std::fmod(std::fabs(position), 2.0 * period);
            return t > period ? 2.0 * period - t : t;
        }
        default: {
            // fmod keeps the sign of the position, so negative results are shifted up by one
            // period. With a period of 2, position 5.5 gives 1.5, and -0.5 gives 1.5 as well.
            // Position 2 itself wraps to 0.
            double t = std::fmod(position, period);
            if (t < 0.0) t += period;
            return t;
        }
        }
    }

    UINT GetNumAnimations() override { return static_cast<UINT>(animations_.size()); }

    // The pointer refers to the stored string, so use it before animations are next registered or
    // unregistered.
    HRESULT GetAnimationNameByIndex(UINT index, LPCSTR* name) override
    {
        if (!name || index >= animations_.size()) return D3DERR_INVALIDCALL;
        *name = animations_[index].name.c_str();
        return D3D_OK;
    }

    // Exact, case-sensitive comparison. There is at most one match, because registration refuses a
    // name that is already present.
    HRESULT GetAnimationIndexByName(LPCSTR name, UINT* index) override
    {
        if (!name || !index) return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < animations_.size(); ++i)
            if (animations_[i].name == name) {
                *index = i;
                return D3D_OK;
            }
        return D3DERR_NOTFOUND;
    }

    // Samples one animation at a position that has already been folded into the period. Each
    // output pointer may be null, which skips the work for that part.
    HRESULT GetSRT(DOUBLE periodicPosition, UINT animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                   D3DXVECTOR3* translation) override
    {
        if (animation >= animations_.size()) return D3DERR_INVALIDCALL;
        const Animation& a = animations_[animation];
        // Keys are in ticks: 0.5 seconds at 30 ticks per second is tick 15.
        const double t = periodicPosition * ticksPerSecond_;
        size_t i, j;
        FLOAT s;
        if (scale) {
            // Scale must fall back to 1, not 0, since a zero scale would collapse whatever the
            // result is applied to.
            if (a.scale.empty()) *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
            else { Bracket(a.scale, t, &i, &j, &s); D3DXVec3Lerp(scale, &a.scale[i].Value, &a.scale[j].Value, s); }
        }
        if (rotation) {
            if (a.rotation.empty()) D3DXQuaternionIdentity(rotation);
            else {
                Bracket(a.rotation, t, &i, &j, &s);
                // At or beyond an end of the list both indices name the same key and s is 0, so
                // the slerp returns that key's rotation.
                D3DXQuaternionSlerp(rotation, &a.rotation[i].Value, &a.rotation[j].Value, s);
            }
        }
        if (translation) {
            if (a.translation.empty()) *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            else {
                Bracket(a.translation, t, &i, &j, &s);
                D3DXVec3Lerp(translation, &a.translation[i].Value, &a.translation[j].Value, s);
            }
        }
        return D3D_OK;
    }

    // Searches for the nearest callback key from a position, forwards by default or backwards with
    // the "behind" flag, and reports where it lies on the same unfolded time line. The controller
    // depends on that to compare the result with a track position that has run through several
    // periods.
    HRESULT GetCallback(DOUBLE position, DWORD flags, DOUBLE* callbackPosition, LPVOID* callbackData) override
    {
        if (callbacks_.empty() || !std::isfinite(position)) return D3DERR_NOTFOUND;
        const double period = GetPeriod();
        const bool exclude = flags & D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION;
        const bool behind = flags & D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION;
        // Without this condition, a period of 0 would be used as a divisor on the next line.
        const bool loops = playback_ != D3DXPLAY_ONCE && period > 0.0;
        // The position is split into whole periods passed and the time within the current one.
        // With a period of 2, position 3.7 gives cycle 1 and local time 1.7.
        const double cycle = loops ? std::floor(position / period) : 0.0;
        const double local = position - cycle * period;
        // Converts a key back into an unfolded position: a key at 0.5 seconds in cycle 2 of a
        // period of 2 lies at 4.5.
        auto at = [&](const D3DXKEY_CALLBACK& k, double c) { return c * period + k.Time / ticksPerSecond_; };
        const D3DXKEY_CALLBACK* found = nullptr;
        double where = 0.0;
        if (!behind) {
            for (const D3DXKEY_CALLBACK& k : callbacks_) {
                const double time = k.Time / ticksPerSecond_;
                // Because the keys are sorted, the first one that passes is the nearest. The
                // exclude flag decides whether a key exactly at the position counts.
                if (exclude ? time > local : time >= local) { found = &k; where = at(k, cycle); break; }
            }
            // Nothing is left in this cycle, so the first key of the next one is taken. In
            // D3DXPLAY_LOOP with a period of 2 and callback keys at 0.5 and 1.5, searching from
            // 3.7 gives 4.5.
            if (!found && loops) { found = &callbacks_.front(); where = at(*found, cycle + 1.0); }
        } else {
            // Walks from the latest key down, so again the first one that passes is the nearest.
            for (auto it = callbacks_.rbegin(); it != callbacks_.rend(); ++it) {
                const double time = it->Time / ticksPerSecond_;
                if (exclude ? time < local : time <= local) { found = &*it; where = at(*it, cycle); break; }
            }
            // The mirror case: before the first key of this cycle comes the last key of the
            // previous one.
            if (!found && loops) { found = &callbacks_.back(); where = at(*found, cycle - 1.0); }
        }
        if (!found) return D3DERR_NOTFOUND;
        // Either result pointer may be null if the caller needs only the other value.
        if (callbackPosition) *callbackPosition = where;
        if (callbackData) *callbackData = found->pCallbackData;
        return D3D_OK;
    }

    D3DXPLAYBACK_TYPE GetPlaybackType() override { return playback_; }
    DOUBLE GetSourceTicksPerSecond() override { return ticksPerSecond_; }

    // The accessors for the three key lists share four templates and choose the list through a
    // member pointer. An unknown animation gives a count of 0 here, while the other accessors
    // return an error.
    UINT GetNumScaleKeys(UINT animation) override { return Count(animation, &Animation::scale); }
    HRESULT GetScaleKeys(UINT animation, LPD3DXKEY_VECTOR3 keys) override { return All(animation, &Animation::scale, keys); }
    HRESULT GetScaleKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 out) override { return One(animation, &Animation::scale, key, out); }
    HRESULT SetScaleKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 in) override { return Set(animation, &Animation::scale, key, in); }
    UINT GetNumTranslationKeys(UINT animation) override { return Count(animation, &Animation::translation); }
    HRESULT GetTranslationKeys(UINT animation, LPD3DXKEY_VECTOR3 keys) override { return All(animation, &Animation::translation, keys); }
    HRESULT GetTranslationKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 out) override { return One(animation, &Animation::translation, key, out); }
    HRESULT SetTranslationKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 in) override { return Set(animation, &Animation::translation, key, in); }
    UINT GetNumRotationKeys(UINT animation) override { return Count(animation, &Animation::rotation); }
    HRESULT GetRotationKeys(UINT animation, LPD3DXKEY_QUATERNION keys) override { return All(animation, &Animation::rotation, keys); }
    HRESULT GetRotationKey(UINT animation, UINT key, LPD3DXKEY_QUATERNION out) override { return One(animation, &Animation::rotation, key, out); }
    HRESULT SetRotationKey(UINT animation, UINT key, LPD3DXKEY_QUATERNION in) override { return Set(animation, &Animation::rotation, key, in); }

    UINT GetNumCallbackKeys() override { return static_cast<UINT>(callbacks_.size()); }
    // The array must have room for as many keys as GetNumCallbackKeys reports, since no size is
    // passed in.
    HRESULT GetCallbackKeys(LPD3DXKEY_CALLBACK keys) override
    {
        if (!keys) return D3DERR_INVALIDCALL;
        std::copy(callbacks_.begin(), callbacks_.end(), keys);
        return D3D_OK;
    }
    HRESULT GetCallbackKey(UINT key, LPD3DXKEY_CALLBACK out) override
    {
        if (!out || key >= callbacks_.size()) return D3DERR_INVALIDCALL;
        *out = callbacks_[key];
        return D3D_OK;
    }
    // Sorting afterwards can move the key to another index, so the number passed in may name a
    // different key after the call.
    HRESULT SetCallbackKey(UINT key, LPD3DXKEY_CALLBACK in) override
    {
        if (!in || key >= callbacks_.size() || !std::isfinite(in->Time)) return D3DERR_INVALIDCALL;
        callbacks_[key] = *in;
        std::stable_sort(callbacks_.begin(), callbacks_.end(), ByTime<D3DXKEY_CALLBACK>);
        UpdatePeriod();
        return D3D_OK;
    }

    // Copies the three key lists into a new animation and sorts them, so callers may pass keys in
    // any order and free their arrays afterwards. A list with a count of 0 may have a null
    // pointer.
    HRESULT RegisterAnimationSRTKeys(LPCSTR name, UINT numScaleKeys, UINT numRotationKeys, UINT numTranslationKeys,
                                     const D3DXKEY_VECTOR3* scaleKeys, const D3DXKEY_QUATERNION* rotationKeys,
                                     const D3DXKEY_VECTOR3* translationKeys, DWORD* animationIndex) override
    {
        if (!name || animations_.size() >= capacity_) return D3DERR_INVALIDCALL;
        if (numScaleKeys > kMaxKeys || numRotationKeys > kMaxKeys || numTranslationKeys > kMaxKeys)
            return D3DERR_INVALIDCALL;
        if ((numScaleKeys && !scaleKeys) || (numRotationKeys && !rotationKeys) ||
            (numTranslationKeys && !translationKeys))
            return D3DERR_INVALIDCALL;
        UINT existing;
        // Unique names keep the lookup by name unambiguous, and the controller relies on that
        // lookup to connect outputs with animations.
        if (GetAnimationIndexByName(name, &existing) == D3D_OK) return D3DERR_INVALIDCALL;
        // Every time is checked before anything is stored, so a bad key leaves the set unchanged.
        for (UINT i = 0; i < numScaleKeys; ++i) if (!std::isfinite(scaleKeys[i].Time)) return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < numRotationKeys; ++i) if (!std::isfinite(rotationKeys[i].Time)) return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < numTranslationKeys; ++i) if (!std::isfinite(translationKeys[i].Time)) return D3DERR_INVALIDCALL;
        try {
            // Built as a local and added only when complete, so running out of memory on the way
            // leaves no partial animation behind.
            Animation a;
            a.name = name;
            a.scale.assign(scaleKeys, scaleKeys + numScaleKeys);
            a.rotation.assign(rotationKeys, rotationKeys + numRotationKeys);
            a.translation.assign(translationKeys, translationKeys + numTranslationKeys);
            std::stable_sort(a.scale.begin(), a.scale.end(), ByTime<D3DXKEY_VECTOR3>);
            std::stable_sort(a.rotation.begin(), a.rotation.end(), ByTime<D3DXKEY_QUATERNION>);
            std::stable_sort(a.translation.begin(), a.translation.end(), ByTime<D3DXKEY_VECTOR3>);
            animations_.push_back(std::move(a));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        UpdatePeriod();
        // The new animation is at the end. This index holds only until an animation with a lower
        // index is unregistered.
        if (animationIndex) *animationIndex = static_cast<DWORD>(animations_.size() - 1);
        return D3D_OK;
    }

    HRESULT UnregisterAnimation(UINT index) override
    {
        if (index >= animations_.size()) return D3DERR_INVALIDCALL;
        // Later animations move down by one, so indices above this one that a caller has stored no
        // longer fit.
        animations_.erase(animations_.begin() + index);
        UpdatePeriod();
        return D3D_OK;
    }

    HRESULT UnregisterScaleKey(UINT animation, UINT key) override { return Remove(animation, &Animation::scale, key); }
    HRESULT UnregisterRotationKey(UINT animation, UINT key) override { return Remove(animation, &Animation::rotation, key); }
    HRESULT UnregisterTranslationKey(UINT animation, UINT key) override
    {
        return Remove(animation, &Animation::translation, key);
    }

private:
    ~KeyframedAnimationSet() = default;

    // Removing the last key of a list is allowed, and GetSRT then returns the neutral value for
    // that part. Keys after the removed one move down by one index.
    template <typename Key> HRESULT Remove(UINT animation, std::vector<Key> Animation::*list, UINT key)
    {
        if (animation >= animations_.size() || key >= (animations_[animation].*list).size()) return D3DERR_INVALIDCALL;
        auto& keys = animations_[animation].*list;
        keys.erase(keys.begin() + key);
        UpdatePeriod();
        return D3D_OK;
    }

    // Must run after every change to a key list and after sorting, because it looks only at the
    // last key of each list. The scan starts at 0, so keys with negative times alone cannot make
    // the period negative.
    void UpdatePeriod()
    {
        double last = 0.0;
        for (const Animation& a : animations_) {
            if (!a.scale.empty()) last = std::max(last, static_cast<double>(a.scale.back().Time));
            if (!a.rotation.empty()) last = std::max(last, static_cast<double>(a.rotation.back().Time));
            if (!a.translation.empty()) last = std::max(last, static_cast<double>(a.translation.back().Time));
        }
        // A callback key later than all the animation keys lengthens the period, so it still lies
        // within one cycle.
        if (!callbacks_.empty()) last = std::max(last, static_cast<double>(callbacks_.back().Time));
        lastTick_ = last;
    }

    template <typename Key> UINT Count(UINT animation, std::vector<Key> Animation::*list)
    {
        return animation < animations_.size() ? static_cast<UINT>((animations_[animation].*list).size()) : 0;
    }
    // Copies the whole list. The caller has to provide room for the number of keys that Count
    // gives for it.
    template <typename Key> HRESULT All(UINT animation, std::vector<Key> Animation::*list, Key* out)
    {
        if (!out || animation >= animations_.size()) return D3DERR_INVALIDCALL;
        const auto& keys = animations_[animation].*list;
        std::copy(keys.begin(), keys.end(), out);
        return D3D_OK;
    }
    template <typename Key> HRESULT One(UINT animation, std::vector<Key> Animation::*list, UINT key, Key* out)
    {
        if (!out || animation >= animations_.size() || key >= (animations_[animation].*list).size())
            return D3DERR_INVALIDCALL;
        *out = (animations_[animation].*list)[key];
        return D3D_OK;
    }
    // Replaces a key and sorts the list again. With keys at 0, 10 and 20, giving key 0 the time 15
    // yields 10, 15, 20, so the changed key is now at index 1. The period is recomputed because
    // the last key may have moved.
    template <typename Key> HRESULT Set(UINT animation, std::vector<Key> Animation::*list, UINT key, const Key* in)
    {
        if (!in || animation >= animations_.size() || key >= (animations_[animation].*list).size() ||
            !std::isfinite(in->Time))
            return D3DERR_INVALIDCALL;
        auto& keys = animations_[animation].*list;
        keys[key] = *in;
        std::stable_sort(keys.begin(), keys.end(), ByTime<Key>);
        UpdatePeriod();
        return D3D_OK;
    }

    std::atomic<ULONG> refs_{1};
    std::string name_;
    // Finite and above zero, as checked at creation. It is used as a divisor without further
    // tests.
    double ticksPerSecond_;
    D3DXPLAYBACK_TYPE playback_;
    // The most animations that can be registered at the same time. Unregistering one frees its
    // place.
    UINT capacity_;
    std::vector<D3DXKEY_CALLBACK> callbacks_;
    std::vector<Animation> animations_;
    // Latest key time in ticks, cached so that GetPeriod need not scan all the lists.
    double lastTick_ = 0.0;
};

} // namespace

} // namespace bx::d3d9

HRESULT D3DXCreateKeyframedAnimationSet(LPCSTR name, DOUBLE ticksPerSecond, D3DXPLAYBACK_TYPE playback,
                                        UINT numAnimations, UINT numCallbackKeys,
                                        const D3DXKEY_CALLBACK* callbackKeys,
                                        LPD3DXKEYFRAMEDANIMATIONSET* animationSet)
{
    using namespace bx::d3d9;
    if (!animationSet) return D3DERR_INVALIDCALL;
    *animationSet = nullptr;
    // The negated comparison also rejects NaN, which would pass a plain test for values of zero or
    // less.
    if (!(ticksPerSecond > 0.0) || !std::isfinite(ticksPerSecond)) return D3DERR_INVALIDCALL;
    if (playback > D3DXPLAY_PINGPONG) return D3DERR_INVALIDCALL;
    if (numAnimations > kMaxAnimations || numCallbackKeys > kMaxKeys) return D3DERR_INVALIDCALL;
    if (numCallbackKeys && !callbackKeys) return D3DERR_INVALIDCALL;
    // Checked here because the constructor sorts these keys at once and cannot return an error
    // code.
    for (UINT i = 0; i < numCallbackKeys; ++i)
        if (!std::isfinite(callbackKeys[i].Time)) return D3DERR_INVALIDCALL;
    // The callback keys are copied, so the caller's array is not needed after this call. The
    // caller owns the one reference that the new set starts with, and a failed allocation leaves
    // the out pointer null.
    try {
        *animationSet = new KeyframedAnimationSet(name ? name : "", ticksPerSecond, playback, numAnimations,
                                                  std::vector<D3DXKEY_CALLBACK>(callbackKeys, callbackKeys + numCallbackKeys));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
