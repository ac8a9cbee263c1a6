// The "package.ini" parser: OBJECT, EVENT and TEXT blocks of key/value lines.
#include "engine/ui/KVObjectDefLoader.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "platform/win32/PathResolver.h"

namespace {

// Reads a block of memory in place as a stream.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, size_t size)
    {
        char* p = const_cast<char*>(data);
        setg(p, p, p + size);
    }
};

// The objects attached so far, by OBJID folded to capitals, so that a parent is found without
// searching the whole tree: in a tree built by the parser every object with an OBJID can be
// reached by FindById (objects without one are leaves), so an id held by one object names it.
// Ids held by several objects are left to FindById, which decides which comes first.
class ParentIndex {
public:
    void Add(CKVObjectDef* object)
    {
        if (const char* id = object->GetObjId()) m_objects[Fold(id)].push_back(object);
    }
    CKVObjectDef* Find(CKVObjectDef* root, const char* id) const
    {
        if (!root->GetObjId()) return nullptr;         // a root without OBJID hides everything
        auto it = m_objects.find(Fold(id));
        if (it == m_objects.end()) return nullptr;
        return it->second.size() == 1 ? it->second.front() : root->FindById(id);
    }

private:
    static std::string Fold(const char* id)
    {
        std::string folded(id);
        for (char& c : folded)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return folded;
    }
    std::unordered_map<std::string, std::vector<CKVObjectDef*>> m_objects;
};

// Where the current object goes when its block ends.
void CloseObject(std::unique_ptr<CKVObjectDef>& root, std::unique_ptr<CKVObjectDef> object, ParentIndex& index)
{
    if (!root) {
        root = std::move(object);
        index.Add(root.get());
        return;
    }
    const char* parentId = object->GetString("PARENTID", static_cast<const char*>(nullptr));
    CKVObjectDef* parent = parentId ? index.Find(root.get(), parentId) : nullptr;
    if (!parent) return;
    index.Add(object.get());
    parent->AddChild(object.release());
}

} // namespace

CKVObjectDef* ParseObjectDefs(std::istream& stream)
{
    if (!stream) return nullptr;
    std::unique_ptr<CKVObjectDef> root;
    std::unique_ptr<CKVObjectDef> object;
    std::unique_ptr<CKVEventDef> event;
    bool textMode = false;
    ParentIndex index;
    std::string line;
    do {
        line.clear();
        std::getline(stream, line);
        const size_t cr = line.rfind('\r');
        if (cr != std::string::npos) line.resize(cr);

        const size_t blank = line.find(' ');
        if (line == "OBJECT") {
            object = std::make_unique<CKVObjectDef>();
        } else if (line == "!OBJECT") {
            if (object) CloseObject(root, std::move(object), index);
        } else if (line.compare(0, blank, "EVENT") == 0) {
            event = std::make_unique<CKVEventDef>();
            const std::string name = blank == std::string::npos ? line : line.substr(blank + 1);
            event->AddPropertyLine(("EVENTID " + name).c_str());
        } else if (line == "!EVENT") {
            if (event && object) object->AddEvent(event.release());
            event.reset();
        } else if (line == "TEXT") {
            textMode = true;
        } else if (line == "!TEXT") {
            textMode = false;
        } else if (event) {
            if (textMode) event->AddTextLine(line);
            else event->AddPropertyLine(line.c_str());
        } else if (object) {
            object->AddPropertyLine(line.c_str());
        }
    } while (!stream.fail() && !stream.bad());
    return root.release();
}

CKVObjectDef* LoadObjectDefs(const char* name)
{
    if (!name) return nullptr;
    char bounded[CKVObjectDef::kSourceSize] = {};
    std::strncpy(bounded, name, sizeof bounded - 1);

    if (IKVPackManager* manager = GetGlobalPackManager()) {
        if (IKVPack* pack = manager->GetPack(bounded, true)) {
            const BYTE* data = pack->GetMemberData("package.ini");
            const DWORD size = data ? pack->GetMemberSize("package.ini") : 0;
            CKVObjectDef* root = nullptr;
            if (data) {
                MemoryBuffer buffer(reinterpret_cast<const char*>(data), size);
                std::istream stream(&buffer);
                root = ParseObjectDefs(stream);
            }
            // The pack stays open in the manager, "package.ini" in its cache.
            pack->Release();
            if (data) return root;
        }
    }
    std::ifstream file(bx::path::Resolve(bounded), std::ios::binary);
    if (!file.is_open()) return nullptr;
    return ParseObjectDefs(file);
}
