// The readers and writers of a state file ("State" with "StateInfo", "StateMesh",
// "StateOutline"/"StatePieceOutline" and "StateAnchorPoints"), and LoadStateFile.
#pragma once

#include <cstdint>
#include <vector>

#include "game/content/CBXXMLData.h"
#include "game/content/PolygonRoutines.h"

class CState;
class CStateInfo;
class CStateMesh;
class CStateOutline;

class CStateXML : public CBXXMLData {
public:
    CStateXML();
    ~CStateXML() override;
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CState* GetState(bool addRef) const;

private:
    CState* m_state;   // one reference
};

class CStateInfoXML : public CBXXMLData {
public:
    CStateInfoXML();
    ~CStateInfoXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    // Replaces the info it writes (the map editor's); takes over the caller's reference.
    void SetInfo(CStateInfo* info);

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    CStateInfo* m_info;   // one reference
    int32_t m_current = 0;
};

class CStateMeshXML : public CBXXMLData {
public:
    CStateMeshXML();
    ~CStateMeshXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    uint32_t GetUnlitCount() const { return m_unlit; }
    uint32_t GetLitCount() const { return m_lit; }
    void SetCounts(uint32_t unlit, uint32_t lit) { m_unlit = unlit, m_lit = lit; }

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    CStateMesh* m_mesh;   // one reference
    uint32_t m_unlit = 0, m_lit = 0, m_last = 0;
};

class CStateOutlineXML : public CBXXMLData {
public:
    CStateOutlineXML();
    ~CStateOutlineXML() override;
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Finish() override;
    int Write(CXMLFileCreator* writer) override;
    CCoreRefCount* GetModel() override;
    CStateOutline* GetOutline() const { return m_outline; }
    // Replaces the outline it writes; takes over the caller's reference (null: none).
    void SetOutline(CStateOutline* outline);

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    CStateOutline* m_outline;   // one reference, or null
};

class CStatePieceOutlineXML : public CBXXMLData {
public:
    CStatePieceOutlineXML() : CBXXMLData("StatePieceOutline") {}
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    // Adds the piece to the parent outline (closed, with its terrain placement).
    int Finish() override;
    // The outline writes its pieces.
    int Write(CXMLFileCreator*) override { return 1; }

private:
    float m_width = 1.0f, m_height = 1.0f, m_rotation = 0.0f;
    OutlinePoint m_position;
    int32_t m_extension = 0;
    std::vector<OutlinePoint> m_points;
};

class CStateAnchorPointsXML : public CBXXMLData {
public:
    CStateAnchorPointsXML() : CBXXMLData("StateAnchorPoints") {}
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    std::vector<OutlinePoint>& Points() { return m_points; }

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    std::vector<OutlinePoint> m_points;
};

// Reads "<game folder>/Data/English/Maps/<map folder>/<file name>" into a new state (one
// reference for the caller), or null when the file cannot be read or is not a state file.
CState* LoadStateFile(const char* mapFolder, const char* fileName);
// The same from a full path; the image path is then built from the map folder given.
CState* LoadStateFileFromPath(const char* path, const char* mapFolder, const char* fileName);
// Writes a state (info, mesh counts, outline, anchor points) as a state file; true on success.
bool WriteStateFile(const CState* state, const char* path);
