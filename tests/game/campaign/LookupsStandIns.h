// Recording stand-ins for the scene, the map display, the resource manager and the shell's
// icon-only switch, which the world's game objects reach.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/render/CTextureWrapper.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/candidate/ICandidateGraphic.h"
#include "tests/engine/scene/SceneNodeDouble.h"

class CCandidateConfig;

namespace lookupstest {

// A graphic node that answers the game-object-graphic interface, the candidate-figure interface,
// both or neither, and keeps what was set through them.
class RecordingGraphic : public bxtest::SceneNodeDouble<ISceneNode>, public IGameObjectGraphic, public ICandidateGraphic {
public:
    RecordingGraphic(bool material, bool figure) : answersMaterial(material), answersFigure(figure) {}
    ~RecordingGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return ++refs; }
    LONG Release() override;
    LONG GetRefCount() override { return refs; }

    void SetTexture(int32_t index, CTextureWrapper* texture) override;
    void SetOutlineWidths(float nearWidth, float farWidth) override { outline = {nearWidth, farWidth}; }
    // The rest of the graphic's interface, unused by the world.
    void SetColor(int32_t, float, float, float, float) override {}
    void SetLightPosition0(float, float, float) override {}
    void SetLightPosition1(float, float, float) override {}
    void SetLightDiffuse0(float, float, float) override {}
    void SetDiffuseColor(float, float, float, float) override {}
    bool IsReady() override { return true; }
    void SetModelName(const char*) override {}
    const char* GetModelName() override { return ""; }
    int32_t GetKind() override { return 0; }
    ISkinnedModel* GetModel() override { return nullptr; }
    bool SetModelValue(const char*, float) override { return false; }
    const char* GetConfigFile() override { return ""; }
    void SetMaterialColor(int32_t slot, float r, float g, float b, float a) override { colours[slot] = {r, g, b, a}; }
    void SetLightDiffuse1(float r, float g, float b) override { light1 = {r, g, b}; }
    void SetAmbientColor(float r, float g, float b, float a) override { ambient = {r, g, b, a}; }
    void SetOutlineWidthRange(float fullZoom, float noZoom) override { outlineRange = {fullZoom, noZoom}; }

    bool answersMaterial;
    bool answersFigure;
    LONG refs = 0;
    std::array<float, 2> outline{-1.0f, -1.0f};
    std::array<float, 2> outlineRange{-1.0f, -1.0f};
    std::array<float, 3> light1{-1.0f, -1.0f, -1.0f};
    std::array<float, 4> ambient{-1.0f, -1.0f, -1.0f, -1.0f};
    std::map<int32_t, std::array<float, 4>> colours;
    std::map<int32_t, CTextureWrapper*> textures;   // one reference each
    int textureCalls = 0;
};

// A texture that knows its file.
class NamedTexture : public CTextureWrapper {
public:
    explicit NamedTexture(std::string f) : file(std::move(f)) {}
    std::string file;
};

struct MapDisplayCall {
    int32_t kind;
    CCandidateConfig* config;
    int32_t slotA, slotB;
};

struct ObjectRecord {
    std::string name;
    int32_t templateIndex;
    bool makeCopy;
};

struct Recorder {
    int32_t iconOnlyMode = 0;
    bool mapDisplayExists = true;
    bool resourceManagerExists = true;
    bool failCreate = false;             // CreateObject answers -1
    bool loseObjects = false;            // GetObject answers null
    std::vector<MapDisplayCall> mapDisplayCalls;
    std::vector<RecordingGraphic*> madeGraphics;   // by the map display, one reference each
    std::vector<std::string> textureLookups;       // file names asked of the resource manager
    std::vector<std::array<int32_t, 4>> textureArgs;   // create, defer, warn, mip levels
    std::vector<ObjectRecord> createdObjects;
    int managersAlive = 0;
    int objectsAlive = 0;
};

Recorder& Record();
// Back to the defaults; releases the map display's graphics.
void ResetRecorder();
// The stand-in list's template of a kind (no reference added), null when none.
ISceneNode* TemplateOf(int32_t kind);

}  // namespace lookupstest
