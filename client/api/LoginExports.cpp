// The exports that log a user in and out, tell who is logged in, check and create accounts,
// send a program's own request and drive the overlay's login dialog.
#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"
#include "client/api/OverlayBinding.h"
#include "client/core/LoginCallbackSlot.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Turns the account and session exports into calls on the current client. Narrow and wide forms
// convert their texts with TextArg and meet in one shared helper, and texts go back to the program
// through TextResult. Login, automatic login, the name check and account creation first clear the
// last error, then pass the client's result through Outcome, which turns 0 into 1 and keeps any
// other result as the last error. The two overlay exports bypass the client and call functions
// looked up by name.
void ClearLastError()
{
    QPLSetLastError(0);
    QPLSetLastErrorMessageW(nullptr);
}

// 1 for a result of 0; otherwise the result becomes the last error and 0 is returned.
int32_t Outcome(int result)
{
    if (result == 0)
        return 1;
    QPLSetLastError(result);
    return 0;
}

int32_t Login(const std::u16string& name, const std::u16string& password)
{
    // Cleared before the client is looked up, so a 0 for want of a client comes with a last error
    // of 0 and can be told apart from a refused login.
    ClearLastError();
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    QPLLoginCredentials record;
    record.Set(name, password, 0);
    return Outcome(client->ClientLogin(record));
}

// The member pointer chooses which text is read, so the nickname and the e-mail share the same
// checks. Nothing is written to the caller's pointers unless a user is logged in.
template <class C>
int32_t SessionText(C** out, int32_t* length, std::u16string (QPL_CLIENT::*get)() const)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!out || !client || !client->IsLoggedIn())
        return 0;
    return TextResult((client->*get)(), out, length);
}

int32_t CheckUserName(const std::u16string& name)
{
    ClearLastError();
    QPL_CLIENT* client = GetQPLClient();
    return client ? Outcome(client->CheckUserName(name)) : 0;
}

int32_t CreateAccount(const std::u16string& first, const std::u16string& last, const std::u16string& user,
                      const std::u16string& email, const std::u16string& password)
{
    ClearLastError();
    QPL_CLIENT* client = GetQPLClient();
    return client ? Outcome(client->CreateAccount(first, last, user, email, password)) : 0;
}

// Sends the program's own document under the given names and hands back the answer. Unlike the
// helpers above, it does not itself store the client's result as the last error.
template <class C>
int32_t Generic(const C* requestName, const C* responseName, const C* request, C** reply)
{
    ClearLastError();
    // Emptied before anything can fail, so the caller never finds an old pointer after a 0.
    if (reply)
        *reply = nullptr;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // An empty document is no request: nothing is sent for it.
    const std::u16string document = TextArg(request);
    if (document.empty())
        return 0;
    std::u16string answer;
    // The client takes the document second and the response name third, while the exports take the
    // response name second. All are plain texts, so a swap would still compile.
    if (client->Generic(TextArg(requestName), document, TextArg(responseName), answer) != 0)
        return 0;
    // The reply pointer is optional: without it the request is still sent, the answer is dropped
    // and the result is 1.
    if (reply)
        TextResult(answer, reply, nullptr);
    return 1;
}

} // namespace

QPL_API int32_t QPLClientLoginA(const char* loginName, const char* password)
{
    return Login(TextArg(loginName), TextArg(password));
}

QPL_API int32_t QPLClientLoginW(const char16_t* loginName, const char16_t* password)
{
    return Login(TextArg(loginName), TextArg(password));
}

QPL_API void QPLSetOnLoginCallback(QPL_LoginCallback callback)
{
    // Null is ignored, so a callback can be replaced here but not removed. No client is needed to
    // set one.
    if (callback)
        SetLoginCallback(callback);
}

QPL_API int32_t QPLClientAutoLogin(uint32_t enable)
{
    ClearLastError();
    QPL_CLIENT* client = GetQPLClient();
    return client ? Outcome(client->AutoLogin(static_cast<int32_t>(enable))) : 0;
}

QPL_API int32_t QPLClientLogout()
{
    QPL_CLIENT* client = GetQPLClient();
    // A failed logout gives 0 only: the last error is neither cleared nor set here, so it may
    // still hold the result of an earlier call.
    return client && client->LogoffPlayer() == 0 ? 1 : 0;
}

QPL_API int32_t QPLIsLoggedIn()
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->IsLoggedIn() ? 1 : 0;
}

QPL_API int32_t QPLGetUserNickA(char** out, int32_t* length) { return SessionText(out, length, &QPL_CLIENT::GetUserName); }
QPL_API int32_t QPLGetUserNickW(char16_t** out, int32_t* length)
{
    return SessionText(out, length, &QPL_CLIENT::GetUserName);
}
QPL_API int32_t QPLGetUserEmailA(char** out, int32_t* length)
{
    return SessionText(out, length, &QPL_CLIENT::GetAccountEmail);
}
QPL_API int32_t QPLGetUserEmailW(char16_t** out, int32_t* length)
{
    return SessionText(out, length, &QPL_CLIENT::GetAccountEmail);
}

QPL_API int32_t QPLCheckUserNameA(const char* userName) { return CheckUserName(TextArg(userName)); }
QPL_API int32_t QPLCheckUserNameW(const char16_t* userName) { return CheckUserName(TextArg(userName)); }

QPL_API int32_t QPLCreateAccountA(const char* firstName, const char* lastName, const char* userName, const char* email,
                                  const char* password)
{
    return CreateAccount(TextArg(firstName), TextArg(lastName), TextArg(userName), TextArg(email), TextArg(password));
}

QPL_API int32_t QPLCreateAccountW(const char16_t* firstName, const char16_t* lastName, const char16_t* userName,
                                  const char16_t* email, const char16_t* password)
{
    return CreateAccount(TextArg(firstName), TextArg(lastName), TextArg(userName), TextArg(email), TextArg(password));
}

// The first two parameters are unnamed and have no effect; they only keep their place in the
// signature.
QPL_API int32_t QPLGenericA(uint32_t, uint32_t, const char* requestName, const char* responseName, const char* request,
                            char** reply)
{
    return Generic(requestName, responseName, request, reply);
}

QPL_API int32_t QPLGenericW(uint32_t, uint32_t, const char16_t* requestName, const char16_t* responseName,
                            const char16_t* request, char16_t** reply)
{
    return Generic(requestName, responseName, request, reply);
}

QPL_API int32_t QPLShowOverlayLoginDialog(void* first, void* second, uint32_t flags)
{
    // The lookup gives an untyped function, so this cast is the only statement of its signature
    // and must match the overlay's own. The overlay function is looked up anew on each call, and
    // the result is 0 when it is not found.
    auto* show = reinterpret_cast<int32_t (*)(void*, void*, uint32_t)>(
        FindOverlayFunction("QPLOverlayShowLoginDialogNonBlocking"));
    return show ? show(first, second, flags) : 0;
}

QPL_API int32_t QPLGetOverlayLoginDialogResult(void* result)
{
    // Checked before the lookup, so the overlay's function is never called with a null result
    // pointer.
    if (!result)
        return 0;
    auto* get = reinterpret_cast<int32_t (*)(void*)>(FindOverlayFunction("QPLOverlayLoginResult"));
    return get ? get(result) : 0;
}
