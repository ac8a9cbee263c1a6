// The map icon record: 84 bytes copied by value, kept by the map's icon manager under its icon id
// and carried whole inside the add-icon and move game messages; with the predicates that
// classify its kind (0 to 87).
#pragma once

#include <cstdint>

struct MAP_ICON_DATA {
    float position[3] = {0, 0, 0};        // 0: the point on the map (the map's up is -z)
    float facing[3] = {0, -1.0f, 0};      // 12: the object's heading in the map plane
    float scale = 0.15f;                  // 24: size factor on the normal map
    float iconModeScale = 0.15f;          // 28: size factor in icon-only mode
    float rotation = 0.0f;                // 32: the flat image's angle
    int32_t stateIndex = -1;              // 36: -1 none
    int32_t iconType = 0;                 // 40: the icon kind
    int32_t iconId = -1;                  // 44
    uint32_t flags = 5;                   // 48: bit 0 shown, 1 token, 2 upright image, 7 object attached
    float color[4] = {1, 1, 1, 1};        // 52: red, green, blue, alpha
    int32_t objectKind = -1;              // 68: the 3-D object's number, -1 none
    int32_t objectHandle = -1;            // 72: the campaign world's object, -1 none
    int32_t objectOption = 0;             // 76: handed over when the object is made
    int32_t ownerId = 0;                  // 80: the campaign object the icon stands for

    static constexpr uint32_t kShown = 1u;
    static constexpr uint32_t kToken = 2u;
    static constexpr uint32_t kUpright = 4u;
    static constexpr uint32_t kObjectAttached = 0x80u;

    // Back to a fresh record's values.
    void Init() { *this = MAP_ICON_DATA(); }
    // The icon-only scale while the shell shows map icons only, else the normal one.
    float GetScale() const;
    void SetUniformScale(float value);
    void SetScale(float normal, float iconMode);
    bool IsAd() const;
    bool IsStructure() const;
    bool IsCandidate() const;
    bool IsAgent() const;
    bool IsRunningMate() const;
    bool IsQuestionMark() const;
    bool IsActivist() const;
    bool IsInterview() const;
    bool IsRepType() const;
    bool HasFlag0() const { return (flags & kShown) != 0; }
    bool operator==(const MAP_ICON_DATA&) const = default;
};
static_assert(sizeof(MAP_ICON_DATA) == 84, "the icon record travels as 84 bytes");
