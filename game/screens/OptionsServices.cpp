// The options screen's outside services: none until the program installs its own.
#include "game/screens/OptionsServices.h"

namespace {

OptionsServices& Services()
{
    static OptionsServices services;
    return services;
}

}   // namespace

OptionsServices& GetOptionsServices() { return Services(); }
void ResetOptionsServices() { Services() = OptionsServices{}; }
