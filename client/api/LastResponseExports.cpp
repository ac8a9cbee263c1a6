// Exports of the library's version, last error and last responses.
#include "client/api/Norvask.h"

#include <mutex>
#include <string>

#include "client/core/BlockRegistry.h"
#include "client/core/LastResponseTable.h"
#include "client/core/LibraryGlobals.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/TextConversion.h"

namespace {

// The texts the getters hand out: one per thread and getter, valid until that thread calls the
// same getter again, so two threads never write one text at once.
thread_local std::string t_versionA;
// Each wide getter has its own string, so a program may hold the results of several different
// getters at once on one thread.
thread_local std::u16string t_versionW;
thread_local std::string t_errorMessageA;
thread_local std::u16string t_errorMessageW;
thread_local std::string t_lastResponseA;
thread_local std::u16string t_lastResponseW;

// A null text, or one the converter rejects, comes out as an empty string.
std::u16string Utf8ToWide(const char* text)
{
    std::u16string out;
    // The clear drops whatever a failed conversion may have left in the string.
    if (text && !Utf8CStringToWString(text, out))
        out.clear();
    return out;
}

std::string WideToUtf8(const std::u16string& text)
{
    std::string out;
    WStringToUtf8String(text, out);
    return out;
}

// The id of the last recorded operation: the client's, or slot 0 marked with the text when
// there is no client.
uint32_t LastOperationOrSlotZero(const char16_t* noClientText)
{
    if (QPL_CLIENT* client = GetQPLClient())
        return client->GetLastOperationID();
    // Slot 0 stands in for a real operation here, so the getters read this text back through the
    // same table copy they use for a recorded response.
    GetLastResponseTable().With(0, [noClientText](ResponseDataRecord& slot) {
        slot.SetReply(noClientText);
        slot.ClientError = 1;
    });
    return 0;
}

// Shared body of the four response data exports: it checks the id, allocates the struct, copies
// the slot and lets fill write the struct's fields from the copy. Id 1 is refused along with ids
// from kLastResponseSlots upward, and a refused call leaves the out pointer as it was. When the
// allocation fails the pointer is set to null and the result is 0. After a 1 the block belongs to
// the caller.
template <class Out, class Fill>
int32_t NewResponseData(uint32_t operationID, Out** out, Fill fill)
{
    if (!out || operationID >= kLastResponseSlots || operationID == 1)
        return 0;
    Out* data = static_cast<Out*>(BlockRegistry::Allocate(sizeof(Out)));
    *out = data;
    if (!data)
        return 0;
    // The record is a local copy, so fill can build its texts without working on the shared slot.
    ResponseDataRecord record;
    GetLastResponseTable().Copy(operationID, record);
    fill(record, *data);
    return 1;
}

} // namespace

QPL_API const char* QPLGetReactorVersionA(void)
{
    // The narrow version is a literal here while the wide one comes from kTidewellReactorVersion,
    // so a version change has to touch both.
    t_versionA = "1.10.33";
    return t_versionA.c_str();
}

QPL_API const char16_t* QPLGetReactorVersionW(void)
{
    t_versionW = kTidewellReactorVersion;
    return t_versionW.c_str();
}

QPL_API int32_t QPLGetLastError(void)
{
    LibraryGlobals& g = GetLibraryGlobals();
    // errorLock guards the error number and both forms of the message.
    std::lock_guard<std::mutex> hold(g.errorLock);
    return g.lastError;
}

QPL_API void QPLSetLastError(int32_t error)
{
    LibraryGlobals& g = GetLibraryGlobals();
    std::lock_guard<std::mutex> hold(g.errorLock);
    g.lastError = error;
}

QPL_API const char* QPLGetLastErrorMessageA(void)
{
    LibraryGlobals& g = GetLibraryGlobals();
    std::lock_guard<std::mutex> hold(g.errorLock);
    // Copied under the lock into this thread's own string: the returned pointer stays good even if
    // another thread sets a new message straight afterwards.
    t_errorMessageA = g.lastErrorMessageA;
    return t_errorMessageA.c_str();
}

QPL_API const char16_t* QPLGetLastErrorMessageW(void)
{
    LibraryGlobals& g = GetLibraryGlobals();
    std::lock_guard<std::mutex> hold(g.errorLock);
    t_errorMessageW = g.lastErrorMessageW;
    return t_errorMessageW.c_str();
}

QPL_API void QPLSetLastErrorMessageW(const char16_t* text)
{
    // Null counts as the empty text, which lets callers pass null to clear the message.
    SetLastErrorMessage(text ? text : u"");
}

QPL_API void QPLSetLastErrorMessageA(const char* text)
{
    // Converted before the lock is taken, so other threads do not wait for the conversion.
    const std::u16string wide = Utf8ToWide(text);
    LibraryGlobals& g = GetLibraryGlobals();
    std::lock_guard<std::mutex> hold(g.errorLock);
    if (!text || !*text) {
        g.lastErrorMessageW.clear();
        g.lastErrorMessageA.clear();
        return;
    }
    // The comparison is made on the wide form; when it equals the stored one, nothing is written.
    if (wide == g.lastErrorMessageW)
        return;
    g.lastErrorMessageA = text;
    g.lastErrorMessageW = wide;
}

QPL_API void QPLSetOutputDebugXML(uint32_t on)
{
    // Without a client the setting is dropped, not kept for a later one.
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetOutputDebugXML(on != 0);
}

QPL_API int32_t QPLGetLastResponseDataW(uint32_t operationID, _QPL_Response_DataW** out)
{
    return NewResponseData(operationID, out,
                           [](const ResponseDataRecord& r, _QPL_Response_DataW& d) { r.ToResponseDataW(d); });
}

QPL_API int32_t QPLGetLastResponseDataA(uint32_t operationID, _QPL_Response_DataA** out)
{
    // The narrow struct is made by way of a wide one: the record fills a temporary,
    // ResponseDataWToA converts it, and the temporary's four texts are then released because only
    // the narrow struct goes to the caller. The releases must stay after the conversion that reads
    // those texts, and a new text field in the wide struct would need its own release here.
    return NewResponseData(operationID, out, [](const ResponseDataRecord& r, _QPL_Response_DataA& d) {
        _QPL_Response_DataW wide{};
        r.ToResponseDataW(wide);
        ResponseDataRecord::ResponseDataWToA(wide, d);
        BlockRegistry::Release(wide.Reserved1, "QPLGetLastResponseDataA");
        BlockRegistry::Release(wide.Message, "QPLGetLastResponseDataA");
        BlockRegistry::Release(wide.OperationName, "QPLGetLastResponseDataA");
        BlockRegistry::Release(wide.Reply, "QPLGetLastResponseDataA");
    });
}

QPL_API int32_t QPLGetLastResponseDataExW(uint32_t operationID, _QPL_Response_DataExW** out)
{
    return NewResponseData(operationID, out, [](const ResponseDataRecord& r, _QPL_Response_DataExW& d) {
        // Size is set before the struct is handed on for filling, here and in the narrow form
        // below; keep that order.
        d.Size = sizeof(_QPL_Response_DataExW);
        r.ToResponseDataExW(d);
    });
}

QPL_API int32_t QPLGetLastResponseDataExA(uint32_t operationID, _QPL_Response_DataExA** out)
{
    return NewResponseData(operationID, out, [](const ResponseDataRecord& r, _QPL_Response_DataExA& d) {
        _QPL_Response_DataExW wide{};
        wide.Size = sizeof wide;
        r.ToResponseDataExW(wide);
        d.Size = sizeof(_QPL_Response_DataExA);
        ResponseDataRecord::ResponseDataExWToExA(wide, d);
        // The wide struct itself lives on the stack; the call is there for what it points to, and
        // has to follow the conversion above.
        QPLFreeResponseDataExW(&wide, 0);
    });
}

QPL_API const char16_t* QPLGetLastResponseW(void)
{
    // With no client the text goes into slot 0 and is read back from there, so the program sees it
    // as the last response.
    const uint32_t id = LastOperationOrSlotZero(u"QPL client is not initialized.");
    t_lastResponseW.clear();
    ResponseDataRecord record;
    if (GetLastResponseTable().Copy(id, record))
        t_lastResponseW = record.Reply;
    return t_lastResponseW.c_str();
}

QPL_API const char* QPLGetLastResponseA(void)
{
    const uint32_t id = LastOperationOrSlotZero(u"QPL client is not initialized.");
    // Cleared first, so a failed copy gives an empty string and not the reply of an earlier call.
    t_lastResponseA.clear();
    ResponseDataRecord record;
    if (GetLastResponseTable().Copy(id, record))
        t_lastResponseA = WideToUtf8(record.Reply);
    return t_lastResponseA.c_str();
}

QPL_API int32_t QPLGetLastResponseCode(void)
{
    if (QPL_CLIENT* client = GetQPLClient()) {
        const uint32_t id = client->GetLastOperationID();
        ResponseDataRecord record;
        // With a client, -1 means that the table gave no record for the id; any other value is the
        // ClientError of the client's last operation.
        return GetLastResponseTable().Copy(id, record) ? record.ClientError : -1;
    }
    // Without a client the helper sets ClientError to 1 in slot 0, and the copy below reads it
    // straight back, so the program gets 1 and not -1.
    LastOperationOrSlotZero(u"QPLInitializeClient has not been called.");
    ResponseDataRecord record;
    GetLastResponseTable().Copy(0, record);
    return record.ClientError;
}
