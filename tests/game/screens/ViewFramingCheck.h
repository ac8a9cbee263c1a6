// A details view's close-up of a state and the model standing on it, as the player sees it.
#pragma once

#include <string>

class CSceneViewWindow;
namespace roads {
class ProgramDriver;
}

// The state and the model (the view's scene node named starting with `modelName`) project whole
// inside the view, and the model stands on the state's top (its foot neither under the surface nor
// floating above it). Waits for both to have loaded.
void ExpectStateModelFramed(roads::ProgramDriver& driver, CSceneViewWindow* view, const std::string& modelName,
                            const std::string& step);
