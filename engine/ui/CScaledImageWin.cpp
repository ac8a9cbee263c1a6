// The scaled image window.
#include "engine/ui/CScaledImageWin.h"

CScaledImageWin::CScaledImageWin(MWin* parent) : MWin(parent) { m_name = "Scaled Image Win"; }
