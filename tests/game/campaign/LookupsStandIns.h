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
    const char* GetSourceName() override { return ""; }
    // The figure's operations the world does not call.
    void SetPartModel(int32_t, const char*) override {}
    void SetPartAttachmentPoint(int32_t, const char*) override {}
    void SetMaterialTexture(int32_t, CTextureWrapper*) override {}
    void SetPartSize(int32_t, float) override {}
    void SetPartGirth(int32_t, float) override {}
    void SetPartHeight(int32_t, float) override {}
    void SetPartLeftRight(int32_t, float) override {}
    void SetPartUpDown(int32_t, float) override {}
    void SetPartInOut(int32_t, float) override {}
    void SetPartFlipped(int32_t, int32_t) override {}
    void SetPartRotation(int32_t, const D3DXMATRIX*) override {}
    int32_t GetPartRotation(int32_t, D3DXMATRIX*) override { return 0; }
    void SetEyeLeftTexture(CTextureWrapper*) override {}
    void SetEyeRightTexture(CTextureWrapper*) override {}
    void SetMouthTexture(CTextureWrapper*) override {}
    void SetEyeLeftTexOffset(float, float) override {}
    void SetEyeRightTexOffset(float, float) override {}
    void SetMouthTexOffset(float, float) override {}
    void SetEyeLeftTexScale(float, float) override {}
    void SetEyeRightTexScale(float, float) override {}
    void SetMouthTexScale(float, float) override {}
    void SetBearded(int32_t) override {}
    void SetLightPos0(float, float, float) override {}
    void SetLightPos1(float, float, float) override {}
    void AddBobPush(float, float) override {}
    void AddBobPushIfBobbing(float, float) override {}
    void SetBobDamping(const D3DXVECTOR3&) override {}
    void SetBobStiffness(const D3DXVECTOR3&) override {}
    void SetBobRange(const D3DXVECTOR3&) override {}
    int32_t PickPart(const D3DXVECTOR3&, const D3DXVECTOR3&) override { return 17; }
    void GetBobPosition(D3DXVECTOR3*) override {}
    void GetBobVelocity(D3DXVECTOR3*) override {}
    void GetBobAcceleration(D3DXVECTOR3*) override {}
    void SetBobPosition(const D3DXVECTOR3&) override {}
    void SetBobVelocity(const D3DXVECTOR3&) override {}
    void SetBobAcceleration(const D3DXVECTOR3&) override {}
    void SetLookAtCamera(int32_t) override {}
    void LookAt(const D3DXVECTOR3*, int32_t) override {}
    void GetFacePosition(D3DXVECTOR3*) override {}
    void SetSourceName(const char*) override {}
    void SetLimitHeadTurn(int32_t) override {}
    void SetHeadTurnSpeed(float) override {}
    void SetShowBody(int32_t) override {}
    void SetShowHead(int32_t) override {}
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
