// Reading the InitUpload reply into the upload state.
#include "client/core/UploadStateRecord.h"

#include "engine/foundation/IXMLPropertyBucket.h"

// Merges the InitUpload reply into the state field by field, so that whatever the reply leaves out
// keeps its earlier value.
void UploadStateRecord::ReadInitUploadReply(const IXMLPropertyBucket& bucket)
{
    if (const char16_t* token = bucket.GetString(u"UploadToken", nullptr); token && *token)
        UploadToken = token;
    if (const char16_t* url = bucket.GetString(u"UploadURL", nullptr); url && *url)
        UploadURL = url;
    if (bucket.HasProperty(u"BufferSize")) {
        const int32_t size = bucket.GetInt(u"BufferSize", 0);
        if (size != 0)
            BufferSize = static_cast<uint32_t>(size);
    }
    // Unlike BufferSize, a 0 is stored here, because it is a valid offset: the file's first byte.
    if (bucket.HasProperty(u"BytesReceived"))
        BytesReceived = static_cast<uint32_t>(bucket.GetInt(u"BytesReceived", 0));
}
