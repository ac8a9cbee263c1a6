// A window of the window toolkit (declared here for the renderer core's texture-pack task; the
// toolkit builds it).
#pragma once

class MWin {
public:
    // The notice of the texture-pack task: the pack this window asked for has loaded.
    void SetPackLoaded(int loaded);
};
