// Reading and converting chat messages.
#include "client/core/MessageDataRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

// Reads chat messages out of a reply's XML and converts them to the structs of the client API. On
// the way in, an element's values are put into a property bucket, from which the records take
// their fields, while nested authors and messages are reached through the element itself. On the
// way out, the outer struct's Size decides which fields are written, and the message array is
// allocated here.
void MessageRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element)
{
    PostDate = reply::Text(bucket, u"PostDate");
    MessageText = reply::Text(bucket, u"MessageText");
    // A null element or a missing child gives a null node, which tests false and leaves Author as
    // it was.
    if (const pug::xml_node author = element ? element.child("Author") : pug::xml_node()) {
        IXMLPropertyBucket authorBucket;
        reply::FillBucket(author, authorBucket);
        MessageAuthorRecord read;
        read.AccountID = reply::Int(authorBucket, u"AccountID");
        read.AccountName = reply::Text(authorBucket, u"AccountName");
        Author = read;
    }
}

void MessageRecord::ToEx(_QPL_MessageExW* out) const
{
    if (!out)
        return;
    // Size is set here, not consulted, so freshly allocated array entries need no preparation.
    out->Size = sizeof(_QPL_MessageExW);
    reply::StoreText(out->PostDate, PostDate);
    reply::StoreText(out->MessageText, MessageText);
    out->Author.Size = sizeof(_QPL_MessageAuthorExW);
    out->Author.AccountID = Author.AccountID;
    reply::StoreText(out->Author.AccountName, Author.AccountName);
}

void MessageDataRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element)
{
    LastReadDate = reply::Text(bucket, u"LastReadDate");
    IXMLPropertyBucket messageBucket;
    for (pug::xml_node item : reply::ListItems(element, "Messages", "Message")) {
        reply::FillBucket(item, messageBucket);
        MessageRecord message;
        message.Read(messageBucket, item);
        // Appends, so reading twice into one record keeps the earlier messages.
        Messages.push_back(std::move(message));
    }
}

void MessageDataRecord::Read(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element);
}

void MessageDataRecord::ToEx(_QPL_MessageDataExW* out) const
{
    const reply::ExFields<_QPL_MessageDataExW> f(out);
    if (!f)
        return;
    f.Text(out->LastReadDate, LastReadDate);
    // Count and array are written together or not at all.
    if (!f.Fits(out->MessageCount) || !f.Fits(out->Messages))
        return;
    out->Messages = reply::NewExArray<_QPL_MessageExW>(Messages.size(), false);
    // A failed allocation gives a count of 0, which also keeps the loop below from running.
    out->MessageCount = out->Messages ? static_cast<uint32_t>(Messages.size()) : 0;
    for (uint32_t i = 0; i < out->MessageCount; ++i)
        Messages[i].ToEx(&out->Messages[i]);
}
