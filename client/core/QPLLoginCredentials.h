// One login to the platform's web service: login id and password (typed, or enciphered by the
// login cipher), and the user name and e-mail the service returns.
#pragma once

#include <cstdint>
#include <string>

class QPLLoginCredentials {
public:
    QPLLoginCredentials() = default;
    QPLLoginCredentials(const QPLLoginCredentials&) = default;             // deep copies
    QPLLoginCredentials& operator=(const QPLLoginCredentials&) = default;
    ~QPLLoginCredentials() = default;

    // Sets the login id, the password and the flag; UserName and Email stay.
    void Set(const std::u16string& loginID, const std::u16string& password, int32_t isEnciphered);
    // As Set; a null pointer empties its field.
    void SetFromText(const char16_t* loginID, const char16_t* password, int32_t isEnciphered);

    // The same login when the ids are equal ignoring letter case (A-Z) and the passwords are
    // exactly equal (compared in constant time: a cipher text's case is part of its value).
    // The flag, UserName and Email are not compared.
    static bool IsSameLogin(const QPLLoginCredentials& first, const QPLLoginCredentials& second);

    std::u16string LoginID;
    std::u16string Password;
    int32_t IsEnciphered = 0;   // 1: LoginID and Password hold the cipher's Base64 text
    std::u16string UserName;
    std::u16string Email;
};
