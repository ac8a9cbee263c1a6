// ID3DXAnimationController: tracks of animation sets mixed by weight and priority into
// registered outputs, with a global clock, timed events and callback keys.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXAnim.h"

namespace {

// Upper limit of 65536 for each capacity that creation and cloning accept. An oversized request is
// refused before any allocation is made for it.
constexpr UINT kMaxCapacity = 0x10000;
// Serves as two markers: in animationOf it means the track's set has no animation for that output,
// and in cachedAnimations it means the lookup has to be rebuilt.
constexpr UINT kNoAnimation = std::numeric_limits<UINT>::max();
constexpr int kMaxCallbacksPerAdvance = 4096;   // a guard against zero-length periods

// Destinations for one animation name. The pointers stay the caller's property and are written
// during AdvanceTime, so they must remain valid while this controller or a clone of it can still
// advance. Any of them may be null, in which case WriteOutputs skips that form of the result.
struct Output {
    std::string name;
    D3DXMATRIX* matrix;
    D3DXVECTOR3* scale;
    D3DXQUATERNION* rotation;
    D3DXVECTOR3* translation;
};

// Holds its own reference on the set, separate from the one the controller's list of registered
// sets holds.
struct Track {
    ID3DXAnimationSet* set = nullptr;
    D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, TRUE};
    // Entry o belongs to outputs_[o], so the order of the outputs must not change without a
    // rebuild.
    std::vector<UINT> animationOf;   // per output, cached
    // Number of animations the set had when animationOf was filled. Writing kNoAnimation here
    // forces RefreshCache to look the names up again.
    UINT cachedAnimations = kNoAnimation;
};

// A keyed change waiting for the clock or part way through its transition. For a priority blend
// the Track field in desc has no meaning, so code that matches events by track has to test the
// type first.
struct Event {
    D3DXEVENTHANDLE handle;
    D3DXEVENT_DESC desc;
    // Set when the clock first reaches the event. It separates current events from upcoming ones
    // and makes sure that the starting value is captured only once.
    bool started = false;
    double from = 0.0;   // the value when the event began
};

// Weighted mix of one priority class.
struct Mix {
    // Zero means that nothing was added. That test is reliable because WriteOutputs lets only
    // tracks with a weight above zero contribute.
    FLOAT weight = 0.0f;
    D3DXVECTOR3 scale{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 translation{0.0f, 0.0f, 0.0f};

    // Accumulates scale and translation as weighted sums, which Finish later divides, while
    // rotation is kept as a running slerp. With weights 1 and 3 the second rotation is slerped in
    // at 3 / 4. Scales of 2 and 4 add up to 14, which Finish turns into 3.5. From three tracks on,
    // the rotation can depend on the order in which they are added.
    void Add(FLOAT w, const D3DXVECTOR3& s, const D3DXQUATERNION& q, const D3DXVECTOR3& t)
    {
        const FLOAT total = weight + w;
        // The first contribution is taken as it stands, so the identity default is only a
        // placeholder.
        if (weight == 0.0f) rotation = q;
        else D3DXQuaternionSlerp(&rotation, &rotation, &q, w / total);
        scale += s * w;
        translation += t * w;
        weight = total;
    }
    // Call once, after the last Add, and only if the weight is not zero, since it is the divisor.
    // Rotation needs no step here because each slerp fraction was already relative to the running
    // total.
    void Finish()
    {
        scale /= weight;
        translation /= weight;
    }
};

// Maps elapsed time over duration to a blend fraction. The clamp makes an event that the clock has
// overshot end on its target instead of beyond it. With ease-in/ease-out, 0.25 becomes 0.0625 *
// 2.5 = 0.15625, while 0, 0.5 and 1 map to themselves.
double Ease(D3DXTRANSITION_TYPE transition, double s)
{
    s = std::clamp(s, 0.0, 1.0);
    return transition == D3DXTRANSITION_EASEINEASEOUT ? s * s * (3.0 - 2.0 * s) : s;
}

// Callers register outputs and sets, assign sets to tracks and key events. AdvanceTime then drives
// everything: it moves the global clock, lets due events change track descriptions and the
// priority blend, moves the track positions, fires callbacks and finally writes the mixed result
// through the registered pointers. The setters only store state, so their effect reaches the
// outputs at the next AdvanceTime. Events run on the global clock, while each track has its own
// position, scaled by its speed.
class AnimationController final : public ID3DXAnimationController {
public:
    // The track vector gets its final size here and is never resized, so a track index that passed
    // a range check stays valid for the life of the object.
    AnimationController(UINT outputs, UINT sets, UINT tracks, UINT events)
        : maxOutputs_(outputs), maxSets_(sets), maxEvents_(events), tracks_(tracks)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        if (riid == IID_ID3DXAnimationController || riid == IID_IUnknown) {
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
        // The count is kept in a local because the object may be gone by the time it is returned.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    UINT GetMaxNumAnimationOutputs() override { return maxOutputs_; }
    UINT GetMaxNumAnimationSets() override { return maxSets_; }
    UINT GetMaxNumTracks() override { return static_cast<UINT>(tracks_.size()); }
    UINT GetMaxNumEvents() override { return maxEvents_; }

    // Registering a known name again replaces its pointers in place. The output keeps its index,
    // so the tracks' cached lookups still fit.
    HRESULT RegisterAnimationOutput(LPCSTR name, D3DXMATRIX* matrix, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                                    D3DXVECTOR3* translation) override
    {
        if (!name) return D3DERR_INVALIDCALL;
        for (Output& o : outputs_)
            if (o.name == name) {
                o = Output{name, matrix, scale, rotation, translation};
                return D3D_OK;
            }
        // Checked after the search, so that an existing name can be given new pointers even when
        // the table is full.
        if (outputs_.size() >= maxOutputs_) return D3DERR_INVALIDCALL;
        outputs_.push_back(Output{name, matrix, scale, rotation, translation});
        // The animationOf lists have no entry for the new output yet, and the new name must be
        // looked up in each track's set.
        for (Track& t : tracks_) t.cachedAnimations = kNoAnimation;
        return D3D_OK;
    }

    // Adds the set to the list and takes a reference on it. A null set, a full list or a set that
    // is already registered is refused, so every entry is non-null and occurs once.
    HRESULT RegisterAnimationSet(LPD3DXANIMATIONSET animSet) override
    {
        if (!animSet || sets_.size() >= maxSets_) return D3DERR_INVALIDCALL;
        if (std::find(sets_.begin(), sets_.end(), animSet) != sets_.end()) return D3DERR_INVALIDCALL;
        animSet->AddRef();
        sets_.push_back(animSet);
        return D3D_OK;
    }

    // Also takes the set off the tracks that play it, so no track goes on using a set that was
    // unregistered.
    HRESULT UnregisterAnimationSet(LPD3DXANIMATIONSET animSet) override
    {
        const auto it = std::find(sets_.begin(), sets_.end(), animSet);
        if (!animSet || it == sets_.end()) return D3DERR_INVALIDCALL;
        // Each track drops its own reference here, while the one held by the list is released
        // last, after the entry has been erased.
        for (UINT t = 0; t < tracks_.size(); ++t)
            if (tracks_[t].set == animSet) SetTrackAnimationSet(t, nullptr);
        sets_.erase(it);
        animSet->Release();
        return D3D_OK;
    }

    UINT GetNumAnimationSets() override { return static_cast<UINT>(sets_.size()); }

    HRESULT GetAnimationSet(UINT index, LPD3DXANIMATIONSET* animationSet) override
    {
        if (!animationSet) return D3DERR_INVALIDCALL;
        *animationSet = nullptr;
        if (index >= sets_.size()) return D3DERR_INVALIDCALL;
        // The caller receives its own reference and has to release it.
        sets_[index]->AddRef();
        *animationSet = sets_[index];
        return D3D_OK;
    }

    // Compares names exactly and returns the first match in registration order, with a reference
    // for the caller.
    HRESULT GetAnimationSetByName(LPCSTR name, LPD3DXANIMATIONSET* animationSet) override
    {
        if (!animationSet || !name) return D3DERR_INVALIDCALL;
        *animationSet = nullptr;
        for (ID3DXAnimationSet* s : sets_) {
            const char* setName = s->GetName();
            // The null test comes first because a std::string must not be built from a null
            // pointer.
            if (setName && std::string(setName) == name) {
                s->AddRef();
                *animationSet = s;
                return D3D_OK;
            }
        }
        return D3DERR_NOTFOUND;
    }

    // Runs one step in a fixed order: clock, events, track positions with callbacks, outputs.
    // Events come before the positions, so a speed reached in this step already applies to the
    // whole of timeDelta. A delta of 0 moves nothing but still applies events that are due and
    // rewrites the outputs, which makes earlier setter calls visible.
    HRESULT AdvanceTime(DOUBLE timeDelta, LPD3DXANIMATIONCALLBACKHANDLER handler) override
    {
        if (!std::isfinite(timeDelta)) return D3DERR_INVALIDCALL;
        time_ += timeDelta;
        // Marks tracks whose position an event has set in this step. They must not also be moved
        // by timeDelta, or the time since the event would be counted twice.
        std::vector<bool> placed(tracks_.size(), false);
        RunEvents(&placed);
        for (UINT t = 0; t < tracks_.size(); ++t) {
            Track& track = tracks_[t];
            // A disabled track keeps its position, so it resumes from there when it is enabled
            // again.
            if (!track.desc.Enable || placed[t]) continue;
            const double before = track.desc.Position;
            track.desc.Position += timeDelta * track.desc.Speed;
            // Callbacks are searched for in the forward direction only, so a step that leaves the
            // position unchanged or moves it back fires none.
            if (handler && track.set && track.desc.Position > before) FireCallbacks(t, before, handler);
        }
        WriteOutputs();
        return D3D_OK;
    }

    // Restarts the global clock without touching the track positions. With the clock at 5, an
    // event due at 7 moves to 2, and one that began at 4 moves to -1, so it has still been running
    // for 1 second.
    HRESULT ResetTime() override
    {
        // Event times are kept relative to the clock, which starts again at 0.
        for (Event& e : events_) e.desc.StartTime -= time_;
        time_ = 0.0;
        return D3D_OK;
    }

    DOUBLE GetTime() override { return time_; }

    // Accepts a set that was never registered, since the track holds its own reference. Null
    // empties the track. Position, speed, weight and the other settings stay as they were.
    HRESULT SetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET animSet) override
    {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        Track& t = tracks_[track];
        // The new reference is taken before the old one is released. Otherwise, assigning the set
        // that the track already has could destroy it in between.
        if (animSet) animSet->AddRef();
        if (t.set) t.set->Release();
        t.set = animSet;
        t.cachedAnimations = kNoAnimation;
        return D3D_OK;
    }

    HRESULT GetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET* animSet) override
    {
        if (!animSet) return D3DERR_INVALIDCALL;
        *animSet = nullptr;
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        *animSet = tracks_[track].set;
        if (*animSet) (*animSet)->AddRef();
        return D3D_OK;
    }

    HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) override
    {
        if (track >= tracks_.size() || priority > D3DXPRIORITY_HIGH) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Priority = priority;
        return D3D_OK;
    }
    HRESULT SetTrackSpeed(UINT track, FLOAT speed) override
    {
        if (track >= tracks_.size() || !std::isfinite(speed)) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Speed = speed;
        return D3D_OK;
    }
    HRESULT SetTrackWeight(UINT track, FLOAT weight) override
    {
        if (track >= tracks_.size() || !std::isfinite(weight)) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Weight = weight;
        return D3D_OK;
    }
    HRESULT SetTrackPosition(UINT track, DOUBLE position) override
    {
        if (track >= tracks_.size() || !std::isfinite(position)) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Position = position;
        return D3D_OK;
    }
    HRESULT SetTrackEnable(UINT track, BOOL enable) override
    {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Enable = enable ? TRUE : FALSE;
        return D3D_OK;
    }
    // Replaces the whole description at once, including position and enable state.
    HRESULT SetTrackDesc(UINT track, LPD3DXTRACK_DESC desc) override
    {
        if (track >= tracks_.size() || !desc || desc->Priority > D3DXPRIORITY_HIGH) return D3DERR_INVALIDCALL;
        tracks_[track].desc = *desc;
        return D3D_OK;
    }
    HRESULT GetTrackDesc(UINT track, LPD3DXTRACK_DESC desc) override
    {
        if (track >= tracks_.size() || !desc) return D3DERR_INVALIDCALL;
        *desc = tracks_[track].desc;
        return D3D_OK;
    }
    HRESULT SetPriorityBlend(FLOAT blendWeight) override
    {
        if (!std::isfinite(blendWeight)) return D3DERR_INVALIDCALL;
        priorityBlend_ = blendWeight;
        return D3D_OK;
    }
    FLOAT GetPriorityBlend() override { return priorityBlend_; }

    // Like the other Key methods, this fills in only the type and the target value and leaves
    // checks and timing to AddEvent. The result is 0 if the event was refused. RunEvents reads
    // back the same field for this type, so the two must be changed together.
    D3DXEVENTHANDLE KeyTrackSpeed(UINT track, FLOAT newSpeed, DOUBLE startTime, DOUBLE duration,
                                  D3DXTRANSITION_TYPE transition) override
    {
        D3DXEVENT_DESC d{};
        d.Type = D3DXEVENT_TRACKSPEED;
        d.Speed = newSpeed;
        return AddEvent(track, d, startTime, duration, transition);
    }
    D3DXEVENTHANDLE KeyTrackWeight(UINT track, FLOAT newWeight, DOUBLE startTime, DOUBLE duration,
                                   D3DXTRANSITION_TYPE transition) override
    {
        D3DXEVENT_DESC d{};
        d.Type = D3DXEVENT_TRACKWEIGHT;
        d.Weight = newWeight;
        return AddEvent(track, d, startTime, duration, transition);
    }
    // Takes effect at a single moment: the duration of 0 makes RunEvents apply the event once and
    // drop it in the same pass.
    D3DXEVENTHANDLE KeyTrackPosition(UINT track, DOUBLE newPosition, DOUBLE startTime) override
    {
        D3DXEVENT_DESC d{};
        d.Type = D3DXEVENT_TRACKPOSITION;
        d.Position = newPosition;
        return AddEvent(track, d, startTime, 0.0, D3DXTRANSITION_LINEAR);
    }
    D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL newEnable, DOUBLE startTime) override
    {
        D3DXEVENT_DESC d{};
        d.Type = D3DXEVENT_TRACKENABLE;
        d.Enable = newEnable ? TRUE : FALSE;
        return AddEvent(track, d, startTime, 0.0, D3DXTRANSITION_LINEAR);
    }
    D3DXEVENTHANDLE KeyPriorityBlend(FLOAT newBlendWeight, DOUBLE startTime, DOUBLE duration,
                                     D3DXTRANSITION_TYPE transition) override
    {
        D3DXEVENT_DESC d{};
        d.Type = D3DXEVENT_PRIORITYBLEND;
        d.Weight = newBlendWeight;
        // Track 0 is only a filler here, since AddEvent skips the track check for priority blends.
        return AddEvent(0, d, startTime, duration, transition);
    }

    // Removes the event but restores nothing: a speed, weight or blend that it had partly changed
    // keeps the last value applied.
    HRESULT UnkeyEvent(D3DXEVENTHANDLE handle) override
    {
        const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.handle == handle; });
        if (it == events_.end()) return D3DERR_INVALIDCALL;
        events_.erase(it);
        return D3D_OK;
    }
    HRESULT UnkeyAllTrackEvents(UINT track) override
    {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        // Priority blends are stored with track 0, so without the type test, clearing track 0
        // would delete them too.
        std::erase_if(events_, [&](const Event& e) { return e.desc.Type != D3DXEVENT_PRIORITYBLEND && e.desc.Track == track; });
        return D3D_OK;
    }
    HRESULT UnkeyAllPriorityBlends() override
    {
        std::erase_if(events_, [](const Event& e) { return e.desc.Type == D3DXEVENT_PRIORITYBLEND; });
        return D3D_OK;
    }
    // Finds an event in mid-transition. Position and enable events do not show up between steps,
    // because they start and are dropped within one RunEvents pass.
    D3DXEVENTHANDLE GetCurrentTrackEvent(UINT track, D3DXEVENT_TYPE eventType) override
    {
        for (const Event& e : events_)
            if (e.started && e.desc.Type == eventType && e.desc.Type != D3DXEVENT_PRIORITYBLEND && e.desc.Track == track)
                return e.handle;
        return 0;
    }
    D3DXEVENTHANDLE GetCurrentPriorityBlend() override
    {
        for (const Event& e : events_)
            if (e.started && e.desc.Type == D3DXEVENT_PRIORITYBLEND) return e.handle;
        return 0;
    }
    // Passing 0 gives the track's first pending event, and passing each returned handle back in
    // walks through the rest until 0 comes back.
    D3DXEVENTHANDLE GetUpcomingTrackEvent(UINT track, D3DXEVENTHANDLE handle) override
    {
        return Upcoming(handle, [&](const Event& e) { return e.desc.Type != D3DXEVENT_PRIORITYBLEND && e.desc.Track == track; });
    }
    D3DXEVENTHANDLE GetUpcomingPriorityBlend(D3DXEVENTHANDLE handle) override
    {
        return Upcoming(handle, [](const Event& e) { return e.desc.Type == D3DXEVENT_PRIORITYBLEND; });
    }
    HRESULT ValidateEvent(D3DXEVENTHANDLE handle) override
    {
        return Find(handle) ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HRESULT GetEventDesc(D3DXEVENTHANDLE handle, LPD3DXEVENT_DESC desc) override
    {
        const Event* e = Find(handle);
        if (!e || !desc) return D3DERR_INVALIDCALL;
        *desc = e->desc;
        return D3D_OK;
    }

    // Builds an independent controller with new capacities that continues from the same moment.
    // Sets are shared by reference, and the outputs are copied with their pointers, so both
    // controllers write to the same destinations until the clone's outputs are registered again.
    HRESULT CloneAnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                     ID3DXAnimationController** animController) override
    {
        if (!animController) return D3DERR_INVALIDCALL;
        *animController = nullptr;
        // Outputs and sets must all fit. Surplus tracks and events are dropped instead, though at
        // least one track is required.
        if (maxOutputs < outputs_.size() || maxSets < sets_.size() || maxTracks == 0 || maxOutputs > kMaxCapacity ||
            maxSets > kMaxCapacity || maxTracks > kMaxCapacity || maxEvents > kMaxCapacity)
            return D3DERR_INVALIDCALL;
        AnimationController* copy = nullptr;
        try {
            copy = new AnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
            copy->outputs_ = outputs_;
            for (ID3DXAnimationSet* s : sets_) {
                // The clone's destructor releases every entry in its list, so each entry needs a
                // reference of its own.
                s->AddRef();
                copy->sets_.push_back(s);
            }
            for (UINT t = 0; t < maxTracks && t < tracks_.size(); ++t) {
                copy->tracks_[t].desc = tracks_[t].desc;
                // Going through the setter takes the track's reference and leaves the cache marked
                // for rebuilding, so animationOf need not be copied.
                copy->SetTrackAnimationSet(t, tracks_[t].set);
            }
            for (const Event& e : events_) {
                if (copy->events_.size() >= maxEvents) break;
                // RunEvents indexes the tracks by this number without a check, so events for
                // tracks that the clone does not have must be left out.
                if (e.desc.Type != D3DXEVENT_PRIORITYBLEND && e.desc.Track >= maxTracks) continue;
                // The started flag and starting value come along too, so a half-finished
                // transition goes on smoothly in the clone. Handles are kept, so a caller can use
                // the same ones on either controller.
                copy->events_.push_back(e);
            }
            // Continuing the numbering keeps the clone's next handles apart from those of the
            // copied events.
            copy->nextHandle_ = nextHandle_;
            copy->time_ = time_;
            copy->priorityBlend_ = priorityBlend_;
        } catch (const std::bad_alloc&) {
            // The pointer is still null if the constructor itself failed. Otherwise, releasing the
            // only reference destroys the partial clone along with the references it has taken.
            if (copy) copy->Release();
            return E_OUTOFMEMORY;
        }
        *animController = copy;
        return D3D_OK;
    }

private:
    // Private, so that the object can only end through Release. Track references and list
    // references are separate and are given back separately.
    ~AnimationController()
    {
        for (Track& t : tracks_)
            if (t.set) t.set->Release();
        for (ID3DXAnimationSet* s : sets_) s->Release();
    }

    // The pointer refers into events_ and is only good until that vector is next sorted, extended
    // or erased from.
    const Event* Find(D3DXEVENTHANDLE handle) const
    {
        for (const Event& e : events_)
            if (e.handle == handle) return &e;
        return nullptr;
    }

    // Sorts pointers, because events_ itself is in time order only after RunEvents, and later
    // additions go to the end.
    template <typename Pred> D3DXEVENTHANDLE Upcoming(D3DXEVENTHANDLE after, Pred matches) const
    {
        // Events not yet started, in start order; "after" names the previous one (0: the first).
        std::vector<const Event*> list;
        for (const Event& e : events_)
            if (!e.started && matches(e)) list.push_back(&e);
        std::stable_sort(list.begin(), list.end(),
                         [](const Event* a, const Event* b) { return a->desc.StartTime < b->desc.StartTime; });
        if (after == 0) return list.empty() ? 0 : list.front()->handle;
        // Gives 0 if the named event is the last one, or is not among the pending matches.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i]->handle == after) return list[i + 1]->handle;
        return 0;
    }

    // The single entry point for new events. Its checks let RunEvents index the track and sort by
    // start time without testing again. A start time in the past is allowed and takes effect at
    // the next step.
    D3DXEVENTHANDLE AddEvent(UINT track, D3DXEVENT_DESC desc, double start, double duration,
                             D3DXTRANSITION_TYPE transition)
    {
        if (desc.Type != D3DXEVENT_PRIORITYBLEND && track >= tracks_.size()) return 0;
        if (events_.size() >= maxEvents_ || !std::isfinite(start) || !std::isfinite(duration) || duration < 0.0)
            return 0;
        desc.Track = track;
        desc.StartTime = start;
        desc.Duration = duration;
        desc.Transition = transition;
        Event e{nextHandle_++, desc};
        // Handle 0 means failure or "none" to callers, so the counter skips it when it wraps.
        if (nextHandle_ == 0) nextHandle_ = 1;
        events_.push_back(e);
        return e.handle;
    }

    // Applies every event due by the clock, in start order; finished events are dropped.
    void RunEvents(std::vector<bool>* placed)
    {
        // Later starts are applied last and therefore win when two events set the same value. The
        // sort is stable, so events with equal start times run in the order in which they were
        // keyed.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Event& a, const Event& b) { return a.desc.StartTime < b.desc.StartTime; });
        for (Event& e : events_) {
            if (e.desc.StartTime > time_) continue;
            Track* track = e.desc.Type == D3DXEVENT_PRIORITYBLEND ? nullptr : &tracks_[e.desc.Track];
            // The starting value is read when the event first runs, not when it is keyed, so a
            // transition picks up from whatever earlier events have left behind.
            if (!e.started) {
                e.started = true;
                switch (e.desc.Type) {
                case D3DXEVENT_TRACKSPEED: e.from = track->desc.Speed; break;
                case D3DXEVENT_TRACKWEIGHT: e.from = track->desc.Weight; break;
                case D3DXEVENT_PRIORITYBLEND: e.from = priorityBlend_; break;
                default: break;
                }
            }
            // A weight event from 0.2 to 1.0 that starts at 2 and lasts 4 has s = 0.25 at clock 3,
            // giving 0.4 when linear and 0.325 with easing. A zero duration goes straight to the
            // target, which also avoids a division by zero.
            const double s = e.desc.Duration > 0.0 ? Ease(e.desc.Transition, (time_ - e.desc.StartTime) / e.desc.Duration) : 1.0;
            switch (e.desc.Type) {
            case D3DXEVENT_TRACKSPEED: track->desc.Speed = static_cast<FLOAT>(e.from + (e.desc.Speed - e.from) * s); break;
            case D3DXEVENT_TRACKWEIGHT: track->desc.Weight = static_cast<FLOAT>(e.from + (e.desc.Weight - e.from) * s); break;
            case D3DXEVENT_PRIORITYBLEND: priorityBlend_ = static_cast<FLOAT>(e.from + (e.desc.Weight - e.from) * s); break;
            case D3DXEVENT_TRACKENABLE: track->desc.Enable = e.desc.Enable; break;
            // A move to position 2.0 keyed for clock 1.0, in a step that ends at 1.25, gives 2.25
            // at speed 1.
            case D3DXEVENT_TRACKPOSITION:
                // The track runs on from the new position for the rest of this step.
                track->desc.Position = e.desc.Position + (time_ - e.desc.StartTime) * track->desc.Speed;
                (*placed)[e.desc.Track] = true;
                break;
            default: break;
            }
        }
        // Done after the loop, so that an event whose end was passed in this step has had its
        // target value applied first.
        std::erase_if(events_, [&](const Event& e) { return e.started && e.desc.StartTime + e.desc.Duration <= time_; });
    }

    // Walks the set's callback keys in the interval after "from", up to and including the new
    // position, and reports them in order. The handler gets the track index and the key's data
    // pointer.
    void FireCallbacks(UINT t, double from, LPD3DXANIMATIONCALLBACKHANDLER handler)
    {
        ID3DXAnimationSet* set = tracks_[t].set;
        const double to = tracks_[t].desc.Position;
        double at = from;
        for (int n = 0; n < kMaxCallbacksPerAdvance; ++n) {
            double next = 0.0;
            LPVOID data = nullptr;
            // Leaving out the initial position keeps a key that lies exactly at the end of one
            // step from firing again in the next, and makes the search move on from each key it
            // has just reported.
            if (set->GetCallback(at, D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION, &next, &data) != D3D_OK) return;
            // The second test ends the walk if the set returns a position that does not advance,
            // since the search would otherwise repeat itself.
            if (next > to || next <= at) return;
            handler->HandleCallback(t, data);
            at = next;
        }
    }

    // Resolves output names to animation indices once, so that WriteOutputs need not compare
    // strings for every output in every step. The track must have a set.
    void RefreshCache(Track& track)
    {
        const UINT animations = track.set->GetNumAnimations();
        if (track.cachedAnimations == animations && track.animationOf.size() == outputs_.size()) return;
        // Every entry starts as "no animation", and names that the set does not know keep that
        // value.
        track.animationOf.assign(outputs_.size(), kNoAnimation);
        for (size_t o = 0; o < outputs_.size(); ++o) {
            UINT index;
            if (track.set->GetAnimationIndexByName(outputs_[o].name.c_str(), &index) == D3D_OK)
                track.animationOf[o] = index;
        }
        track.cachedAnimations = animations;
    }

    // Works in two passes: the first settles which tracks take part and at which position, the
    // second mixes them output by output.
    void WriteOutputs()
    {
        std::vector<double> periodic(tracks_.size(), 0.0);
        std::vector<bool> live(tracks_.size(), false);
        for (size_t t = 0; t < tracks_.size(); ++t) {
            Track& track = tracks_[t];
            // Written as a negated comparison so that a NaN weight is left out along with zero and
            // negative ones.
            if (!track.set || !track.desc.Enable || !(track.desc.Weight > 0.0f)) continue;
            RefreshCache(track);
            // Computed once per track, so all outputs sample the set at the same time.
            periodic[t] = track.set->GetPeriodicPosition(track.desc.Position);
            live[t] = true;
        }
        for (size_t o = 0; o < outputs_.size(); ++o) {
            Mix mix[2];   // low, high
            for (size_t t = 0; t < tracks_.size(); ++t) {
                if (!live[t] || tracks_[t].animationOf[o] == kNoAnimation) continue;
                D3DXVECTOR3 s, tr;
                D3DXQUATERNION q;
                // A set that cannot supply this animation adds nothing, and its weight does not
                // dilute the other tracks.
                if (tracks_[t].set->GetSRT(periodic[t], tracks_[t].animationOf[o], &s, &q, &tr) != D3D_OK) continue;
                mix[tracks_[t].desc.Priority == D3DXPRIORITY_HIGH ? 1 : 0].Add(tracks_[t].desc.Weight, s, q, tr);
            }
            // With no contribution the caller's destinations keep their previous contents instead
            // of being reset to identity.
            if (mix[0].weight == 0.0f && mix[1].weight == 0.0f) continue;
            for (Mix& m : mix)
                if (m.weight > 0.0f) m.Finish();
            // If only one priority class contributed, it is used in full and the priority blend
            // has no influence.
            Mix result;
            if (mix[0].weight == 0.0f) result = mix[1];
            else if (mix[1].weight == 0.0f) result = mix[0];
            else {
                // The blend is the share of the low class: 0 gives only high, 1 only low. With
                // 0.25, a high scale of 2 and a low scale of 4 give 2 * 0.75 + 4 * 0.25 = 2.5.
                const FLOAT b = priorityBlend_;
                result.scale = mix[1].scale * (1.0f - b) + mix[0].scale * b;
                result.translation = mix[1].translation * (1.0f - b) + mix[0].translation * b;
                D3DXQuaternionSlerp(&result.rotation, &mix[1].rotation, &mix[0].rotation, b);
            }
            const Output& out = outputs_[o];
            if (out.matrix) {
                // D3DX matrices act on row vectors, so the product below scales first, then
                // rotates, then translates. Another order would let the translation be rotated or
                // scaled.
                D3DXMATRIX scale, rotation, translation;
                D3DXMatrixScaling(&scale, result.scale.x, result.scale.y, result.scale.z);
                D3DXMatrixRotationQuaternion(&rotation, &result.rotation);
                D3DXMatrixTranslation(&translation, result.translation.x, result.translation.y, result.translation.z);
                *out.matrix = scale * rotation * translation;
            }
            if (out.scale) *out.scale = result.scale;
            if (out.rotation) *out.rotation = result.rotation;
            if (out.translation) *out.translation = result.translation;
        }
    }

    // Starts at 1 for the creator, so creation makes no AddRef call.
    std::atomic<ULONG> refs_{1};
    UINT maxOutputs_;
    UINT maxSets_;
    UINT maxEvents_;
    std::vector<Output> outputs_;
    std::vector<ID3DXAnimationSet*> sets_;   // each holds a reference
    std::vector<Track> tracks_;
    std::vector<Event> events_;
    // Handle for the next event, kept from ever being 0.
    D3DXEVENTHANDLE nextHandle_ = 1;
    // The global clock that event start times are compared with. Track positions are kept
    // separately.
    double time_ = 0.0;
    // At the default of 0, high-priority tracks fully hide low-priority ones wherever both drive
    // an output.
    FLOAT priorityBlend_ = 0.0f;
};

} // namespace

// The out pointer is cleared before the other checks, so the caller sees null after any later
// failure. On success, the caller owns the single reference.
HRESULT D3DXCreateAnimationController(UINT maxNumAnimationOutputs, UINT maxNumAnimationSets, UINT maxNumTracks,
                                      UINT maxNumEvents, LPD3DXANIMATIONCONTROLLER* animController)
{
    if (!animController) return D3DERR_INVALIDCALL;
    *animController = nullptr;
    // Zero outputs, sets or events are accepted and simply leave nothing to register or key, but a
    // controller needs at least one track.
    if (maxNumTracks == 0 || maxNumAnimationOutputs > kMaxCapacity || maxNumAnimationSets > kMaxCapacity ||
        maxNumTracks > kMaxCapacity || maxNumEvents > kMaxCapacity)
        return D3DERR_INVALIDCALL;
    try {
        *animController = new AnimationController(maxNumAnimationOutputs, maxNumAnimationSets, maxNumTracks,
                                                  maxNumEvents);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
