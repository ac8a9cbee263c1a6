// The record of one operation's last response, as the last-response table keeps it and the
// response-data exports hand it out.
#pragma once

#include <cstdint>
#include <string>

struct _QPL_Response_DataA;
struct _QPL_Response_DataW;
struct _QPL_Response_DataExA;
struct _QPL_Response_DataExW;

class ResponseDataRecord {
public:
    ResponseDataRecord() = default;
    ResponseDataRecord(const ResponseDataRecord&) = default;
    ResponseDataRecord& operator=(const ResponseDataRecord&) = default;

    // Non-empty texts of the source replace this record's; a Reply taken fills an empty
    // Message; the four numbers are always copied.
    void MergeFrom(const ResponseDataRecord& source);
    // A non-empty text becomes Reply; then an empty Message becomes Reply.
    void SetReply(const std::u16string& text);
    // Empty texts, zero numbers.
    void Clear();

    // Conversions into the exported structures: texts become new library blocks. The target
    // must hold no library blocks; an extended target keeps a non-zero Size (40 is taken for
    // 0), and ResponseCode and WebServer are written only when Size is more than 24.
    void ToResponseDataW(_QPL_Response_DataW& out) const;
    void ToResponseDataExW(_QPL_Response_DataExW& out) const;
    static void ResponseDataWToA(const _QPL_Response_DataW& in, _QPL_Response_DataA& out);
    static void ResponseDataExWToExA(const _QPL_Response_DataExW& in, _QPL_Response_DataExA& out);

    std::u16string Reserved1;       // never set by the library
    std::u16string Message;         // localized or server message; the reply when empty
    std::u16string OperationName;   // the response root name, or "QPLInitializeClient"
    std::u16string Reply;           // the whole reply, or the text of a local failure
    std::u16string WebServer;       // the reply's "WebServer"
    uint32_t Reserved2 = 0;         // never set by the library
    int32_t ClientError = 0;        // the client error number of the result
    uint32_t OperationID = 0;
    int32_t ResponseCode = 0;       // the raw ResponseCode; -1 when the reply had none
};
