// Geometry expressions of layout objects ("System.ScreenWidth - 40"): evaluated once while the
// layout's records are built, and again against live windows after the screen size changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/WinTypes.h"

struct UiObjectRecord;
class MWin;

// The game's default display size, the smallest it runs on and the size its layouts are drawn
// for.
constexpr int32_t kDefaultLayoutScreenWidth = 1024;
constexpr int32_t kDefaultLayoutScreenHeight = 768;

// The screen size the "System.ScreenWidth" and "System.ScreenHeight" variables read: the
// window host's. Without a host, or while the host knows no size yet, the default display size:
// a layout that places its rows by the screen's height must still place them on a screen (at
// 0 x 0 a bottom row "System.ScreenHeight-64" would stand above the window's top).
SIZE GetLayoutScreenSize();

// Evaluates one expression into the record's attribute ("WIDTH", "HEIGHT", "LEFT", "RIGHT",
// "TOP", "BOTTOM" or "ROTATION"; any other attribute stores nothing). Variables are whole
// names compared without regard to case; the parent's ("Object.Parent.Object.Width", ...) read
// the parent record, zeros without one. The result is the evaluated integer (0 for none).
int32_t EvaluateLayoutExpression(const char* attribute, const char* expression, UiObjectRecord& record,
                                 const UiObjectRecord* parent);

// Evaluates the record's kept position expressions against the window and its parent (exact
// names, longest first) and moves and sizes the window.
void ReapplyLayoutExpressions(const UiObjectRecord& record, MWin* window);

// For the window and then, recursively, each of its children in order: the record named like
// the window (without regard to case) is applied to it; a window without a record is not
// descended into.
void ApplyRecordsByName(const std::vector<UiObjectRecord>& records, MWin* window);
