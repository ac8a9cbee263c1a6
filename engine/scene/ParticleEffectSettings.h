// The settings records that the campaign's map effects hand to the particle system: one
// emitter's kind, texture, 35 numeric settings (their meaning is the particle system's) and
// colour keys; an effect is a named list of emitters.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct ParticleColorKey {
    float rgba[4] = {0, 0, 0, 0};
};

struct ParticleEmitterSettings {
    static constexpr size_t kSettingCount = 35;

    // Both names empty; settings 1, 4..9 and 29..34 zero and setting 23 one; the others are the
    // caller's to set (zero here); no colour keys.
    ParticleEmitterSettings();

    std::string kindName;       // "ParticleEmitter_FreeRotatingQuad", ...
    std::string textureName;
    std::array<uint32_t, kSettingCount> settings{};   // 32-bit values, floats stored by their bits
    std::vector<ParticleColorKey> colorKeys;

    void SetFloat(size_t index, float value);
    float GetFloat(size_t index) const;
};

class ParticleEffectSettings {
public:
    ParticleEffectSettings() = default;
    explicit ParticleEffectSettings(std::string name) : m_name(std::move(name)) {}
    // The effect keeps its own copy.
    void AddEmitter(const ParticleEmitterSettings& emitter) { m_emitters.push_back(emitter); }
    void ClearEmitters() { m_emitters.clear(); }
    const std::list<ParticleEmitterSettings>& GetEmitters() const { return m_emitters; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

private:
    std::list<ParticleEmitterSettings> m_emitters;
    std::string m_name;
};
