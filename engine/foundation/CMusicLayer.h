// One layer of a music group: a sound name from the catalogue and the volume it plays at.
#pragma once

#include "engine/foundation/CDataDefObject.h"

class CMusicLayer : public CDataDefObject {
public:
    // The volume is kept in [0.01, 1].
    explicit CMusicLayer(float volume = 1.0f, const BXCHAR* fileName = nullptr);
    CMusicLayer(const CMusicLayer& other);
    ~CMusicLayer() override;

    float GetVolume() const { return m_volume; }
    void SetVolume(float volume);
    const BXString& GetFileName() const { return m_fileName; }
    void SetFileName(const BXCHAR* fileName) { m_fileName = fileName ? fileName : BXTEXT(""); }

    // The base's form, then the volume (32-bit float) and the file name (a MemBuffer string).
    void WriteToBuffer(MemBuffer* buffer) override;
    void ReadFromBuffer(MemBuffer* buffer) override;
    CDataDefObject* FindChild(const BXCHAR* elementName, const BXCHAR* internalName) override;
    int AddChild(CDataDefObject* child) override;
    // "InternalName", "FileName" and "Volume" (a whole percentage), without regard to case.
    bool SetElement(const BXCHAR* name, const BXCHAR* value) override;
    bool FinishLoading() override;
    HRESULT Save(const BXCHAR* path) override;

private:
    float m_volume = 1.0f;
    BXString m_fileName;
};
