// Semantic binding of the effect-script engine: the known semantics, the parameter forms each
// accepts, and the values written into an effect's parameters before its script runs.
#include <cmath>

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CScene.h"
#include "engine/scene/DXSASUtility.h"
#include "engine/scene/GeometryHelpers.h"
#include "engine/scene/ISceneNode.h"

namespace {

// Turns the semantic names of effect parameters into numbers, checks that a parameter has a form
// its semantic can take, and writes the current matrices, screen size, times, bounds, mouse and
// camera values into a loaded effect. A name becomes its index in the table below, and that index
// selects the case in the type check and in PreEffectRender. PreEffectRender walks the effect's
// parameters, looks up the semantic number stored for each and sets the matching value, passing
// user-defined semantics on to ApplyUserDefinedSemantic. The first failure ends the walk.
constexpr const char* kSemantics[] = {
    "diffuse", "specular", "ambient", "specularpower", "emissive", "normal", "height", "refraction", "opacity",
    "environment", "environmentnormal", "fresnel", "world", "worldinverse", "worldinversetranspose", "worldview",
    "worldviewinverse", "worldviewinversetranspose", "worldviewprojection", "worldviewprojectioninverse",
    "worldviewprojectioninversetranspose", "view", "viewprojection", "viewinverse", "viewinversetranspose",
    "viewprojectioninverse", "viewprojectioninversetranspose", "viewportpixelsize", "viewportclipping", "projection",
    "projectioninverse", "projectioninversetranspose", "texturematrix", "time", "lasttime", "elapsedtime", "position",
    "direction", "boundingcenter", "boundingsphereradius", "boundingboxsize", "boundingboxmin", "boundingboxmax",
    "lightprojection", "attenuation", "rendercolortarget", "renderdepthstenciltarget", "random", "unitsscale",
    "standardsglobal", "worldviewtranspose", "viewprojectiontranspose", "worldtranspose", "viewtranspose",
    "lightumbra", "lightpenumbra", "lightrange", "lightfalloff", "mouseposition", "leftmousedown", "rightmousedown",
    "cameraposition", "fxcomposer_resetpulse", "projectiontranspose", "worldviewprojectiontranspose",
};
// The table and the enum below are one list kept twice: the position of a name is its enum value,
// so "world" at index 12 is kWorld and the last name, at 64, is kWorldViewProjectionTranspose. The
// assertion notices a changed count but not a changed order. The functions that use 65 as their
// bound need the same edit when a name is added.
static_assert(sizeof kSemantics / sizeof kSemantics[0] == 65);

// The first value is fixed at 0 and the rest count up from it, so an entry put into only one of
// the two lists shifts all later numbers away from their names.
enum Semantic : int32_t {
    kDiffuse = 0, kSpecular, kAmbient, kSpecularPower, kEmissive, kNormal, kHeight, kRefraction, kOpacity,
    kEnvironment, kEnvironmentNormal, kFresnel, kWorld, kWorldInverse, kWorldInverseTranspose, kWorldView,
    kWorldViewInverse, kWorldViewInverseTranspose, kWorldViewProjection, kWorldViewProjectionInverse,
    kWorldViewProjectionInverseTranspose, kView, kViewProjection, kViewInverse, kViewInverseTranspose,
    kViewProjectionInverse, kViewProjectionInverseTranspose, kViewportPixelSize, kViewportClipping, kProjection,
    kProjectionInverse, kProjectionInverseTranspose, kTextureMatrix, kTime, kLastTime, kElapsedTime, kPosition,
    kDirection, kBoundingCenter, kBoundingSphereRadius, kBoundingBoxSize, kBoundingBoxMin, kBoundingBoxMax,
    kLightProjection, kAttenuation, kRenderColorTarget, kRenderDepthStencilTarget, kRandom, kUnitsScale,
    kStandardsGlobal, kWorldViewTranspose, kViewProjectionTranspose, kWorldTranspose, kViewTranspose, kLightUmbra,
    kLightPenumbra, kLightRange, kLightFalloff, kMousePosition, kLeftMouseDown, kRightMouseDown, kCameraPosition,
    kResetPulse, kProjectionTranspose, kWorldViewProjectionTranspose,
};

// The render-state manager's matrix of a matrix semantic; null for any other semantic.
const D3DXMATRIX* StateMatrix(CRenderStateManager* s, int32_t semantic)
{
    // Texture matrix and light projection have no case here although IsMatrixSemantic accepts
    // them. They yield null, and PreEffectRender then leaves the parameter's value alone.
    switch (semantic) {
    case kWorld: return s->GetWorld();
    case kWorldInverse: return s->GetWorldInverse();
    case kWorldInverseTranspose: return s->GetWorldInverseTranspose();
    case kWorldView: return s->GetWorldView();
    case kWorldViewInverse: return s->GetWorldViewInverse();
    case kWorldViewInverseTranspose: return s->GetWorldViewInverseTranspose();
    case kWorldViewProjection: return s->GetWorldViewProjection();
    case kWorldViewProjectionInverse: return s->GetWorldViewProjectionInverse();
    case kWorldViewProjectionInverseTranspose: return s->GetWorldViewProjectionInverseTranspose();
    case kView: return s->GetView();
    case kViewProjection: return s->GetViewProjection();
    case kViewInverse: return s->GetViewInverse();
    case kViewInverseTranspose: return s->GetViewInverseTranspose();
    case kViewProjectionInverse: return s->GetViewProjectionInverse();
    case kViewProjectionInverseTranspose: return s->GetViewProjectionInverseTranspose();
    case kProjection: return s->GetProjection();
    case kProjectionInverse: return s->GetProjectionInverse();
    case kProjectionInverseTranspose: return s->GetProjectionInverseTranspose();
    case kWorldViewTranspose: return s->GetWorldViewTranspose();
    case kViewProjectionTranspose: return s->GetViewProjectionTranspose();
    case kWorldTranspose: return s->GetWorldTranspose();
    case kViewTranspose: return s->GetViewTranspose();
    case kProjectionTranspose: return s->GetProjectionTranspose();
    case kWorldViewProjectionTranspose: return s->GetWorldViewProjectionTranspose();
    default: return nullptr;
    }
}

// Covers the 24 semantics that StateMatrix can answer, plus texture matrix and light projection. A
// new state matrix needs a case in both functions: without one here, PreEffectRender would send it
// to its switch, where nothing sets it.
bool IsMatrixSemantic(int32_t semantic)
{
    switch (semantic) {
    case kWorld: case kWorldInverse: case kWorldInverseTranspose: case kWorldView: case kWorldViewInverse:
    case kWorldViewInverseTranspose: case kWorldViewProjection: case kWorldViewProjectionInverse:
    case kWorldViewProjectionInverseTranspose: case kView: case kViewProjection: case kViewInverse:
    case kViewInverseTranspose: case kViewProjectionInverse: case kViewProjectionInverseTranspose: case kProjection:
    case kProjectionInverse: case kProjectionInverseTranspose: case kWorldViewTranspose: case kViewProjectionTranspose:
    case kWorldTranspose: case kViewTranspose: case kProjectionTranspose: case kWorldViewProjectionTranspose:
    case kTextureMatrix: case kLightProjection:
        return true;
    default: return false;
    }
}

// Accepts a scalar or a single row of exactly the given width. A float4 described as 1 row and 4
// columns passes for 4, while a 4x4 matrix fails on its rows.
bool IsFloat(const GFXParameterDesc* d, uint32_t columns)
{
    return d->parameterType == kDXSASTypeFloat && d->rows <= 1 && d->columns == columns;
}

} // namespace

// Searches the table from the front, ignoring the case of ASCII letters, and returns the index as
// the semantic number: "Time" gives 33. A null name and an unknown name give the same answer, so a
// caller cannot tell them apart.
int32_t GetDXSASSemanticFromString(const char* name)
{
    if (!name) return kDXSASNoSemantic;
    for (int32_t i = 0; i < 65; ++i)
        if (DXSASEqualNoCase(name, kSemantics[i])) return i;
    return kDXSASNoSemantic;
}

// The reverse of GetDXSASSemanticFromString. Numbers outside 0..64 have no table entry and give
// null, so the result needs a test before it is printed.
const char* GetDXSASSemanticName(int32_t semantic)
{
    return semantic >= 0 && semantic < 65 ? kSemantics[semantic] : nullptr;
}

// The result is the position in the small table inside: "slider" is 1, "color" 2 and "numeric" 3.
// A null, empty or unknown name falls back to 0, the same number as "none".
int32_t GetDXSASUIWidgetTypeFromString(const char* name)
{
    if (!name || !*name) return 0;
    constexpr const char* kWidgets[] = {"none", "slider", "color", "numeric"};
    for (int32_t i = 0; i < 4; ++i)
        if (DXSASEqualNoCase(name, kWidgets[i])) return i;
    DebugTrace("DXSASUIWidgetTypes WARNING: Unrecognized widget type %s in GetDXSASUIWidgetTypeFromString", name);
    return 0;
}

// Answers 1 when the described parameter can hold the value of the semantic and 0 otherwise. It
// looks only at type, rows and columns and never touches the parameter itself.
int32_t DXSASTypeCheck(int32_t semantic, const GFXParameterDesc* d)
{
    if (!d) {
        WriteDebugLogMessage("CDXSASUtility ERROR: Type-checking failed because parameters were invalid");
        return 0;
    }
    const bool texture = IsDXSASTextureType(d->parameterType);
    // A matrix needs more than one row and more than one column, so 3x3 and 4x4 both pass, while a
    // float4 with one row does not. This is the only test applied to matrix semantics, which are
    // answered before the switch.
    const bool matrix = d->parameterType == kDXSASTypeFloat && d->rows > 1 && d->columns > 1;
    if (IsMatrixSemantic(semantic)) return matrix;
    switch (semantic) {
    case kViewportPixelSize: return IsFloat(d, 2);
    case kViewportClipping: return IsFloat(d, 4);
    case kTime: case kLastTime: case kElapsedTime: case kUnitsScale: case kStandardsGlobal: case kLightUmbra:
    case kLightPenumbra: case kLightRange:
        return IsFloat(d, 1);
    case kBoundingCenter: case kBoundingBoxSize: case kBoundingBoxMin: case kBoundingBoxMax: case kMousePosition:
    case kCameraPosition: case kPosition: case kDirection: case kAttenuation:
        return IsFloat(d, 3);
    // Both widths are allowed because PreEffectRender writes as many copies of the radius as the
    // parameter has columns.
    case kBoundingSphereRadius: return IsFloat(d, 1) || IsFloat(d, 3);
    // Floats of one to four columns and single integers are the two forms that the random case of
    // PreEffectRender can fill. Any other form would end its walk with a failure, so the two
    // places must agree.
    case kRandom:
        return (d->parameterType == kDXSASTypeFloat && d->rows <= 1 && d->columns >= 1 && d->columns <= 4) ||
               (d->parameterType == kDXSASTypeInt && d->rows <= 1 && d->columns == 1);
    case kResetPulse: return d->parameterType == kDXSASTypeBool && d->rows <= 1 && d->columns == 1;
    case kDiffuse: case kSpecular: case kAmbient: case kEmissive: return IsFloat(d, 3) || IsFloat(d, 4) || texture;
    case kSpecularPower: return IsFloat(d, 1) || IsFloat(d, 3) || IsFloat(d, 4);
    case kNormal: case kHeight: case kRefraction: case kOpacity: case kEnvironment: case kEnvironmentNormal:
    case kRenderColorTarget: case kRenderDepthStencilTarget:
        return texture;
    case kFresnel: case kLightFalloff: case kLeftMouseDown: case kRightMouseDown: return IsFloat(d, 4);
    case kDXSASNoSemantic: return 0;   // a semantic the table does not name
    // The table knows nothing about the form of a user-defined semantic, so every parameter
    // passes. Which setter is used depends later on the kind registered with the semantic.
    case kDXSASUserSemantic: return 1;
    default: return 0;
    }
}

// Writes a registered value through the setter that belongs to its kind, not to the parameter's
// own type. It returns 0 for a null argument or a setter that fails, which makes PreEffectRender
// stop, and 1 otherwise.
int32_t CDXSASEngine::ApplyUserDefinedSemantic(CDXSASUserDefinedSemantic* semantic, IGFXEffect* effect,
                                               IGFXEffectParameter* parameter)
{
    if (!semantic || !effect || !parameter) {
        DebugTrace("CDXSASEngine WARNING: Invalid parameters passed to ApplyUserDefinedSemantic");
        return 0;
    }
    const float* v = semantic->value;
    HRESULT hr = S_OK;
    switch (semantic->kind) {
    case CDXSASUserDefinedSemantic::kBool: hr = parameter->SetBool(v[0] != 0.0f); break;
    // Values are stored as floats for all kinds, so an integer is cut towards zero: 2.9 becomes 2
    // and -2.9 becomes -2.
    case CDXSASUserDefinedSemantic::kInteger: hr = parameter->SetInt(static_cast<INT>(std::trunc(v[0]))); break;
    case CDXSASUserDefinedSemantic::kFloat: hr = parameter->SetFloat(v[0]); break;
    case CDXSASUserDefinedSemantic::kFloat2: hr = parameter->SetFloatArray(v, 2); break;
    case CDXSASUserDefinedSemantic::kFloat3: hr = parameter->SetFloatArray(v, 3); break;
    case CDXSASUserDefinedSemantic::kFloat4: {
        const D3DXVECTOR4 vector(v[0], v[1], v[2], v[3]);
        hr = parameter->SetVector(&vector);
        break;
    }
    // A kind without a setter leaves the parameter unchanged and still counts as handled, so one
    // odd registration does not keep the remaining parameters from being set.
    default:
        DebugTrace("CDXSASEngine WARNING: Unknown value type %ld for semantic %s in ApplyUserDefinedSemantic",
                   static_cast<long>(semantic->kind), semantic->name.c_str());
        return 1;
    }
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ApplyUserDefinedSemantic failed to set parameter");
        return 0;
    }
    return 1;
}

// Returns 1 when the walk is complete and 0 after a logged failure; only a missing scene, effect
// or host gives an error HRESULT. SUCCEEDED is true for both 0 and 1, so the exact value has to be
// compared to tell them apart. Parameters set before a failure keep their new values, since
// nothing is rolled back.
HRESULT CDXSASEngine::PreEffectRender(CScene* scene, CDXSASEffect* dxsasEffect)
{
    if (!scene || !dxsasEffect) return E_INVALIDARG;
    IDrawManagerHost* host = GetDrawManagerHost();
    if (!host) return E_FAIL;
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) {
        WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get the render state manager.");
        return 0;
    }
    CEffectWrapper* wrapper = dxsasEffect->GetEffectWrapper();
    if (!wrapper) {
        WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get effect wrapper from DXSAS effect");
        return 0;
    }
    // An effect that is not loaded has no parameters to fill, which counts as success and not as a
    // failure.
    if (!wrapper->IsLoaded()) return 1;
    IGFXEffect* effect = wrapper->GetEffect(false);
    GFXEffectDesc desc{};
    if (!effect || FAILED(effect->GetDesc(&desc))) {
        WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get effect from effect wrapper");
        return 0;
    }
    // A missing draw manager is tolerated here and leaves both sizes at 0. The pixel size is then
    // written as 0, 0 and the mouse position as zeros, while viewport clipping tests the manager
    // itself and stops.
    CDrawManager* manager = GetDrawManager();
    int32_t screenWidth = 0, screenHeight = 0;
    if (manager) manager->GetScreenSize(&screenWidth, &screenHeight);
    const int32_t scriptClass = dxsasEffect->GetScriptClass();
    // Bounds are taken from the root node, so they cover the scene and not a single object. For
    // other script classes the node stays null, and a parameter that asks for bounds ends the walk
    // in the bounds helper below.
    ISceneNode* boundsNode =
        scriptClass == kDXSASClassScene || scriptClass == kDXSASClassSceneOrObject ? scene->GetRootNode() : nullptr;

    // The same index selects the parameter in the effect and its record in the script effect, so
    // the records must be kept in the order of the effect's own parameters.
    for (uint32_t i = 0; i < desc.parameters; ++i) {
        IGFXEffectParameter* parameter = effect->GetParameter(i);
        if (!parameter) {
            WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get parameter handle for parameter %ld",
                                 static_cast<long>(i));
            return 0;
        }
        GFXParameterDesc pd{};
        if (FAILED(effect->GetParameterDesc(parameter, &pd))) {
            parameter->Release();
            WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get parameter description for parameter %ld",
                                 static_cast<long>(i));
            return 0;
        }
        parameter->Release();   // the effect's list keeps it
        CDXSASParamInfo* info = dxsasEffect->GetParamInfo(i);
        if (!info) {
            WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to get parameter info for parameter %s", pd.name);
            return 0;
        }
        // The number is copied out before the reference is given back, so nothing below needs the
        // record and no later exit has to release it.
        const int32_t semantic = info->semantic;
        info->Release();
        // Logs the text with the parameter's name in place of its %s and yields 0, so a case can
        // report and leave the function in one return statement.
        auto fail = [&](const char* text) {
            WriteDebugLogMessage(text, pd.name);
            return 0;
        };
        // Matrices are handled before the switch, and the continue keeps them out of it. When
        // StateMatrix has nothing to offer, the parameter is skipped without a message.
        if (IsMatrixSemantic(semantic)) {
            if (const D3DXMATRIX* m = StateMatrix(states, semantic))
                if (FAILED(parameter->SetMatrix(m))) return fail("CDXSASEngine ERROR: PreEffectRender could not set matrix for parameter %s");
            continue;
        }
        auto setFloats = [&](const float* v, uint32_t n) { return SUCCEEDED(parameter->SetFloatArray(v, n)); };
        // The box belongs to one pass of the loop and is filled by the bounds helper through its
        // reference capture. A case may read it only after bounds has returned true.
        CBoundBox box;
        // Checks in turn the script class, the node and the node's box, and logs the first that is
        // missing. The two texts let the sphere radius report its own wording; the cases only have
        // to return 0 when this gives false.
        auto bounds = [&](const char* noNode, const char* noBox) -> bool {
            if (scriptClass != kDXSASClassScene && scriptClass != kDXSASClassSceneOrObject) {
                WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed to set bounding box size for parameter %s",
                                     pd.name);
                return false;
            }
            if (!boundsNode) {
                WriteDebugLogMessage(noNode, pd.name);
                return false;
            }
            if (!boundsNode->GetBounds(&box)) {
                WriteDebugLogMessage(noBox, pd.name);
                return false;
            }
            return true;
        };
        const char* kNoNode = "CDXSASEngine ERROR: PreEffectRender failed to find a suitable scene node to get a bound box for parameter %s";
        const char* kNoBox = "CDXSASEngine ERROR: PreEffectRender failed to get bound box of node for parameter %s";
        switch (semantic) {
        case kViewportPixelSize: {
            // The engine's stored viewport size is refreshed as a side effect, and within this
            // function only when an effect has a parameter with this semantic.
            m_viewportWidth = static_cast<float>(screenWidth);
            m_viewportHeight = static_cast<float>(screenHeight);
            const float v[2] = {m_viewportWidth, m_viewportHeight};
            if (!setFloats(v, 2)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set value for viewport pixel size for parameter %s");
            break;
        }
        case kViewportClipping: {
            if (!manager) {
                WriteDebugLogMessage("CDXSASEngine ERROR: PreEffectRender failed because draw manager was invalid");
                return 0;
            }
            CCamera* camera = scene->GetRenderCamera();
            if (!camera) return fail("CDXSASEngine ERROR: PreEffectRender failed to get active camera from scene for parameter %s");
            const D3DXVECTOR4 v(camera->GetNearPlane(), camera->GetFarPlane(), camera->GetFieldOfView(),
                                camera->GetFieldOfView() * camera->GetAspectRatio());
            if (FAILED(parameter->SetVector(&v))) return fail("CDXSASEngine ERROR: PreEffectRender failed to set viewport clipping data for parameter %s");
            break;
        }
        case kTime:
            if (FAILED(parameter->SetFloat(scene->GetTotalTime()))) return fail("CDXSASEngine ERROR: PreEffectRender failed to set time for parameter %s");
            break;
        case kLastTime:
            // The time of the previous frame is derived rather than stored: with a total of 10.0
            // and a last step of 0.25 seconds the parameter receives 9.75.
            if (FAILED(parameter->SetFloat(scene->GetTotalTime() - scene->GetLastElapsed())))
                return fail("CDXSASEngine ERROR: PreEffectRender failed to set last frame time for parameter %s");
            break;
        case kElapsedTime:
            if (FAILED(parameter->SetFloat(scene->GetLastElapsed()))) return fail("CDXSASEngine ERROR: PreEffectRender failed to set elapsed time for parameter %s");
            break;
        case kBoundingCenter: {
            if (!bounds(kNoNode, kNoBox)) return 0;
            D3DXVECTOR3 c;
            box.GetCenter(&c);
            const float v[3] = {c.x, c.y, c.z};
            if (!setFloats(v, 3)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set bounding box size for parameter %s");
            break;
        }
        case kBoundingSphereRadius: {
            if (!bounds("CDXSASEngine ERROR: PreEffectRender failed to find a suitable scene node for calculating bound sphere radius for parameter %s",
                        "CDXSASEngine ERROR: PreEffectRender failed to get bound box of node for bound sphere radius for parameter %s"))
                return 0;
            // The largest of the three extents stands for the radius: extents of 2, 5 and 3 give
            // 5. The value is repeated three times so that one array serves both a float and a
            // float3.
            const float r = std::max({box.GetExtent(0), box.GetExtent(1), box.GetExtent(2)});
            const float v[3] = {r, r, r};
            if (pd.columns == 1 || pd.columns == 3)
                if (!setFloats(v, pd.columns)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set bounding sphere radius for parameter %s");
            break;
        }
        case kBoundingBoxSize: {
            if (!bounds(kNoNode, kNoBox)) return 0;
            const float v[3] = {box.GetExtent(0), box.GetExtent(1), box.GetExtent(2)};
            if (!setFloats(v, 3)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set bounding box size for parameter %s");
            break;
        }
        case kBoundingBoxMin:
        case kBoundingBoxMax: {
            if (!bounds(kNoNode, kNoBox)) return 0;
            // Minimum and maximum share one body, and the semantic picks the corner. The reference
            // points into box, which outlives the copy made on the next line.
            const D3DXVECTOR3& c = semantic == kBoundingBoxMin ? box.GetMin() : box.GetMax();
            const float v[3] = {c.x, c.y, c.z};
            if (!setFloats(v, 3)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set bounding box min for parameter %s");
            break;
        }
        case kRandom: {
            HRESULT hr = E_FAIL;
            if (pd.parameterType == kDXSASTypeInt && pd.columns == 1) {
                hr = parameter->SetInt(static_cast<INT>(RandomFloatInRange(0.0f, 1.0f)));
            } else if (pd.parameterType == kDXSASTypeFloat && pd.columns >= 1 && pd.columns <= 4) {
                float v[4];
                // Each component gets its own draw, so a float3 receives three separate numbers
                // and not one number repeated. The enclosing test on the columns keeps the index
                // inside the four elements.
                for (uint32_t c = 0; c < pd.columns; ++c) v[c] = RandomFloatInRange(0.0f, 1.0f);
                hr = parameter->SetFloatArray(v, pd.columns);
            }
            if (FAILED(hr)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set random value for parameter %s");
            break;
        }
        case kUnitsScale:
            if (FAILED(parameter->SetFloat(1.0f))) return fail("CDXSASEngine ERROR: PreEffectRender failed to set units scale for parameter %s");
            break;
        case kMousePosition: {
            int16_t x = 0, y = 0;
            host->GetMousePosition(&x, &y);
            // The position is scaled by the screen size, so x = 400 on a screen 800 wide gives
            // 0.5. The zero tests avoid a division by zero when no screen size is known, and the
            // third component is always 0.
            const float v[3] = {screenWidth ? static_cast<float>(x) / static_cast<float>(screenWidth) : 0.0f,
                                screenHeight ? static_cast<float>(y) / static_cast<float>(screenHeight) : 0.0f, 0.0f};
            if (!setFloats(v, 3)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set mouse position vector for parameter %s");
            break;
        }
        case kCameraPosition: {
            CCamera* camera = scene->GetRenderCamera();
            if (!camera) return fail("CDXSASEngine ERROR: PreEffectRender failed to get camera from scene for parameter %s");
            D3DXVECTOR3 eye;
            camera->GetEye(&eye);
            const float v[3] = {eye.x, eye.y, eye.z};
            if (!setFloats(v, 3)) return fail("CDXSASEngine ERROR: PreEffectRender failed to set camera position vector for parameter %s");
            break;
        }
        case kResetPulse:
            // The flag is only read here and not cleared, so every effect bound while it is set
            // sees the pulse.
            if (FAILED(parameter->SetBool(m_resetPulse ? 1 : 0))) return fail("CDXSASEngine ERROR: PreEffectRender failed to set reset pulse for parameter %s");
            break;
        case kDXSASUserSemantic:
            // The lookup uses the semantic text of the parameter, because the number only says
            // that it is user-defined. A text that finds no registration is not an error, and the
            // parameter keeps its value.
            if (CDXSASUserDefinedSemantic* user = FindUserDefinedSemantic(pd.semantic))
                if (!ApplyUserDefinedSemantic(user, effect, parameter))
                    return fail("CDXSASEngine ERROR: PreEffectRender failed to set user-defined parameter %s");
            break;
        // Semantics without a case, such as the textures, the light values and the mouse buttons,
        // are left as they are and do not stop the walk.
        default: break;
        }
    }
    return 1;
}
