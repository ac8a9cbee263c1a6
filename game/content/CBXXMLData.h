// The content readers' base (CBXXMLData) and its two plain readers: CDefaultXMLData for
// elements without a reader of their own and CXMLBodyData for the "XMLBody" root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/pugxml/XmlNode.h"

class CXMLFileCreator;

// A reader collects the leaf elements and attributes of one container element during a walk,
// copies them into its content model object in Finish, and writes itself back with Write.
// A reader owns its children (one reference each) and, usually, one model object.
class CBXXMLData : public CCoreRefCount {
public:
    static constexpr uint32_t kFlagBody = 1;   // the reader of a file's "XMLBody" root

    explicit CBXXMLData(const char* elementName);
    ~CBXXMLData() override;   // releases children that Clear did not

    // Appends the child (with a reference of its own) and becomes its parent; 0 for null.
    virtual int AddChild(CBXXMLData* child);
    // A leaf element of this reader: 1 when the name was recognised.
    virtual int SetElement(const char* name, const char* text) = 0;
    // One attribute of the element that is current: 1 when recognised.
    virtual int SetAttribute(const char* elementName, const char* attributeName, const char* value) = 0;
    // Finishes every child in order; readers first copy what they collected into their model.
    virtual int Finish();
    // Clears and releases every child, top down; the list is empty afterwards.
    virtual int Clear();
    // Writes this reader under its parent's current output element (the writer's root when it
    // has no parent); 1 on success.
    virtual int Write(CXMLFileCreator* writer) = 0;
    virtual void OnReserved() {}

    // The reader's content model object with an added reference, or null when it has none.
    virtual CCoreRefCount* GetModel() { return nullptr; }

    const std::string& GetInternalName() const { return m_internalName; }
    void SetInternalName(const char* name) { m_internalName = name ? name : ""; }
    const std::string& GetElementName() const { return m_elementName; }
    void SetElementName(const char* name) { m_elementName = name ? name : ""; }
    int32_t GetTypeId() const { return m_typeId; }
    void SetTypeId(int32_t id) { m_typeId = id; }
    uint32_t GetFlags() const { return m_flags; }
    CBXXMLData* GetParent() const { return m_parent; }
    size_t GetChildCount() const { return m_children.size(); }
    CBXXMLData* GetChild(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }

    // The element this reader writes into; set while its Write runs, or by the owner of a
    // tree's top before it writes the top's children.
    pug::xml_node GetOutputElement() const { return m_output; }
    void SetOutputElement(pug::xml_node node) { m_output = node; }

protected:
    // Adds this reader's element under the parent's output element, writes the leaves
    // (WriteLeaves) and every child, and clears the output element again. 1 when every child
    // wrote itself (also with no children), 0 when one failed or there is no writer.
    int WriteOwnElement(CXMLFileCreator* writer);
    // The reader's own leaf elements, under its freshly added element.
    virtual void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element);
    // Writes every child under this reader's output element: 1 when all succeeded.
    int WriteChildren(CXMLFileCreator* writer);

    uint32_t m_flags = 0;

private:
    std::string m_internalName;
    std::string m_elementName;
    int32_t m_typeId = -1;
    CBXXMLData* m_parent = nullptr;            // not owning
    std::vector<CBXXMLData*> m_children;       // one reference each
    pug::xml_node m_output;
};

// Made for element types that have no reader of their own: keeps nothing, writes its children.
class CDefaultXMLData : public CBXXMLData {
public:
    CDefaultXMLData() : CBXXMLData("") {}
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override;
};

// The reader of a content file's root element. Its owner writes its children directly.
class CXMLBodyData : public CBXXMLData {
public:
    CXMLBodyData() : CBXXMLData("XMLBody") { m_flags |= kFlagBody; }
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator*) override { return 0; }

    bool IsFromMods() const { return m_fromMods; }
    void SetFromMods(bool fromMods) { m_fromMods = fromMods; }

private:
    bool m_fromMods = false;   // the file came from the Mods folder
};
