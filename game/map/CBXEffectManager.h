// The one shader effect that draws the campaign map and its own geometry ("Gfx\fx\basic.fx"):
// its seven constants, six techniques and the pass bracket every map drawing routine uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/win32/WinTypes.h"

class CEffectWrapper;
class IGFXEffectParameter;
class IGFXEffectTechnique;

class CBXEffectManager {
public:
    // Constant kinds: the handle's index in an effect record and SetParameter's kind.
    enum ParameterKind : int32_t {
        kWorld = 0,          // 4x4 matrix
        kViewProjection = 1, // 4x4 matrix
        kTexture = 2,        // IGFXTexture*, null unbinds
        kColorize = 3,       // 4 floats
        kLightAmbient = 4,   // 12 floats (three lights)
        kLightDiffuse = 5,   // 12 floats
        kLightDirection = 6, // 9 floats
        kParameterCount = 7,
    };
    enum Technique : int32_t {
        kUnlit = 0,
        kUnlitTex = 1,
        kUnlitTexDecal = 2,
        kLit = 3,
        kLitTex = 4,
        kLitTexDecal = 5,
        kTechniqueCount = 6,
    };

    struct EffectRecord {
        int32_t id = 0;
        CEffectWrapper* effect = nullptr;                         // one reference
        IGFXEffectParameter* parameters[kParameterCount] = {};   // one reference each
    };
    struct TechniqueSlot {
        int32_t id = 0;
        int32_t index = 0;
        IGFXEffectTechnique* technique = nullptr;   // one reference
    };

    CBXEffectManager();
    ~CBXEffectManager();
    CBXEffectManager(const CBXEffectManager&) = delete;
    CBXEffectManager& operator=(const CBXEffectManager&) = delete;

    // Makes the global manager and starts loading its effect (an existing one is kept); 1.
    static int CreateInstance();
    static void DestroyInstance();
    static CBXEffectManager* GetInstance();

    // Loads the effect; its parameters are looked up now when it is loaded already, else by a
    // draw-manager task that retries until it is.
    void LoadBasicEffect();
    // E_FAIL while the record's effect is missing or not loaded; 0 once looked up.
    HRESULT InitializeBasicFXParameters(EffectRecord* record);
    void SetTechniqueHandle(int32_t index, const char* name);
    // The handle's result (kind above 6: nothing set, the kind answered); inside a pass the
    // change is committed and the commit's result answered.
    HRESULT SetParameter(int32_t effect, int32_t kind, const void* value);
    HRESULT BeginPass(int32_t technique, int32_t pass);
    // 1 when the technique ended with this pass, 0 when further passes follow.
    int32_t EndPass();
    void ReleaseAll();

    EffectRecord* GetEffectRecord(int32_t index);
    const TechniqueSlot* GetTechniqueSlot(int32_t index) const;
    int32_t GetCurrentTechnique() const { return m_currentTechnique; }
    int32_t GetCurrentPass() const { return m_currentPass; }
    bool IsPassOpen() const { return m_passOpen; }
    // Whether every constant and technique was found (drawing routines check before use; any
    // thread may ask).
    bool IsReady() const;

private:
    bool HasEveryHandle() const;

    std::vector<EffectRecord> m_effects;
    std::vector<TechniqueSlot> m_techniques;
    int32_t m_currentTechnique = 0;
    int32_t m_currentPass = 0;
    bool m_passOpen = false;
    std::atomic<bool> m_ready{false};
};
