// The map display's icon record as the scene reads it: the two scales, the icon type (0 to 87)
// and the flag word, with the predicates that classify the type.
#pragma once

#include <cstdint>

struct MAP_ICON_DATA {
    float modelScale = 1.0f;
    float iconOnlyScale = 1.0f;
    int32_t iconType = 0;
    uint32_t flags = 0;

    // The icon-only scale while the shell shows map icons only, else the model scale.
    float GetScale() const;
    void SetUniformScale(float scale);
    void SetScale(float model, float iconOnly);
    bool IsAd() const;
    bool IsStructure() const;
    bool IsCandidate() const;
    bool IsAgent() const;
    bool IsRunningMate() const;
    bool IsQuestionMark() const;
    bool IsActivist() const;
    bool IsInterview() const;
    bool IsRepType() const;
    bool HasFlag0() const { return (flags & 1u) != 0; }
};
