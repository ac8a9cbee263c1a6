// The optional animation core a component factory may supply (this program's factory supplies
// none; the slot stays for other factories).
#pragma once

#include "engine/render/ICoreUnknown.h"

class IAnimationCore : public ICoreUnknown {
public:
    ~IAnimationCore() override = default;
};
