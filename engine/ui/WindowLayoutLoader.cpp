// The window layout loader: definitions to records, breadth first, cached by layout name.
#include "engine/ui/WindowLayoutLoader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/classEditFieldWin.h"

namespace {

// Turns a tree of layout definitions into a flat list of records and shares that list by layout
// name. AcquireLayoutRecords resolves the name to a path, takes LayoutLock and, on a cache miss,
// loads the definitions and runs RecordBuilder over them. The builder goes breadth first, so an
// object higher in the tree is already in m_byName when the expressions of a lower one look up
// their parent. LoadWindowLayout hands the shared list to a window, while BuildLayoutRecords runs
// the same builder on a tree the caller supplies, without touching the cache.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const char x = Upper(a[i]), y = Upper(b[i]);
            // Compared as unsigned bytes, so the order of characters above 0x7F does not depend on
            // whether char is signed.
            if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        // With an equal prefix the shorter text sorts first, so "Tab" comes before "Table" and the
        // two stay distinct keys.
        return a.size() < b.size();
    }
    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
};

// The lock exists from start-up, so two threads that load first cannot both make one; it is
// recursive because a window handed its records may load another layout.
std::recursive_mutex& LayoutLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Callers hold LayoutLock while they use the returned map. Names that differ only in ASCII letter
// case share one entry.
std::map<std::string, UiObjectRecordListPtr, NoCaseLess>& LayoutCache()
{
    static std::map<std::string, UiObjectRecordListPtr, NoCaseLess> cache;
    return cache;
}

const std::map<std::string, int32_t, NoCaseLess>& TypeTable()
{
    // Several tags may share a type, such as Button and Checkbox with 14, so code that must tell
    // them apart has to test the tag as well.
    static const std::map<std::string, int32_t, NoCaseLess> table = {
        {"Long", 2}, {"Ulong", 3}, {"SHORT", 4}, {"Ushort", 5}, {"Char", 6}, {"Byte", 7}, {"Float", 8},
        {"Ulflag", 9}, {"Usflag", 10}, {"Bflag", 11}, {"String", 12}, {"StaticString", 13}, {"Button", 14},
        {"Checkbox", 14}, {"ListBox", 15}, {"ListBoxEntry", 16}, {"CustomListBoxEntry", 16}, {"Frame", 17},
        {"Slider", 18}, {"Scrollbar", 19}, {"Tab", 20}, {"FormattedText", 21}, {"FormattedListBox", 22},
        {"CustomListBox", 23}, {"EFListBox", 23}, {"ListGrid", 24}, {"StatusBar", 25}, {"ComboBox", 26},
        {"Font", 27}, {"DynamicFont", 28}, {"PictureBox", 29}, {"PictureFrame", 30}, {"SlideShow", 31},
        {"Spinner", 32}, {"ScaledImage", 33}, {"ImageSelectWnd", 34}, {"Pictograph", 35}, {"PieBar", 36},
        {"PieGraph", 37}, {"Dial", 38}, {"ModelViewWindow", 39}, {"SceneViewWindow", 40}};
    return table;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The path with its extension (after the last dot of the file name) replaced.
std::string WithExtension(const std::string& path, const char* extension)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) start = i + 1;
    const size_t dot = path.rfind('.');
    // A dot counts only inside the file name: "ui.v2/main" has its dot at 2 but the name starts at
    // 6, so the whole path is kept and ".kvpack" is appended.
    const std::string stem = (dot != std::string::npos && dot >= start) ? path.substr(0, dot) : path;
    return stem + extension;
}

// Builds the records of one definition tree.
class RecordBuilder {
public:
    RecordBuilder(const std::string& path, UiObjectRecordList& out) : m_path(path), m_out(out)
    {
        size_t from = (path.size() >= 2 && path[1] == ':') ? 2 : 0;   // no drive letter
        size_t folderEnd = from;
        for (size_t i = from; i < path.size(); ++i)
            if (IsSeparator(path[i])) folderEnd = i + 1;
        const std::string folder = path.substr(from, folderEnd - from);
        const size_t dot = path.rfind('.');
        const std::string extension = (dot != std::string::npos && dot >= folderEnd) ? path.substr(dot) : "";
        m_packed = CKVObjectDef::EqualNoCase(extension.c_str(), ".kvpack");
        // Pictures of a packed layout keep their bare names; otherwise the folder is put in front
        // of each picture name.
        m_imageFolder = m_packed ? "" : folder;
    }

    void Build(CKVObjectDef* root)
    {
        if (!root) return;
        std::deque<CKVObjectDef*> queue{root};
        while (!queue.empty()) {
            CKVObjectDef* object = queue.front();
            queue.pop_front();
            // Children go to the back of the queue, behind the rest of the current level; null
            // children are skipped.
            for (unsigned i = 0; i < object->GetNumChildren(); ++i)
                if (CKVObjectDef* child = object->GetChild(i)) queue.push_back(child);
            BuildOne(object);
        }
    }

private:
    static const char* Text(const char* s) { return s ? s : ""; }

    void BuildOne(CKVObjectDef* def)
    {
        // Set before the picture lookups below, so that the definition knows its pack file or its
        // folder by then. The pack switch is a static call and not tied to this object, so it is
        // repeated for each one.
        def->SetSource(m_packed ? m_path.c_str() : m_imageFolder.c_str());
        CKVObjectDef::SetImagesFromPack(m_packed);

        UiObjectRecord& r = m_scratch;
        // The scratch record is reused for each object; without the reset, pictures, expressions
        // and opacities of the previous object would carry over.
        r.Reset();
        r.SetFile(m_path);
        r.SetObjId(Text(def->GetObjId()));
        r.SetParentId(def->GetString("PARENTID", ""));
        r.relativeToParent = def->HasProperty("CHILD") ? 1 : 0;
        r.hueShift = def->EventHasKey("Mouse away", "HUESHIFT") ? 1 : 0;

        const CKVEventDef* look = def->FindEvent("Mouse away");
        // "Default" is consulted only when there is no "Mouse away" event at all, not when that
        // event merely lacks ALPHAVALUE1.
        if (!look) look = def->FindEvent("Default");
        const bool marker = look && look->GetInt("ALPHAVALUE1", 0) == 50;
        r.flags = marker ? UiObjectRecord::kNoNormalPicture : 0;

        const char* tag = def->GetTag();
        r.SetType(TypeFromTag(tag), Text(tag));
        switch (r.type) {
        // 0x4040000 is kNoNormalPicture together with kLookOption.
        case 12: case 13: case 21: r.flags |= 0x4040000; break;
        // 0x40800 is kLookOption plus kCheckboxLook. The tag decides, because a plain Button has
        // type 14 too.
        case 14: if (def->IsTag("Checkbox")) r.flags |= 0x40800; break;
        case 16: r.flags |= UiObjectRecord::kNoNormalPicture; break;
        case 18: case 19: case 25: r.flags |= UiObjectRecord::kLookOption; break;
        case 27: case 28: TakeFont(def, r); break;
        case 29:
            r.flags |= 0x4040000;
            // Reads Image01, Image02 and so on until the first missing one, so a gap in the
            // numbering ends the list. Image01 is stored as state 6, after the states 1 to 4 used
            // for the normal, down, over and hide pictures.
            for (unsigned n = 1;; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "Image%02u", n);
                const char* image = def->GetEventImage(name, false);
                if (!image) break;
                r.AddImage((m_imageFolder + image).c_str(), n + 5, true);
                r.SetStateAlpha(n + 5, static_cast<int32_t>(def->GetStateAlpha(n + 5)));
            }
            r.scaleImage = 1;
            break;
        case 30: case 31: case 33: r.scaleImage = 1; r.flags |= 0x4040000; break;
        default: break;
        }

        // Numbers the records from 1 in build order; m_count grows only once the record is
        // finished.
        r.index = m_count + 1;
        r.minValue = def->GetInt("MinValue", 0);
        // Type 12 gets a default maximum of 20 when MaxValue is absent; in the other cases the
        // default is 100.
        r.maxValue = def->GetInt("MaxValue", (r.type == 12 && !def->HasProperty("MaxValue")) ? 20 : 100);

        const RECT rect = def->GetLayoutRect();
        r.left = rect.left;
        r.top = rect.top;
        // Subtracting in 64 bits keeps coordinates of opposite sign and large magnitude from
        // overflowing before the result is narrowed.
        r.width = static_cast<int32_t>(static_cast<int64_t>(rect.right) - rect.left);
        r.height = static_cast<int32_t>(static_cast<int64_t>(rect.bottom) - rect.top);
        const bool isFont = r.type == 27 || r.type == 28;
        // A zero size is only logged here and the build goes on, since the expressions below may
        // still supply one. Fonts are exempt.
        if (!isFont && (r.width == 0 || r.height == 0))
            EchoDebugMessage("Error parsing file %s. Object of type %s with OBJID %s has wrong size before parsing scripts %ld x %ld",
                             m_path.c_str(), r.tag.c_str(), r.objId.c_str(), static_cast<long>(r.width),
                             static_cast<long>(r.height));

        KVTilingDef tiling = def->GetTiling();
        // If either mark lies at or past the edge, both marks of that axis are dropped: width 10
        // with endX 12 gives 0 and 0. The test uses the size from before the expressions.
        if (tiling.startX >= r.width || tiling.endX >= r.width) tiling.startX = tiling.endX = 0;
        if (tiling.startY >= r.height || tiling.endY >= r.height) tiling.startY = tiling.endY = 0;
        r.tileStartX = tiling.startX;
        r.tileStartY = tiling.startY;
        r.tileEndX = tiling.endX;
        r.tileEndY = tiling.endY;
        r.tileX = tiling.tileX ? 1 : 0;
        r.tileY = tiling.tileY ? 1 : 0;
        // An end mark without tiling means slicing: width 100, startX 10, endX 90 and tileX off
        // gives sliceX 1. With tileX on, sliceX stays 0, so one axis is never both.
        r.sliceX = (tiling.endX > 0 && !tiling.tileX) ? 1 : 0;
        r.sliceY = (tiling.endY > 0 && !tiling.tileY) ? 1 : 0;

        if (!(r.flags & UiObjectRecord::kNoNormalPicture)) {
            const std::string normal = def->GetStateImageName(1);
            if (!normal.empty()) r.AddImage((m_imageFolder + normal).c_str(), 1, false);
        }

        const bool sized = ApplyExpressions(def, r);
        if (!isFont) {
            if (r.objId.empty())
                EchoDebugMessage("Error parsing file %s. Object of type without OBJID found. Size %ld x %ld", m_path.c_str(),
                                 static_cast<long>(r.width), static_cast<long>(r.height));
            else if (r.width == 0 || r.height == 0)
                EchoDebugMessage("Error parsing file %s. Object with OBJID %s has wrong size after parsing scripts %ld x %ld",
                                 m_path.c_str(), r.objId.c_str(), static_cast<long>(r.width), static_cast<long>(r.height));
        }
        // An object sized by an expression has its picture scaled, unless slicing or tiling
        // already governs how the picture fills it.
        if (sized && !r.sliceX && !r.sliceY && !r.tileX && !r.tileY) r.scaleImage = 1;

        bool pictured = !r.images.empty();
        r.SetStateAlpha(1, static_cast<int32_t>(def->GetStateAlpha(1)));
        const char* const events[] = {"Mouse down", "Mouse over", "Hide"};
        // The state number picks the event at state - 2, so "Mouse over" is state 3. A state
        // without a picture gets an explicit opacity of 0.
        for (uint32_t state = 2; state <= 4; ++state) {
            const char* image = def->GetEventImage(events[state - 2], true);
            if (image && image[0]) {
                r.SetStateAlpha(state, static_cast<int32_t>(def->GetStateAlpha(state)));
                r.AddImage((m_imageFolder + image).c_str(), state, false);
                pictured = true;
            } else {
                r.SetStateAlpha(state, 0);
            }
        }
        // Custom pictures also start at state 6, so type 29 is left out; they would replace its
        // numbered images stored above.
        if (r.type != 29) {
            for (unsigned k = 0;; ++k) {
                const char* image = def->GetCustomEventImage(k);
                if (!image) break;
                r.AddImage((m_imageFolder + image).c_str(), k + 6, true);
                r.SetStateAlpha(k + 6, static_cast<int32_t>(def->GetStateAlpha(k + 6)));
                pictured = true;
            }
        }
        pictured = pictured || !r.images.empty();
        // Without a normal picture, an object needs one of the types 29 to 31 or some other
        // picture to get a painter: a String with no pictures gets none. Objects that may have a
        // normal picture get one even if none was found.
        if (r.flags & UiObjectRecord::kNoNormalPicture) {
            if (r.type == 29 || r.type == 30 || r.type == 31 || pictured) r.flags |= UiObjectRecord::kWantsPainter;
        } else {
            r.flags |= UiObjectRecord::kWantsPainter;
        }

        m_out.push_back(r);
        // Stored only after the expressions ran, so that objects naming this one as parent read
        // its final geometry.
        m_byName[r.objId] = r;
        ++m_count;
    }

    // The geometry expressions in their fixed order; true when one of them sizes the object.
    bool ApplyExpressions(const CKVObjectDef* def, UiObjectRecord& r)
    {
        // The order matters because both groups use the same attribute names: if an object has
        // Object.Width and Object.Parent.Width, "WIDTH" is evaluated twice and the parent form
        // runs last.
        static const struct {
            const char* key;
            const char* attribute;
        } kKeys[] = {{"Object.Width", "WIDTH"},         {"Object.Height", "HEIGHT"},       {"Object.Left", "LEFT"},
                     {"Object.Right", "RIGHT"},         {"Object.Top", "TOP"},             {"Object.Bottom", "BOTTOM"},
                     {"Object.Parent.Width", "WIDTH"},  {"Object.Parent.Height", "HEIGHT"}, {"Object.Parent.Left", "LEFT"},
                     {"Object.Parent.Right", "RIGHT"},  {"Object.Parent.Top", "TOP"},      {"Object.Parent.Bottom", "BOTTOM"}};
        auto parentIt = m_byName.find(r.parentId);
        // Null when no record with that OBJID has been built yet; the evaluator is then called
        // without a parent.
        const UiObjectRecord* parent = parentIt == m_byName.end() ? nullptr : &parentIt->second;
        bool sized = false;
        for (const auto& k : kKeys) {
            const char* expression = def->GetString(k.key, static_cast<const char*>(nullptr));
            if (!expression) continue;
            EvaluateLayoutExpression(k.attribute, expression, r, parent);
            r.expressions[k.key] = expression;
            // The first letter is enough to pick out WIDTH and HEIGHT among the six attributes,
            // and the Object.Parent forms count as well.
            if (k.attribute[0] == 'W' || k.attribute[0] == 'H') sized = true;
        }
        if (def->HasProperty("Object.Rotation"))
            EvaluateLayoutExpression("ROTATION", def->GetString("Object.Rotation", "0"), r, parent);
        return sized;
    }

    void TakeFont(const CKVObjectDef* def, UiObjectRecord& r)
    {
        const KVFontDef normal = def->GetFont(nullptr);
        KVFontDef hover = def->GetFont("Mouse over");
        // A hover font without a face is replaced as a whole, so its colour is also taken from the
        // normal font.
        if (!hover.hasFace) hover = normal;
        r.SetFontNames(normal.faceName, hover.faceName);
        r.fontHeight = normal.height;
        r.fontBold = normal.bold ? 1 : 0;
        r.fontItalic = normal.italic ? 1 : 0;
        r.fontColor = normal.color;
        r.hoverFontColor = hover.color;
        r.textBorder = normal.outline ? 1 : 0;
        // Only 0 and 2 pass through; any other alignment becomes 1.
        r.textAlign = (normal.align == 0 || normal.align == 2) ? normal.align : 1;
        r.textBorderColor = normal.borderColor;
        // A font declared inside a list entry dresses the list.
        auto parent = m_byName.find(r.parentId);
        // Done before ApplyExpressions runs, so the expressions of such a font look up the list's
        // record rather than the entry's.
        if (parent != m_byName.end() && parent->second.type == 16) r.parentId = parent->second.parentId;
        // Asks for the font while the layout loads. Without a draw or font manager this step is
        // skipped and the record is still complete.
        if (CDrawManager* draw = GetDrawManager()) {
            if (CFontManager* fonts = draw->GetFontManager()) {
                std::string key;
                fonts->FindOrCreateFont(&key, r.fontName.c_str(), r.fontHeight, r.fontBold != 0, r.fontItalic != 0, true, false);
            }
        }
    }

    std::string m_path;
    // Refers to the caller's list, which must outlive the builder; records are appended to it.
    UiObjectRecordList& m_out;
    bool m_packed = false;
    std::string m_imageFolder;
    int32_t m_count = 0;
    UiObjectRecord m_scratch;
    std::map<std::string, UiObjectRecord> m_byName;   // exact OBJID: the last record built with it
};

} // namespace

// A null tag gives 17, the type of Frame, while an unknown tag gives 0. Letter case is ignored.
int32_t TypeFromTag(const char* tag)
{
    if (!tag) return 17;
    const auto& table = TypeTable();
    auto it = table.find(tag);
    return it == table.end() ? 0 : it->second;
}

std::string GetStateImage(const CKVObjectDef* def, uint32_t state)
{
    return def ? def->GetStateImageName(state) : std::string();
}

uint32_t GetStateAlpha(const CKVObjectDef* def, uint32_t state) { return def ? def->GetStateAlpha(state) : 0; }

UiObjectRecordListPtr AcquireLayoutRecords(const char* name)
{
    if (!name || !name[0]) return nullptr;
    std::string path = name;
    // The index may replace the path to load, but the cache stays keyed by the requested name.
    if (const BXCHAR* indexed = GetGlobalFileIndex().Find(name, FILEINDEX_TAG_ALL)) path = indexed;

    // Held from the lookup through the load to the insertion, so two threads asking for the same
    // layout build it once.
    std::lock_guard<std::recursive_mutex> guard(LayoutLock());
    auto& cache = LayoutCache();
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;

    auto list = std::make_shared<UiObjectRecordList>();
    std::string tried = WithExtension(path, ".kvpack");
    std::unique_ptr<CKVObjectDef> root(LoadObjectDefs(tried.c_str()));
    // The packed form is tried first. If the path already ends in ".kvpack" both names are equal
    // and the second load is skipped.
    if (!root && tried != path) {
        tried = path;
        root.reset(LoadObjectDefs(tried.c_str()));
    }
    // Gets the path tried last, because its extension decides between pack and folder pictures.
    // With a null root the list stays empty and is cached like any other, so the load is not
    // repeated until the cache is cleared.
    RecordBuilder(tried, *list).Build(root.get());
    UiObjectRecordListPtr shared = list;
    cache.emplace(name, shared);
    return shared;
}

void LoadWindowLayout(const char* name, classEditFieldWin* window)
{
    UiObjectRecordListPtr records = AcquireLayoutRecords(name);
    // With a null window the records are still loaded and cached.
    if (records && window) window->SetLayoutRecords(std::move(records));
}

void BuildLayoutRecords(CKVObjectDef* root, const std::string& path, UiObjectRecordList& out)
{
    std::lock_guard<std::recursive_mutex> guard(LayoutLock());
    RecordBuilder(path, out).Build(root);
}

// Drops only the cache's own references; lists still held elsewhere stay alive, and the next
// request for a name builds a new list.
void ClearLayoutCache()
{
    std::lock_guard<std::recursive_mutex> guard(LayoutLock());
    LayoutCache().clear();
}

size_t GetLayoutCacheSize()
{
    std::lock_guard<std::recursive_mutex> guard(LayoutLock());
    return LayoutCache().size();
}
