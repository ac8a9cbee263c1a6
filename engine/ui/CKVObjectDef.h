// One OBJECT block of a layout definition ("package.ini"), with its events and child objects.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/CHierarchical.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/ui/CKVEventDef.h"

// Slicing of a state's image for stretching and tiling.
struct KVTilingDef {
    int startX = 0, endX = 0, startY = 0, endY = 0;
    bool tileX = false, stretchX = false, tileY = false, stretchY = false;
};

// What a window's texture painter copies from its definition: the tiling as ten values (tile
// start x, start y, end x, end y; slice x, slice y; tile x, tile y; stretch x, stretch y), the
// rotation in radians and one more value (unused by definitions, 0).
struct KVImageLayout {
    int32_t values[10] = {};
    float rotation = 0.0f;
    int32_t extra = 0;
};

// A font as an event describes it; colours are stored with red and blue exchanged.
struct KVFontDef {
    bool hasFace = false;
    std::string faceName;
    int height = 0;
    bool bold = false, italic = false, outline = false;
    int align = 0;
    DWORD color = 0;
    DWORD borderColor = 0;
};

// Owns its events and its children (destroyed with it, without recursion, so a tree of any
// depth is safe). Object names, event names and tags compare without regard to case;
// property keys exactly.
class CKVObjectDef : public CHierarchical<CKVObjectDef*>, public CPropertyBucket {
public:
    static constexpr size_t kSourceSize = 260;         // source text, terminator included

    CKVObjectDef() = default;
    ~CKVObjectDef() override;
    CKVObjectDef(const CKVObjectDef&) = delete;
    CKVObjectDef& operator=(const CKVObjectDef&) = delete;

    const char* GetObjId() const;                      // OBJID, or null
    const char* GetTag() const;                        // TAG, or null
    bool IsTag(const char* name) const;
    // This object or the first match below it, depth-first in child order. An object without
    // OBJID matches nothing and hides its descendants.
    CKVObjectDef* FindById(const char* id);

    void AddEvent(CKVEventDef* event) { m_events.push_back(event); }   // takes ownership
    const std::vector<CKVEventDef*>& GetEvents() const { return m_events; }
    CKVEventDef* FindEvent(const char* name) const;
    // Events other than the five fixed ones, numbered from 0 in file order.
    CKVEventDef* GetCustomEvent(unsigned index) const;
    unsigned GetCustomEventCount() const;
    // IMAGEFILE of the named event; with fallback, of "Mouse away" or "Default" when the
    // named event is missing. Null when none.
    const char* GetEventImage(const char* name, bool fallback) const;
    const char* GetCustomEventImage(unsigned index) const;
    int GetEventInt(const char* name, const char* key, int defaultValue, int missing) const;
    bool EventHasKey(const char* name, const char* key) const;

    KVTilingDef GetTiling() const;
    // The tiling as the texture painter takes it; ROTATION is in degrees.
    KVImageLayout GetImageLayout() const;
    // Picture of a visual state (1 normal, 2 pressed, 3 hover, 4 disabled, 6 and up the custom
    // events in file order); empty when the state has none.
    std::string GetStateImageName(uint32_t state) const;
    // Opacity 0-255 of a state's picture from the events' ALPHAVALUE1 percentages; 0 when the
    // state has no event of its own to take it from (and for the marker value 50).
    uint32_t GetStateAlpha(uint32_t state) const;
    // Custom events with a picture, counted from the first until one has none.
    uint32_t GetExtraStateCount() const;
    // The named event's font (all zero, no face, when it is missing); without a name, that of
    // the normal look or of the object itself.
    KVFontDef GetFont(const char* eventName) const;
    // X, Y and EXPANDEDW/H; a zero size is taken from the normal look's image.
    RECT GetLayoutRect() const;

    // Where the object's images are read from: a pack path or a folder (at most 259 chars).
    void SetSource(const char* source);
    const char* GetSource() const { return m_source.c_str(); }
    // True when the layout being loaded came from a pack (one flag for the whole program).
    static void SetImagesFromPack(bool fromPack);
    static bool GetImagesFromPack();

    static bool IsFixedEventName(const char* name);
    // ASCII letters compared without regard to case; null equals nothing.
    static bool EqualNoCase(const char* a, const char* b);

private:
    // "Mouse away", else "Default", else null.
    CKVEventDef* NormalLook() const;
    bool ImageSize(const char* image, UINT* width, UINT* height) const;

    std::vector<CKVEventDef*> m_events;
    std::string m_source;
};
