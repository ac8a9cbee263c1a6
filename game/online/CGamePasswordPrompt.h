// What the lobby hands the login window's password mode for a private game: the expected
// password (empty: the service or the host checks what the player types), the host address
// without its port, and the game's name.
#pragma once

#include <string>

#include "engine/ui/CMessageData.h"

class CGamePasswordPrompt : public CMessageData {
public:
    CGamePasswordPrompt(const std::string& password, const std::string& hostAddress, const std::string& gameName)
    {
        text1 = password;
        text2 = hostAddress;
        message = gameName;
    }
    const std::string& GetPassword() const { return text1; }
    const std::string& GetHostAddress() const { return text2; }
    const std::string& GetGameName() const { return message; }
};
