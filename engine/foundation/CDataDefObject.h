// Reference-counted base of every object defined in an XML data file, and the list and
// factory through which the generic loader builds them.
#pragma once

#include <vector>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class MemBuffer;

// Identity of an object read from a data file (its internal name, the element it came from,
// the file it was read from) and the operations through which a loader fills it.
class CDataDefObject : public CCoreRefCount {
public:
    CDataDefObject();
    CDataDefObject(const CDataDefObject& other);    // copies every field; the count starts at 0
    ~CDataDefObject() override;

    // Writes the four texts, then the from-mods flag, the user value and the type id (4 bytes
    // each, little-endian). Nothing with a null buffer.
    virtual void WriteToBuffer(MemBuffer* buffer);
    // Reads the fields in the order WriteToBuffer wrote them.
    virtual void ReadFromBuffer(MemBuffer* buffer);
    // An existing child of that element and internal name, or null (the factory asks before it
    // creates one).
    virtual CDataDefObject* FindChild(const BXCHAR* elementName, const BXCHAR* internalName) = 0;
    // The factory hands every object it creates under a parent to that parent.
    virtual int AddChild(CDataDefObject* child) = 0;
    // Answers 0 in every class.
    virtual int OnNotify(DWORD code, void* data);
    // One property of the object's element (a leaf element's text, or an attribute); true when
    // the class handled it.
    virtual bool SetElement(const BXCHAR* name, const BXCHAR* value) = 0;
    // Called once the object's data is complete, to resolve what it names.
    virtual bool FinishLoading() = 0;
    // Writes the object as a data file.
    virtual HRESULT Save(const BXCHAR* path) = 0;
    virtual void OnReserved();

    void CopyFields(const CDataDefObject& other);

    // Sets the internal name unless one is set already; force always sets it.
    void SetName(const BXCHAR* name, bool force = false);
    const BXString& GetName() const { return m_name; }
    void SetElementName(const BXCHAR* name) { m_elementName = name ? name : BXTEXT(""); }
    const BXString& GetElementName() const { return m_elementName; }
    void SetTypeId(int32_t typeId) { m_typeId = typeId; }
    int32_t GetTypeId() const { return m_typeId; }
    void SetSourceFile(const BXCHAR* path) { m_sourceFile = path ? path : BXTEXT(""); }
    const BXString& GetSourceFile() const { return m_sourceFile; }
    void SetFromMods(int32_t fromMods) { m_fromMods = fromMods; }
    int32_t GetFromMods() const { return m_fromMods; }
    void SetFileHash(const BXCHAR* hash) { m_fileHash = hash ? hash : BXTEXT(""); }
    const BXString& GetFileHash() const { return m_fileHash; }
    // A value the engine only keeps, copies and serializes.
    void SetUserValue(int32_t value) { m_userValue = value; }
    int32_t GetUserValue() const { return m_userValue; }

    CDataDefObject& operator=(const CDataDefObject&) = delete;

private:
    BXString m_name;
    int32_t m_userValue = 0;
    BXString m_elementName;
    int32_t m_typeId = 0;
    BXString m_sourceFile;
    int32_t m_fromMods = 0;
    BXString m_fileHash;
};

// A caller's list of objects; the list holds one reference to each.
using CDataDefObjectList = std::vector<CDataDefObject*>;

// The data-definition factory: makes (or finds in its registries) the object for an element
// name, or answers null for a name it does not know. The object comes with one reference for
// the caller. The game installs its factory at start-up; until then nothing is created.
using DataDefObjectFactory = CDataDefObject* (*)(const BXCHAR* elementName, const BXCHAR* internalName,
                                                 CDataDefObject* parent);
void SetDataDefObjectFactory(DataDefObjectFactory factory);
DataDefObjectFactory GetDataDefObjectFactory();
