// What a player can read on the shown screens, checked against their layouts: every drawn text's
// glyph box (as the font engine measures it; a list's rows and a drop-down's field too) lies within
// its control less the inset its layout record gives (the font object's offset, the picture's
// frame), centred where the layout centres it; a text that starts on a framed panel stays inside
// the panel's border; no two texts of a screen overlap (an open drop-down's rows cover what lies
// under them); no drawn control leaves the display; no button drawn as a stretched frame with a
// caption font shows none.
#pragma once

#include <string>
#include <vector>

class MWin;

namespace roads {

class ScreenTextCheck {
public:
    ScreenTextCheck(int displayWidth, int displayHeight) : width_(displayWidth), height_(displayHeight) {}

    // The faults of every shown window under the root, each naming the screen, the control and
    // the rectangles; step names the moment for the messages.
    std::vector<std::string> Check(const std::string& step) const;
    // The texts drawn in the window's tree (shown controls only), for checks of one screen.
    static std::vector<std::string> ShownTexts(MWin* window);

private:
    int width_, height_;
};

}  // namespace roads
