// The last-response record: merge rule and conversions into the exported structures.
#include "client/core/ResponseDataRecord.h"

#include <cstddef>

#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"
#include "client/core/StructDesc.h"

// Keeps the texts and numbers of one last response and hands them out as exported structures.
// MergeFrom and SetReply build the record up, and both let Reply fill an empty Message. The wide
// converters then create a new block for each text they write, and the narrow structures are
// converted from a wide one that is already filled. In a merge an empty source text leaves the old
// text, while a source number of 0 overwrites.
void ResponseDataRecord::MergeFrom(const ResponseDataRecord& source)
{
    // Without this return, merging a record into itself could still fill an empty Message from
    // Reply.
    if (&source == this)
        return;
    if (!source.Reserved1.empty())
        Reserved1 = source.Reserved1;
    if (!source.Message.empty())
        Message = source.Message;
    if (!source.OperationName.empty())
        OperationName = source.OperationName;
    if (!source.Reply.empty()) {
        Reply = source.Reply;
        // Runs after the source's Message was merged, so the reply is used only when neither
        // record had a message.
        if (Message.empty())
            Message = Reply;
    }
    if (!source.WebServer.empty())
        WebServer = source.WebServer;
    Reserved2 = source.Reserved2;
    ClientError = source.ClientError;
    OperationID = source.OperationID;
    ResponseCode = source.ResponseCode;
}

void ResponseDataRecord::SetReply(const std::u16string& text)
{
    if (!text.empty())
        Reply = text;
    // Tested even when the argument is empty, so a Reply stored earlier can still fill Message.
    if (Message.empty())
        Message = Reply;
}

void ResponseDataRecord::Clear()
{
    *this = ResponseDataRecord();
}

// This form writes its seven fields unconditionally and passes on neither ResponseCode nor
// WebServer.
void ResponseDataRecord::ToResponseDataW(_QPL_Response_DataW& out) const
{
    out.Reserved1 = NewTextW(Reserved1);
    out.Message = NewTextW(Message);
    out.OperationName = NewTextW(OperationName);
    out.Reserved2 = Reserved2;
    out.ClientError = ClientError;
    out.OperationID = OperationID;
    out.Reply = NewTextW(Reply);
}

void ResponseDataRecord::ToResponseDataExW(_QPL_Response_DataExW& out) const
{
    if (out.Size == 0)
        out.Size = sizeof(_QPL_Response_DataExW);
    // Read after the default is filled in, so a Size of 0 passes all the tests below. A 4-byte
    // field at offset 8 needs a Size of at least 12; with 10 it is left untouched.
    const size_t size = out.Size;
    // Fields are written only when Size reaches their end (the header's rule).
    auto fits = [size](size_t offset, size_t bytes) { return size >= offset + bytes; };
    if (fits(offsetof(_QPL_Response_DataExW, Reserved1), sizeof(void*)))
        out.Reserved1 = NewTextW(Reserved1);
    if (fits(offsetof(_QPL_Response_DataExW, Message), sizeof(void*)))
        out.Message = NewTextW(Message);
    if (fits(offsetof(_QPL_Response_DataExW, OperationName), sizeof(void*)))
        out.OperationName = NewTextW(OperationName);
    if (fits(offsetof(_QPL_Response_DataExW, Reserved2), 4))
        out.Reserved2 = Reserved2;
    if (fits(offsetof(_QPL_Response_DataExW, ClientError), 4))
        out.ClientError = ClientError;
    if (fits(offsetof(_QPL_Response_DataExW, OperationID), 4))
        out.OperationID = OperationID;
    if (fits(offsetof(_QPL_Response_DataExW, Reply), sizeof(void*)))
        out.Reply = NewTextW(Reply);
    if (fits(offsetof(_QPL_Response_DataExW, ResponseCode), 4))
        out.ResponseCode = ResponseCode;
    if (fits(offsetof(_QPL_Response_DataExW, WebServer), sizeof(void*)))
        out.WebServer = NewTextW(WebServer);
}

void ResponseDataRecord::ResponseDataWToA(const _QPL_Response_DataW& in, _QPL_Response_DataA& out)
{
    ConvertStructure(kResponse_DataW, &in, kResponse_DataA, &out);
}

void ResponseDataRecord::ResponseDataExWToExA(const _QPL_Response_DataExW& in, _QPL_Response_DataExA& out)
{
    ConvertStructure(kResponse_DataExW, &in, kResponse_DataExA, &out);
}
