// The candidate figures a player sees in the 3-D views of the shown screens, checked for standing
// clear of each other: each figure's bounds, projected through its view's camera and cut to the
// view, must not cover another figure's of the same view (a figure drawn into another shows two
// heads on one body), and no figure's head may leave the top of its view. Where a view shows its
// figures whole or not at all, none may stand across its left or right edge either.
#pragma once

#include <string>
#include <vector>

namespace roads {

class FigureOverlapCheck {
public:
    // The faults of every shown 3-D view under the root, each naming the screen, the view, the
    // two figures and their rectangles on screen; step names the moment for the messages.
    static std::vector<std::string> Check(const std::string& step);
    // The figures of the shown 3-D views that stand across their view's left or right edge.
    static std::vector<std::string> SideCuts(const std::string& step);
    // The figures of the shown 3-D views that stand partly under the panel (left, top, right,
    // bottom on screen): half a figure beside a sheet. Wholly under it or clear of it is fine.
    static std::vector<std::string> PartlyUnder(const std::string& step, const int panel[4], const std::string& what);
    // How many candidate figures the shown 3-D views show (inside their views).
    static int ShownFigures();
};

}  // namespace roads
