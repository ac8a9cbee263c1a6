// D3DX animation: key sampling between keys, playback types, track blending by weight and
// priority, timed events, callback keys, cloning and creation checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d9/D3DXAnim.h"

namespace {

// Scale 1 -> 3, rotation 0 -> 90 degrees about y, translation 0 -> 10 in x, over 10 ticks at
// 10 ticks per second: one second.
ID3DXKeyframedAnimationSet* MakeSet(D3DXPLAYBACK_TYPE playback, const char* output = "Bone")
{
    ID3DXKeyframedAnimationSet* set = nullptr;
    // Room for four animations and no callback keys. Ten ticks per second is what turns the last
    // key at tick 10 into a period of one second.
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet("Walk", 10.0, playback, 4, 0, nullptr, &set), D3D_OK);
    const D3DXKEY_VECTOR3 scale[] = {{10.0f, {3, 3, 3}}, {0.0f, {1, 1, 1}}};   // out of order on purpose
    D3DXKEY_QUATERNION rotation[2];
    rotation[0].Time = 0.0f;
    D3DXQuaternionIdentity(&rotation[0].Value);
    rotation[1].Time = 10.0f;
    // Yaw is the turn about y, so this key agrees with the RotationY matrix that Expected builds.
    D3DXQuaternionRotationYawPitchRoll(&rotation[1].Value, D3DX_PI / 2, 0, 0);
    const D3DXKEY_VECTOR3 translation[] = {{0.0f, {0, 0, 0}}, {10.0f, {10, 0, 0}}};
    DWORD index = 99;
    EXPECT_EQ(set->RegisterAnimationSRTKeys(output, 2, 2, 2, scale, rotation, translation, &index), D3D_OK);
    // The first registered output gets index 0, which the tests then use to ask for its keys.
    EXPECT_EQ(index, 0u);
    return set;
}

// A set that holds the output at one translation.
ID3DXKeyframedAnimationSet* MakeHold(const char* name, D3DXVECTOR3 at)
{
    ID3DXKeyframedAnimationSet* set = nullptr;
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet(name, 30.0, D3DXPLAY_LOOP, 1, 0, nullptr, &set), D3D_OK);
    // Two equal keys a second apart give the set a length while its value never changes, so only
    // blending can move the output. Scale and rotation have no keys.
    const D3DXKEY_VECTOR3 keys[] = {{0.0f, at}, {30.0f, at}};
    EXPECT_EQ(set->RegisterAnimationSRTKeys("Bone", 0, 0, 2, nullptr, nullptr, keys, nullptr), D3D_OK);
    return set;
}

D3DXMATRIX Expected(float seconds)
{
    const float s = 1.0f + 2.0f * seconds;
    D3DXMATRIX scale, rotation, translation;
    D3DXMatrixScaling(&scale, s, s, s);
    D3DXMatrixRotationY(&rotation, D3DX_PI / 2 * seconds);   // slerp about one axis is linear in angle
    D3DXMatrixTranslation(&translation, 10.0f * seconds, 0, 0);
    // Direct3D multiplies row vectors from the left, so this product scales first, then rotates,
    // then moves. Another order would also scale or turn the translation.
    return scale * rotation * translation;
}

// Checks all sixteen cells without stopping at the first difference, and names the step and the
// cell in each message.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
}

TEST(D3DXAnimTest, SetSamplesBetweenKeys)
{
    ID3DXKeyframedAnimationSet* set = MakeSet(D3DXPLAY_LOOP);
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
    EXPECT_STREQ(set->GetName(), "Walk");
    D3DXKEY_VECTOR3 first;
    ASSERT_EQ(set->GetScaleKey(0, 0, &first), D3D_OK);
    EXPECT_EQ(first.Time, 0.0f);   // keys come back sorted
    // The time is in seconds: 0.25 s is tick 2.5, a quarter of the way, so scale is 1.5 and x is
    // 2.5. At 1.0 the last keys are returned, although the set loops.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        D3DXVECTOR3 s, tr;
        D3DXQUATERNION q;
        ASSERT_EQ(set->GetSRT(t, 0, &s, &q, &tr), D3D_OK);
        EXPECT_NEAR(s.x, 1.0f + 2.0f * t, 1e-5f) << t;
        EXPECT_NEAR(tr.x, 10.0f * t, 1e-5f) << t;
        float angle;
        D3DXVECTOR3 axis;
        D3DXQuaternionToAxisAngle(&q, &axis, &angle);
        // Only the angle is compared, because at time 0 there is no rotation and so no meaningful
        // axis.
        EXPECT_NEAR(angle, D3DX_PI / 2 * t, 1e-4f) << t;
    }
    // Without their last keys the set is half as long.
    D3DXKEY_QUATERNION rot;
    // The last rotation key moves from tick 10 to tick 5, and the second scale and translation
    // keys are removed. The latest key left is then at tick 5, and 5 / 10 ticks per second gives
    // the new period of 0.5.
    ASSERT_EQ(set->GetRotationKey(0, 1, &rot), D3D_OK);
    rot.Time = 5.0f;
    ASSERT_EQ(set->SetRotationKey(0, 1, &rot), D3D_OK);
    // Index 1 is the key at tick 10 even though it was passed in first, because the keys are held
    // in time order.
    ASSERT_EQ(set->UnregisterScaleKey(0, 1), D3D_OK);
    ASSERT_EQ(set->UnregisterTranslationKey(0, 1), D3D_OK);
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 0.5);
    EXPECT_EQ(set->GetNumScaleKeys(0), 1u);
    // Two rotation keys remain, with indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(set->UnregisterRotationKey(0, 2), D3DERR_INVALIDCALL);
    UINT index = 7;
    EXPECT_EQ(set->GetAnimationIndexByName("Bone", &index), D3D_OK);
    EXPECT_EQ(set->GetAnimationIndexByName("Nobody", &index), D3DERR_NOTFOUND);
    set->Release();
}

TEST(D3DXAnimTest, PlaybackTypesMapTrackPositions)
{
    // The period is 1. A loop wraps, also below zero: -0.25 gives 0.75. Playing once clamps to the
    // ends. Ping-pong runs back after the end, so 1.25 gives 2 - 1.25 = 0.75, and 2.25 is forward
    // again at 0.25.
    struct Case {
        D3DXPLAYBACK_TYPE type;
        double position, periodic;
    } cases[] = {
        {D3DXPLAY_LOOP, 0.25, 0.25}, {D3DXPLAY_LOOP, 1.25, 0.25}, {D3DXPLAY_LOOP, -0.25, 0.75},
        {D3DXPLAY_ONCE, 1.25, 1.0},  {D3DXPLAY_ONCE, -1.0, 0.0},  {D3DXPLAY_PINGPONG, 1.25, 0.75},
        {D3DXPLAY_PINGPONG, 2.25, 0.25},
    };
    for (const Case& c : cases) {
        ID3DXKeyframedAnimationSet* set = MakeSet(c.type);
        EXPECT_NEAR(set->GetPeriodicPosition(c.position), c.periodic, 1e-9) << c.type << " at " << c.position;
        set->Release();
    }
}

TEST(D3DXAnimTest, ControllerWritesInterpolatedMatricesAndLoops)
{
    for (D3DXPLAYBACK_TYPE type : {D3DXPLAY_LOOP, D3DXPLAY_ONCE}) {
        ID3DXAnimationController* controller = nullptr;
        // Limits in order: one output, one set, two tracks, four events. The single output is what
        // makes the second registration below fail.
        ASSERT_EQ(D3DXCreateAnimationController(1, 1, 2, 4, &controller), D3D_OK);
        D3DXMATRIX bone, untouched;
        D3DXMatrixIdentity(&bone);
        D3DXMatrixScaling(&untouched, 5, 5, 5);
        D3DXMATRIX other = untouched;
        ASSERT_EQ(controller->RegisterAnimationOutput("Bone", &bone, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(controller->RegisterAnimationOutput("Other", &other, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
        ID3DXKeyframedAnimationSet* set = MakeSet(type);
        ASSERT_EQ(controller->RegisterAnimationSet(set), D3D_OK);
        // Registering the set does not play it; a track has to be given it before advancing time
        // moves the bone.
        ASSERT_EQ(controller->SetTrackAnimationSet(0, set), D3D_OK);
        ASSERT_EQ(controller->AdvanceTime(0.25, nullptr), D3D_OK);
        ExpectMatrixNear(bone, Expected(0.25f), "at 0.25");
        ASSERT_EQ(controller->AdvanceTime(1.0, nullptr), D3D_OK);
        // At 1.25 s in all, the looping set is back at 0.25 and the other one holds its last keys.
        ExpectMatrixNear(bone, Expected(type == D3DXPLAY_LOOP ? 0.25f : 1.0f), "at 1.25");
        EXPECT_DOUBLE_EQ(controller->GetTime(), 1.25);
        D3DXTRACK_DESC desc;
        controller->GetTrackDesc(0, &desc);
        // The track's own position keeps growing for both types; wrapping or clamping happens only
        // when the set is sampled.
        EXPECT_DOUBLE_EQ(desc.Position, 1.25);
        // The refused output must not have been written to.
        EXPECT_EQ(other, untouched);
        set->Release();
        controller->Release();
    }
}

TEST(D3DXAnimTest, TracksBlendByWeightAndPriority)
{
    ID3DXAnimationController* controller = nullptr;
    ASSERT_EQ(D3DXCreateAnimationController(1, 2, 2, 0, &controller), D3D_OK);
    D3DXVECTOR3 at(0, 0, 0);
    // The output takes only a translation; the matrix, scale and rotation pointers may be null.
    ASSERT_EQ(controller->RegisterAnimationOutput("Bone", nullptr, nullptr, nullptr, &at), D3D_OK);
    ID3DXKeyframedAnimationSet* a = MakeHold("A", {10, 0, 0});
    ID3DXKeyframedAnimationSet* b = MakeHold("B", {0, 10, 0});
    controller->RegisterAnimationSet(a);
    controller->RegisterAnimationSet(b);
    controller->SetTrackAnimationSet(0, a);
    controller->SetTrackAnimationSet(1, b);
    // Both tracks are in the same priority class here, so x = 10 * 0.25 = 2.5 and y = 10 * 0.75 =
    // 7.5.
    controller->SetTrackWeight(0, 0.25f);
    controller->SetTrackWeight(1, 0.75f);
    controller->AdvanceTime(0.1, nullptr);
    EXPECT_NEAR(at.x, 2.5f, 1e-5f);
    EXPECT_NEAR(at.y, 7.5f, 1e-5f);

    // A alone in the high class, B in the low one: the priority blend decides.
    controller->SetTrackPriority(0, D3DXPRIORITY_HIGH);
    // The blend value is the share of the low class. Each class is first brought to full weight by
    // itself, so A counts fully in spite of its 0.25: x = 10 * (1 - 0.25) = 7.5 and y = 10 * 0.25
    // = 2.5.
    controller->SetPriorityBlend(0.25f);
    controller->AdvanceTime(0.1, nullptr);
    EXPECT_NEAR(at.x, 7.5f, 1e-5f);
    EXPECT_NEAR(at.y, 2.5f, 1e-5f);

    // With its only track off, the high class drops out and B gets the whole output, not just the
    // blend's quarter.
    controller->SetTrackEnable(0, FALSE);
    controller->AdvanceTime(0.1, nullptr);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 10.0f, 1e-5f);

    LPD3DXANIMATIONSET found = nullptr;
    ASSERT_EQ(controller->GetAnimationSetByName("B", &found), D3D_OK);
    EXPECT_EQ(found, b);
    // The lookup by name hands out a reference that the caller must release.
    found->Release();
    EXPECT_EQ(controller->GetAnimationSetByName("C", &found), D3DERR_NOTFOUND);
    a->Release();
    b->Release();
    controller->Release();
}

TEST(D3DXAnimTest, EventsChangeSpeedWeightAndEnableOverTime)
{
    ID3DXAnimationController* controller = nullptr;
    ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 3, &controller), D3D_OK);
    // The arguments after the new value are start time and duration: speed goes to 3 over 1 s to 2
    // s, weight goes to 0 over 1 s to 3 s, and the track goes off at 3 s. Together they use up the
    // three event slots.
    const D3DXEVENTHANDLE speed = controller->KeyTrackSpeed(0, 3.0f, 1.0, 1.0, D3DXTRANSITION_LINEAR);
    const D3DXEVENTHANDLE weight = controller->KeyTrackWeight(0, 0.0f, 1.0, 2.0, D3DXTRANSITION_EASEINEASEOUT);
    const D3DXEVENTHANDLE off = controller->KeyTrackEnable(0, FALSE, 3.0);
    EXPECT_NE(speed, 0u);
    EXPECT_NE(weight, 0u);
    EXPECT_NE(off, 0u);
    EXPECT_EQ(controller->KeyTrackSpeed(0, 1.0f, 0.0, 0.0, D3DXTRANSITION_LINEAR), 0u);   // list full
    EXPECT_EQ(controller->KeyTrackSpeed(5, 1.0f, 0.0, 0.0, D3DXTRANSITION_LINEAR), 0u);   // no such track
    // Speed and weight start at the same time; the one keyed first is reported first.
    EXPECT_EQ(controller->GetUpcomingTrackEvent(0, 0), speed);

    // The advances are steps, so the times are 0.5, 1.5, 2.5 and 3.5. Easing follows 3s^2 - 2s^3:
    // at s = 0.25 that is 0.1875 - 0.03125 = 0.15625, which leaves a weight of 0.84375, and s =
    // 0.75 gives the mirror value.
    struct Step {
        double advance;
        float speed, weight;
        BOOL enable;
    } steps[] = {
        {0.5, 1.0f, 1.0f, TRUE},          // before the events
        {1.0, 2.0f, 0.84375f, TRUE},      // t = 1.5: half way in speed; a quarter in weight, eased
        {1.0, 3.0f, 0.15625f, TRUE},      // t = 2.5: speed done; three quarters in weight
        {1.0, 3.0f, 0.0f, FALSE},         // t = 3.5: all done, the track switched off
    };
    for (const Step& s : steps) {
        // The track has no animation set, yet its events still run and change its description.
        controller->AdvanceTime(s.advance, nullptr);
        D3DXTRACK_DESC desc;
        controller->GetTrackDesc(0, &desc);
        EXPECT_NEAR(desc.Speed, s.speed, 1e-5f) << "at " << controller->GetTime();
        EXPECT_NEAR(desc.Weight, s.weight, 1e-5f) << "at " << controller->GetTime();
        EXPECT_EQ(desc.Enable, s.enable) << "at " << controller->GetTime();
    }
    EXPECT_EQ(controller->ValidateEvent(speed), D3DERR_INVALIDCALL);   // finished events are gone
    EXPECT_EQ(controller->GetCurrentTrackEvent(0, D3DXEVENT_TRACKWEIGHT), 0u);

    // The finished events have freed their slots. This one lies well after the current 3.5 s, so
    // it is still waiting when all events of the track are removed.
    controller->KeyTrackSpeed(0, 0.0f, 10.0, 1.0, D3DXTRANSITION_LINEAR);
    EXPECT_EQ(controller->UnkeyAllTrackEvents(0), D3D_OK);
    EXPECT_EQ(controller->GetUpcomingTrackEvent(0, 0), 0u);
    controller->Release();
}

TEST(D3DXAnimTest, CallbackKeysFireAsTheTrackPassesThem)
{
    // Writes down the data of each callback in the order of arrival, so that order and repeats can
    // be checked as well as the count.
    struct Counter : ID3DXAnimationCallbackHandler {
        std::vector<intptr_t> seen;
        HRESULT HandleCallback(UINT, LPVOID data) override
        {
            seen.push_back(reinterpret_cast<intptr_t>(data));
            return D3D_OK;
        }
    } counter;
    // Key times are in ticks, so they fall at 0.2 s and 0.8 s. The data pointers are plain numbers
    // used as labels and are never dereferenced.
    const D3DXKEY_CALLBACK keys[] = {{2.0f, reinterpret_cast<LPVOID>(1)}, {8.0f, reinterpret_cast<LPVOID>(2)}};
    ID3DXKeyframedAnimationSet* set = nullptr;
    ASSERT_EQ(D3DXCreateKeyframedAnimationSet("Cb", 10.0, D3DXPLAY_LOOP, 1, 2, keys, &set), D3D_OK);
    // The last key at tick 10 makes the loop one second long, so the first callback comes round
    // again at 1.2 s.
    const D3DXKEY_VECTOR3 hold[] = {{0.0f, {0, 0, 0}}, {10.0f, {0, 0, 0}}};
    set->RegisterAnimationSRTKeys("Bone", 0, 0, 2, nullptr, nullptr, hold, nullptr);
    ID3DXAnimationController* controller = nullptr;
    ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 0, &controller), D3D_OK);
    // No output is registered and the set is only put on a track; the callbacks must fire all the
    // same.
    controller->SetTrackAnimationSet(0, set);
    controller->AdvanceTime(0.5, &counter);   // passes 0.2
    controller->AdvanceTime(1.0, &counter);   // passes 0.8 and 1.2
    // The second advance runs from 0.5 to 1.5 and crosses the loop's end, so 0.8 must be reported
    // before the wrapped 1.2.
    EXPECT_EQ(counter.seen, (std::vector<intptr_t>{1, 2, 1}));
    set->Release();
    controller->Release();
}

TEST(D3DXAnimTest, CloneKeepsOutputsSetsAndTracks)
{
    ID3DXAnimationController* controller = nullptr;
    ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 1, &controller), D3D_OK);
    D3DXMATRIX bone;
    D3DXMatrixIdentity(&bone);
    controller->RegisterAnimationOutput("Bone", &bone, nullptr, nullptr, nullptr);
    ID3DXKeyframedAnimationSet* set = MakeSet(D3DXPLAY_LOOP);
    controller->RegisterAnimationSet(set);
    controller->SetTrackAnimationSet(0, set);
    controller->SetTrackSpeed(0, 0.5f);
    ID3DXAnimationController* clone = nullptr;
    // A clone may raise the limits but cannot go below what is already registered, here one
    // output.
    EXPECT_EQ(controller->CloneAnimationController(0, 1, 1, 1, &clone), D3DERR_INVALIDCALL);   // too few outputs
    ASSERT_EQ(controller->CloneAnimationController(40, 4, 4, 8, &clone), D3D_OK);
    EXPECT_EQ(clone->GetMaxNumAnimationOutputs(), 40u);
    EXPECT_EQ(clone->GetMaxNumTracks(), 4u);
    // This counts the sets that are registered, not the new limit of four.
    EXPECT_EQ(clone->GetNumAnimationSets(), 1u);
    controller->Release();   // the clone holds its own references
    // The clone took over the speed of 0.5, so half a second moves the track by 0.25. It writes to
    // the same bone matrix that was registered with the original.
    clone->AdvanceTime(0.5, nullptr);
    ExpectMatrixNear(bone, Expected(0.25f), "clone at half speed");
    set->Release();
    clone->Release();
}

TEST(D3DXAnimTest, CreationChecksCountsAndKeys)
{
    ID3DXKeyframedAnimationSet* set = nullptr;
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet("x", 0.0, D3DXPLAY_LOOP, 1, 0, nullptr, &set), D3DERR_INVALIDCALL);
    // A huge count must come back as an error, as must the next line's five callback keys without
    // an array.
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet("x", 30.0, D3DXPLAY_LOOP, 0x7fffffff, 0, nullptr, &set),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateKeyframedAnimationSet("x", 30.0, D3DXPLAY_LOOP, 1, 5, nullptr, &set), D3DERR_INVALIDCALL);
    // The refused calls have left the pointer null.
    EXPECT_EQ(set, nullptr);
    ASSERT_EQ(D3DXCreateKeyframedAnimationSet("x", 30.0, D3DXPLAY_LOOP, 1, 0, nullptr, &set), D3D_OK);
    const D3DXKEY_VECTOR3 key[] = {{0.0f, {0, 0, 0}}};
    // The array holds one key, so this count has to be refused before the keys are read.
    EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 0x7fffffff, 0, 0, key, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 0, 0, 1, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // A time that is not a number cannot be put in order with other keys, so it is refused at
    // registration.
    const D3DXKEY_VECTOR3 nan[] = {{NAN, {0, 0, 0}}};
    EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 1, 0, 0, nan, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // The set has room for one animation; this succeeds because the refused attempts above did not
    // use it up.
    EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 1, 0, 0, key, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(set->RegisterAnimationSRTKeys("b", 1, 0, 0, key, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);   // full
    set->Release();
    ID3DXAnimationController* controller = nullptr;
    // A controller needs at least one track.
    EXPECT_EQ(D3DXCreateAnimationController(1, 1, 0, 0, &controller), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateAnimationController(0x7fffffff, 1, 1, 0, &controller), D3DERR_INVALIDCALL);
    EXPECT_EQ(controller, nullptr);
}

} // namespace
