// Animation controller and animation sets through the engine objects: track 0 set up once by
// the first registration, the controller grown when a set does not fit, key-framed sets with
// their keys and their refused compression, and the sets handed out by the controller.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/CGFXAnimationController9.h"
#include "engine/render/CGFXKeyFramedAnimationSet9.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace {

// A key-framed set object (one reference) with the given animations, each turning a quarter
// circle about z over one second.
CGFXKeyFramedAnimationSet9* MakeSet(const char* name, std::initializer_list<const char*> animations)
{
    ID3DXKeyframedAnimationSet* native = nullptr;
    // One tick per second makes the key times below read as seconds, and two keys at 0 and 1 give
    // the period of 1.0 checked later.
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet(name, 1.0, D3DXPLAY_ONCE, static_cast<UINT>(animations.size()), 0,
                                              nullptr, &native),
              D3D_OK);
    D3DXKEY_QUATERNION keys[2];
    keys[0].Time = 0.0f;
    D3DXQuaternionIdentity(&keys[0].Value);
    keys[1].Time = 1.0f;
    const D3DXVECTOR3 axis(0, 0, 1);
    D3DXQuaternionRotationAxis(&keys[1].Value, &axis, D3DX_PI / 2);
    for (const char* animation : animations) {
        DWORD index = 0;
        // The counts are for scale, rotation and translation keys, in that order. Only rotation
        // has keys, so the other two arrays may be null.
        EXPECT_EQ(native->RegisterAnimationSRTKeys(animation, 0, 2, 0, nullptr, keys, nullptr, &index), D3D_OK);
    }
    auto* set = new CGFXKeyFramedAnimationSet9();
    set->SetNativeKeyFramedSet(native);
    // A new object starts with no references. This one belongs to the caller, whose final Release
    // is expected to return 0.
    set->AddRef();
    return set;
}

// The arguments keep the order of the D3DX function: outputs, sets, tracks, events. Like MakeSet
// it returns an object holding one reference.
CGFXAnimationController9* MakeController(UINT outputs, UINT sets, UINT tracks, UINT events)
{
    ID3DXAnimationController* native = nullptr;
    EXPECT_EQ(D3DXCreateAnimationController(outputs, sets, tracks, events, &native), D3D_OK);
    auto* controller = new CGFXAnimationController9();
    controller->SetNativeController(native);
    controller->AddRef();
    return controller;
}

// Gives the interface the controller's methods take, and one common element type for the loops
// that release several sets.
IGFXAnimationSet* AsSet(CGFXKeyFramedAnimationSet9* set) { return static_cast<IGFXAnimationSet*>(set); }

TEST(AnimationObjectsTest, KeyFramedSetViewsAndKeys)
{
    CGFXKeyFramedAnimationSet9* set = MakeSet("Bend", {"Fore", "Hand"});
    IGFXKeyFramedAnimationSet* keyed = set;
    EXPECT_STREQ(keyed->GetName(), "Bend");
    EXPECT_EQ(keyed->GetNumAnimations(), 2u);
    EXPECT_EQ(keyed->GetPeriod(), 1.0);
    EXPECT_EQ(keyed->GetNumRotationKeys(1), 2u);
    EXPECT_EQ(keyed->GetNumScaleKeys(1), 0u);
    EXPECT_EQ(keyed->GetPlaybackType(), D3DXPLAY_ONCE);
    EXPECT_EQ(keyed->GetSourceTicksPerSecond(), 1.0);
    // Starts at a value that is no valid index here, so the 1 must have been written by the call.
    uint32_t index = 9;
    ASSERT_EQ(keyed->GetAnimationIndexByName("Hand", &index), D3D_OK);
    EXPECT_EQ(index, 1u);
    D3DXQUATERNION rotation;
    ASSERT_EQ(keyed->GetSRT(0.5, 0, nullptr, &rotation, nullptr), D3D_OK);
    // Halfway through a quarter circle the turn is 45 degrees. A quaternion stores the sine of
    // half the angle, so z is sin(22.5 degrees), about 0.383.
    EXPECT_NEAR(rotation.z, std::sin(D3DX_PI / 8), 1e-5f);
    D3DXKEY_QUATERNION key{};
    ASSERT_EQ(keyed->GetRotationKey(0, 1, &key), D3D_OK);
    EXPECT_EQ(key.Time, 1.0f);
    // Done after the sampling above, which needs both keys to blend between.
    ASSERT_EQ(keyed->UnregisterRotationKey(0, 1), D3D_OK);
    EXPECT_EQ(keyed->GetNumRotationKeys(0), 1u);

    // The views: the key-framed engine interface and the animation set's access interface.
    void* view = nullptr;
    // The result is a truth value, not an HRESULT. A granted view adds a reference, so the count
    // goes from 1 to 2 and each view is released through the interface it was asked for.
    ASSERT_TRUE(keyed->QueryInterface(IID_IGFXKeyFramedAnimationSet, &view));
    EXPECT_EQ(view, static_cast<void*>(keyed));
    EXPECT_EQ(set->GetRefCount(), 2);
    static_cast<IGFXKeyFramedAnimationSet*>(view)->Release();
    ASSERT_TRUE(AsSet(set)->QueryInterface(IID_IGFXAnimationSet9, &view));
    ID3DXAnimationSet* native = static_cast<IGFXAnimationSet9*>(view)->GetNativeAnimationSet();
    EXPECT_STREQ(native->GetName(), "Bend");
    // The native pointer comes with a reference of its own, which has to be returned separately
    // from the view's.
    native->Release();
    static_cast<IGFXAnimationSet9*>(view)->Release();
    EXPECT_FALSE(keyed->QueryInterface(IID_IGFXAnimationController9, &view));
    // The variable still held the previous view, so null shows that a refused request clears the
    // output.
    EXPECT_EQ(view, nullptr);

    bxtest::LogCapture log;
    EXPECT_EQ(keyed->Compress(0, 0.5f, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "CGFXKeyFrameAnimationSet9 is currently not supported."), 1u);
    // Release returns the references left. Zero proves that the views above were all given back.
    EXPECT_EQ(keyed->Release(), 0);
}

TEST(AnimationObjectsTest, FirstRegistrationSetsUpTrackZeroOnce)
{
    CGFXAnimationController9* controller = MakeController(4, 4, 2, 8);
    ASSERT_EQ(controller->SetTrackSpeed(0, 3.0f), D3D_OK);
    ASSERT_EQ(controller->SetTrackEnable(0, false), D3D_OK);
    ASSERT_EQ(controller->SetTrackWeight(0, 0.25f), D3D_OK);
    // The fields are priority, weight, speed, position and enable. Each differs from what the
    // first registration sets, so all five checks below would notice a value left untouched.
    GFXTrackDesc high{1, 0.25f, 3.0f, 2.0, 0};
    ASSERT_EQ(controller->SetTrackDesc(0, &high), D3D_OK);

    CGFXKeyFramedAnimationSet9* first = MakeSet("First", {"Fore"});
    CGFXKeyFramedAnimationSet9* second = MakeSet("Second", {"Fore"});
    ASSERT_EQ(controller->RegisterAnimationSet(AsSet(first)), D3D_OK);
    GFXTrackDesc desc{};
    ASSERT_EQ(controller->GetTrackDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.enable, 1);
    EXPECT_EQ(desc.speed, 1.0f);
    EXPECT_EQ(desc.weight, 1.0f);
    EXPECT_EQ(desc.position, 0.0);
    EXPECT_EQ(desc.priority, 0);

    // A speed other than 1 makes a second set-up visible: if registering another set repeated it,
    // the speed would fall back to 1.
    ASSERT_EQ(controller->SetTrackSpeed(0, 2.0f), D3D_OK);
    ASSERT_EQ(controller->RegisterAnimationSet(AsSet(second)), D3D_OK);
    ASSERT_EQ(controller->GetTrackDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.speed, 2.0f);
    IGFXAnimationSet* onTrack = nullptr;
    ASSERT_EQ(controller->GetTrackAnimationSet(0, &onTrack), D3D_OK);
    EXPECT_STREQ(onTrack->GetName(), "First");
    // Sets handed out by the controller are plain animation sets.
    void* view = nullptr;
    EXPECT_FALSE(onTrack->QueryInterface(IID_IGFXKeyFramedAnimationSet, &view));
    // The caller holds the only reference to the object handed out, so it has to release it, and
    // doing so leaves the registered set alone.
    EXPECT_EQ(onTrack->GetRefCount(), 1);
    onTrack->Release();
    EXPECT_EQ(controller->GetNumAnimationSets(), 2u);

    IGFXAnimationSet* byName = nullptr;
    ASSERT_EQ(controller->GetAnimationSetByName("Second", &byName), D3D_OK);
    EXPECT_EQ(byName->GetNumAnimations(), 1u);
    byName->Release();
    EXPECT_EQ(controller->GetAnimationSet(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(controller->RegisterAnimationSet(nullptr), E_INVALIDARG);
    EXPECT_EQ(controller->SetTrackAnimationSet(1, nullptr), E_INVALIDARG);
    ASSERT_EQ(controller->SetTrackAnimationSet(1, AsSet(second)), D3D_OK);

    // The same set again: room is left, so nothing grows and the failure is reported.
    bxtest::LogCapture log;
    EXPECT_TRUE(FAILED(controller->RegisterAnimationSet(AsSet(second))));
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR: (CGFXAnimationController9) Failed to register animation set in ::RegisterAnimationSet"), 1u);
    // Two of four places were taken. An unchanged capacity shows that growth is tied to a full
    // controller and not to just any failed registration.
    EXPECT_EQ(controller->GetMaxNumAnimationSets(), 4u);

    for (IGFXAnimationSet* s : {AsSet(first), AsSet(second)}) s->Release();
    EXPECT_EQ(controller->Release(), 0);
}

TEST(AnimationObjectsTest, FullControllerGrowsByTheRules)
{
    CGFXAnimationController9* controller = MakeController(3, 1, 2, 4);
    CGFXKeyFramedAnimationSet9* a = MakeSet("A", {"Fore"});
    CGFXKeyFramedAnimationSet9* b = MakeSet("B", {"Fore"});
    CGFXKeyFramedAnimationSet9* c = MakeSet("C", {"One", "Two", "Three", "Four", "Five"});
    ASSERT_EQ(controller->RegisterAnimationSet(AsSet(a)), D3D_OK);
    // The returned pointer carries a reference. Keeping it until after the comparison also keeps
    // the old controller alive, so the new one cannot be given the same address.
    ID3DXAnimationController* before = controller->GetNativeController();

    // The set capacity is full: it grows by exactly one, and the outputs stay.
    ASSERT_EQ(controller->RegisterAnimationSet(AsSet(b)), D3D_OK);
    EXPECT_EQ(controller->GetMaxNumAnimationSets(), 2u);
    EXPECT_EQ(controller->GetMaxNumAnimationOutputs(), 3u);
    EXPECT_EQ(controller->GetMaxNumTracks(), 2u);
    EXPECT_EQ(controller->GetMaxNumEvents(), 4u);
    ID3DXAnimationController* after = controller->GetNativeController();
    EXPECT_NE(before, after);
    before->Release();
    after->Release();

    // Full again, and the set has more animations than outputs: both grow.
    ASSERT_EQ(controller->RegisterAnimationSet(AsSet(c)), D3D_OK);
    // Sets go from 2 to 3. Outputs rise from 3 to 5, the number of animations in C, because the
    // old value would not hold them.
    EXPECT_EQ(controller->GetMaxNumAnimationSets(), 3u);
    EXPECT_EQ(controller->GetMaxNumAnimationOutputs(), 5u);
    EXPECT_EQ(controller->GetNumAnimationSets(), 3u);
    IGFXAnimationSet* onTrack = nullptr;
    ASSERT_EQ(controller->GetTrackAnimationSet(0, &onTrack), D3D_OK);
    // Track 0 still plays the first set after the native controller was replaced twice, so the
    // growth carries track assignments over.
    EXPECT_STREQ(onTrack->GetName(), "A");
    onTrack->Release();

    // A clone starts with track 0 not set up.
    IGFXAnimationController* clone = nullptr;
    // The clone gets its own limits of 6 outputs and 4 sets but takes over the three registered
    // sets. It is a separate object with its own reference to release.
    ASSERT_EQ(controller->Clone(6, 4, 2, 4, &clone), D3D_OK);
    EXPECT_EQ(clone->GetMaxNumAnimationOutputs(), 6u);
    EXPECT_EQ(clone->GetNumAnimationSets(), 3u);
    EXPECT_EQ(controller->Clone(6, 4, 2, 4, nullptr), E_INVALIDARG);
    clone->Release();

    for (IGFXAnimationSet* s : {AsSet(a), AsSet(b), AsSet(c)}) s->Release();
    EXPECT_EQ(controller->Release(), 0);
}

TEST(AnimationObjectsTest, EventsTimeAndEmptyController)
{
    CGFXAnimationController9* controller = MakeController(2, 2, 2, 8);
    // The keying calls return an event handle, and 0 means failure, so success is tested as not
    // zero.
    EXPECT_NE(controller->KeyTrackSpeed(0, 2.0f, 0.0, 1.0, 1), 0u);
    EXPECT_NE(controller->KeyTrackWeight(1, 0.5f, 0.0, 1.0, 0), 0u);
    // Enable and position keys switch at one moment and take no duration, unlike the speed, weight
    // and blend keys, which run from 0.0 for 1.0.
    EXPECT_NE(controller->KeyTrackEnable(1, false, 2.0), 0u);
    EXPECT_NE(controller->KeyTrackPosition(1, 0.5, 2.0), 0u);
    EXPECT_NE(controller->KeyPriorityBlend(0.5f, 0.0, 1.0, 0), 0u);
    ASSERT_EQ(controller->AdvanceTime(0.25), D3D_OK);
    EXPECT_DOUBLE_EQ(controller->GetTime(), 0.25);
    EXPECT_EQ(controller->UnkeyAllTrackEvents(1), D3D_OK);
    ASSERT_EQ(controller->ResetTime(), D3D_OK);
    EXPECT_DOUBLE_EQ(controller->GetTime(), 0.0);
    EXPECT_EQ(controller->Release(), 0);

    // Nothing native is attached here. Each call must answer with its own failure value: E_FAIL
    // for results, 0 for event handles, zero for times and weights, and null for the native
    // controller.
    auto* empty = new CGFXAnimationController9();
    empty->AddRef();
    EXPECT_EQ(empty->AdvanceTime(1.0), E_FAIL);
    EXPECT_EQ(empty->KeyTrackSpeed(0, 1.0f, 0.0, 0.0, 0), 0u);
    EXPECT_EQ(empty->GetTime(), 0.0);
    EXPECT_EQ(empty->GetPriorityBlend(), 0.0f);
    EXPECT_EQ(empty->RegisterNamedMatrices(nullptr), E_FAIL);
    EXPECT_EQ(empty->GetNativeController(), nullptr);
    empty->Release();
}

} // namespace
