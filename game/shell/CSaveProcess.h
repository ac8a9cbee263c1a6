// A process that is written into saved games and read back from them (the scheduled interview
// invitations and street activists); declared here for its users, built with the game flow's
// scheduled processes.
#pragma once

#include "engine/foundation/CProcess.h"

class SaveReader;
class SaveWriter;

class CSaveProcess : public CProcess {
public:
    explicit CSaveProcess(int type);
    // Write the process to a saved game / read it back; false in this base.
    virtual bool Save(SaveWriter& out);
    virtual bool Load(SaveReader& in);
};
