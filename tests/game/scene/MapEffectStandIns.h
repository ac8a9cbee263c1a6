// Stand-ins for what the map animations need of the shell and the map display until those land:
// the two animation processes (as the shell's are described) made by a recording factory, and an
// icon renderer over the map's basic effect with a settable icon scale.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "game/scene/MapEffectServices.h"

namespace bxtest {

// Plays one animation: added to the manager on the first update, advanced every update, killed
// when finished; the kill removes and destroys it.
class StandInAnimationProcess : public CProcess {
public:
    explicit StandInAnimationProcess(IAnim* animation) : CProcess(3), animation_(animation) {}
    // Covers a process dropped without a kill, such as one that was never attached. An animation
    // the manager never listed is merely refused there, and the result is ignored.
    ~StandInAnimationProcess() override
    {
        if (!animation_) return;   // ended by its kill
        if (CAnimManager* manager = GetAnimManager()) manager->RemoveAnimation(animation_);
        animation_->Destroy();
    }
    void OnInitialize() override
    {
        // With no manager registered the animation still advances and finishes, but is not listed
        // for drawing.
        if (CAnimManager* manager = GetAnimManager()) manager->AddAnimation(animation_);
    }
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        if (!animation_) return;
        animation_->Update(static_cast<uint32_t>(ms));
        // Step runs only while the animation is unfinished, and comes last because it may itself
        // kill the process and leave animation_ null.
        if (animation_->IsFinished()) Kill();
        else Step(ms);
    }
    void Kill() override
    {
        // A second kill does nothing, so the animation is destroyed once.
        if (IsDead()) return;
        CProcess::Kill();
        if (!animation_) return;
        // Off the list before it is destroyed, so the manager keeps no pointer to a dead
        // animation.
        if (CAnimManager* manager = GetAnimManager()) manager->RemoveAnimation(animation_);
        animation_->Destroy();
        // Tells the destructor and OnUpdate that the animation is gone.
        animation_ = nullptr;
    }
    // The cast is unchecked, so use it only for processes made with a strip. It gives null once
    // the process was killed.
    CBitStripAnimation* Strip() const { return static_cast<CBitStripAnimation*>(animation_); }

protected:
    virtual void Step(unsigned long) {}
    IAnim* animation_;
};

// Moves and fades its animation over a set time, then kills itself even if the animation has not
// finished. Its values are public so tests can compare them with what a builder passed.
class StandInProjectileProcess : public StandInAnimationProcess {
public:
    StandInProjectileProcess(IAnim* animation, const D3DXVECTOR3& s, const D3DXVECTOR3& v, float from, float to,
                             uint32_t ms)
        : StandInAnimationProcess(animation), start(s), velocity(v), startOpacity(from), endOpacity(to), duration(ms)
    {
    }
    D3DXVECTOR3 start, velocity;
    float startOpacity, endOpacity;
    uint32_t duration;
    uint32_t elapsed = 0;

protected:
    void Step(unsigned long ms) override
    {
        elapsed += static_cast<uint32_t>(ms);
        // With a duration of 1500 and 16 ms updates, the ninety-third reaches 1488 and still moves
        // the icon; the ninety-fourth reaches 1504 and ends the flight.
        if (elapsed > duration) {
            Kill();
            return;
        }
        const float f = static_cast<float>(elapsed) / static_cast<float>(duration);
        // f is the share of the flight, not seconds, so velocity is the distance covered over the
        // whole duration. The squared term pulls back down: from z 0 with -17.5, halfway gives
        // -8.75 + 3.44 = -5.31 and the end -3.75.
        animation_->SetPosition(start + velocity * f + D3DXVECTOR3(0, 0, 13.75f * f * f));
        // Fully opaque for the first half whatever startOpacity is, then linear: from 1 to 0, f =
        // 0.75 gives 0.5.
        animation_->SetAlpha(f <= 0.5f ? 1.0f : startOpacity + (endOpacity - startOpacity) * (f - 0.5f) * 2.0f);
    }
};

// Registers itself; keeps every process it made, in order.
class RecordingProcessFactory : public IMapEffectProcessFactory {
public:
    // Only one factory can be registered at a time, and destroying any of them clears the
    // registration.
    RecordingProcessFactory() { SetMapEffectProcessFactory(this); }
    ~RecordingProcessFactory() override { SetMapEffectProcessFactory(nullptr); }
    SmartPtr<CProcess> CreateAnimationProcess(IAnim* animation) override
    {
        auto* process = new StandInAnimationProcess(animation);
        made.push_back(process);
        return SmartPtr<CProcess>(process);
    }
    SmartPtr<CProcess> CreateProjectileProcess(IAnim* animation, const D3DXVECTOR3& start, const D3DXVECTOR3& velocity,
                                               float startOpacity, float endOpacity, uint32_t durationMs) override
    {
        auto* process = new StandInProjectileProcess(animation, start, velocity, startOpacity, endOpacity, durationMs);
        made.push_back(process);
        return SmartPtr<CProcess>(process);
    }
    // An entry dangles once its process is gone, so clear the list or hold the handle before
    // reading through it.
    std::vector<StandInAnimationProcess*> made;   // owned by their handles
};

// The icon renderer over "basic.fx": technique entry 1 is its blended textured technique.
class StandInIconRenderer : public IMapIconRenderer {
public:
    StandInIconRenderer()
    {
        // Fetched once, here; a renderer made before the resource manager stays without an effect.
        if (CResourceManager* resources = GetResourceManager()) effect_ = resources->GetEffect("Gfx/fx/basic.fx", true, true);
        SetMapIconRenderer(this);
    }
    ~StandInIconRenderer() override
    {
        SetMapIconRenderer(nullptr);
        if (technique_) technique_->Release();
        if (effect_) effect_->Release();
    }
    // Values are kept and not only passed on, so they may be set before the pass begins. Matrices
    // and colour are copied, the texture is kept as a bare pointer, and any other kind is read as
    // four floats of colour.
    void SetParameter(int32_t, int32_t kind, const void* value) override
    {
        ++parameterSets;
        switch (kind) {
        case kWorld: world_ = *static_cast<const D3DXMATRIX*>(value); break;
        case kViewProjection: viewProjection_ = *static_cast<const D3DXMATRIX*>(value); break;
        case kTexture: texture_ = static_cast<CTextureWrapper*>(const_cast<void*>(value)); break;
        default: std::copy_n(static_cast<const float*>(value), 4, colour_); break;
        }
        // Within a pass the change must reach the effect at once; outside it, BeginDrawing applies
        // it.
        if (drawing_) Apply();
    }
    HRESULT BeginDrawing(int32_t technique, int32_t pass) override
    {
        if (technique != 1 || pass != 0 || !effect_ || !effect_->IsLoaded()) return E_FAIL;
        IGFXEffect* effect = effect_->GetEffect(false);
        // Looked up on first use and kept for later passes; the destructor releases it.
        if (!technique_) technique_ = effect->GetTechniqueByName("UnlitTexDecal");
        if (!technique_ || FAILED(technique_->Begin(0))) return E_FAIL;
        pass_ = technique_->GetPass(0, true);
        drawing_ = pass_ && SUCCEEDED(pass_->BeginPass());
        // Sends everything that was set before the pass began.
        Apply();
        return drawing_ ? S_OK : E_FAIL;
    }
    void EndDrawing() override
    {
        // The pass ends before its technique does, and its reference is given back each time
        // because BeginDrawing fetches a new one.
        if (pass_) {
            pass_->EndPass();
            pass_->Release();
            pass_ = nullptr;
        }
        if (technique_) technique_->End();
        drawing_ = false;
    }
    float GetIconScale() override { return scale; }

    float scale = 1.0f;
    int parameterSets = 0;

private:
    // Sends all kept values, not just the changed one. A name the effect lacks is skipped, and
    // each parameter found is released after use.
    void Apply()
    {
        IGFXEffect* effect = effect_->GetEffect(false);
        auto set = [&](const char* name, auto&& how) {
            if (IGFXEffectParameter* p = effect->GetParameterByName(name)) {
                how(p);
                p->Release();
            }
        };
        set("c_mtx_world", [&](IGFXEffectParameter* p) { p->SetMatrix(&world_); });
        set("c_mtx_view_proj", [&](IGFXEffectParameter* p) { p->SetMatrix(&viewProjection_); });
        set("c_colorize", [&](IGFXEffectParameter* p) { p->SetFloatArray(colour_, 4); });
        if (texture_ && texture_->IsLoaded())
            set("c_tex", [&](IGFXEffectParameter* p) {
                IGFXTexture* t = texture_->GetTexture(true);
                p->SetTexture(t);
                if (t) t->Release();
            });
        // Values changed inside an active pass reach the device only after this commit, as in D3DX
        // effects.
        effect->CommitChanges();
    }

    CEffectWrapper* effect_ = nullptr;
    IGFXEffectTechnique* technique_ = nullptr;
    IGFXEffectPass* pass_ = nullptr;
    bool drawing_ = false;
    // All zero until set, so both matrices must be given before anything drawn can appear.
    D3DXMATRIX world_{}, viewProjection_{};
    float colour_[4] = {1, 1, 1, 1};
    CTextureWrapper* texture_ = nullptr;   // the animation's
};

} // namespace bxtest
