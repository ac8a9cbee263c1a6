// The icon manager's store: the icon records by icon id, in id order, with one cached flat
// texture per icon kind.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"

class CTextureWrapper;

class CIconDataMap : public std::map<int32_t, MAP_ICON_DATA> {
public:
    CIconDataMap() { m_textures.fill(nullptr); }
    virtual ~CIconDataMap();
    CIconDataMap(const CIconDataMap&) = delete;
    CIconDataMap& operator=(const CIconDataMap&) = delete;

    // Releases every cached texture.
    void ReleaseTextures();
    // Drops one kind's cached texture, so that the next look-up loads its picture again (a
    // thumbnail written since is then seen at once).
    void ReleaseTexture(int32_t kind);
    // The kind's picture (GetMapIconImagePath's full path) with a reference for the caller; null
    // outside 0..87 or when it cannot be loaded (then tried again next time).
    CTextureWrapper* GetTexture(int32_t kind);
    // Releases the textures and deletes the old thumbnails; in icon-only mode renders every
    // kind's thumbnail again. 0.
    int32_t RebuildIconImages();
    // Renders one kind's thumbnail into the user folder; 0 when a picture was queued.
    int32_t Init(int32_t kind);
    // Marks the kind's thumbnail file as new (any thread): every store drops its cached texture
    // of the kind at the next look-up, so icons drawn before the save show the thumbnail at once.
    static void NoteThumbnailSaved(int32_t kind);

private:
    std::array<CTextureWrapper*, IT_COUNT> m_textures;   // one reference each, or null
    std::array<uint32_t, IT_COUNT> m_savedSeen{};        // the kinds' save counts when cached
};

class CCandidateConfig;
// The running mates' thumbnails from their appearance (null: nothing), saved under the kind's
// thumbnail name: IT_REP_RUNMATE or IT_REP_RUNMATE_F (Rep), IT_DEM_RUNMATE or IT_DEM_RUNMATE_F
// (Dem); another kind renders nothing. 0 when a picture was queued.
int32_t CreateRepRunningMateIcon(CCandidateConfig* appearance, int32_t kind = IT_REP_RUNMATE);
int32_t CreateDemRunningMateIcon(CCandidateConfig* appearance, int32_t kind = IT_DEM_RUNMATE);

// The figure an activist kind (0..22, 23 the operative) is drawn with: a pair per kind, the
// first with side 0's character number, the second with side 1's.
struct AgentCharacterInfo {
    int32_t activistKind;
    int32_t characterNumber;
    const char* appearanceFile;
    int32_t slotA;
    int32_t slotB;
};
// The first record of the kind (its pair follows it), or null.
const AgentCharacterInfo* FindAgentCharacterInfo(int32_t activistKind);
