// The small 3-D picture an action dialog shows of what the player is about to buy: the state
// where the candidate stands, drawn from the map's own state graphic over the scenario's map
// background, with the game object (ad piece or building) standing on it. The dialog owns one
// per view; the view's scene holds the nodes as well.
#pragma once

#include <cstdint>
#include <string>

class CBackgroundNode;
class CGameObjectGraphic;
class CSceneViewWindow;
class CStateRenderNode;
class ISceneNode;
class classEditFieldWin;

class CActionPreview {
public:
    // The look of one dialog's preview.
    struct Look {
        float eye[3];
        float pitch, yaw, distance;
        float drop;                 // the state's height offset and the object's drop
        int32_t objectKind;
        bool ownLighting;           // else the lights the graphic was made with
        float light1[3], light2[3], lightColour[3];
        bool objectBeforeState;     // the order the nodes are added in
    };

    CActionPreview() = default;
    ~CActionPreview();
    CActionPreview(const CActionPreview&) = delete;
    CActionPreview& operator=(const CActionPreview&) = delete;

    // Takes the dialog's view control, places the camera, colours the scene and adds the
    // background and state nodes. Nothing without a view control.
    void SetUp(classEditFieldWin& dialog, int32_t control, const Look& look);
    // The state where the local player's candidate stands: the map display's current state
    // graphic (its highlight off, so the state shows in its own colour) and the state index.
    // Without a map display only the index changes.
    void RefreshState();
    // Replaces the game object by a new one of the model under "gfx/Map_Data/icons/", in the
    // local player's party colour, with the texture when one is given. Empty model: none.
    void ReplaceObject(const std::string& model, const std::string& texture, const char* name);
    // Removes the game object from the view.
    void RemoveObject();
    // Lets the player turn the picture with the mouse (or not).
    void SetMouseTurning(bool on);
    // One step of the camera's yaw towards the rest yaw (a fraction of the way), pitch kept.
    void EaseYawTowards(float rest, float fraction);
    float GetYaw() const;

    CSceneViewWindow* GetView() const { return m_view; }
    ISceneNode* GetGameObject() const;
    const std::string& GetObjectModel() const { return m_model; }
    int32_t GetStateIndex() const;
    // Nodes the view holds (background, state and the object when there is one).
    size_t GetViewNodeCount() const;

private:
    CSceneViewWindow* m_view = nullptr;
    CStateRenderNode* m_state = nullptr;         // one reference
    CBackgroundNode* m_background = nullptr;     // one reference
    CGameObjectGraphic* m_object = nullptr;      // one reference
    std::string m_model;
    Look m_look{};
};
