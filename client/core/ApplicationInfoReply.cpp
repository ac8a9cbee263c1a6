// The application-information reply reader and the filing of the versions it announces.
#include "client/core/ApplicationInfoReply.h"

#include "client/core/ReplyElement.h"
#include "client/core/QPLClientSettings.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/pugxml/XmlTreeWalker.h"

namespace {

// A missing element and one without text both give "".
std::u16string ElementText(pug::xml_node node)
{
    if (node.empty() || !node.child_value())
        return {};
    return ToUtf16(node.child_value());
}

// Gathers the Ver elements at any depth below the node it traverses. Returning true keeps the walk
// going; false would end it at that node.
class VersionCollector : public pug::xml_tree_walker {
public:
    bool for_each(pug::xml_node& node) override
    {
        if (node.is_element() && node.has_name("Ver"))
            found.push_back(node);
        return true;
    }
    std::vector<pug::xml_node> found;
};

} // namespace

// The flags show how far reading got, since each early return leaves the later fields at their
// defaults. Texts are copied into the result, so it does not depend on the parser's document.
ApplicationInfoReply ReadApplicationInfoReply(const std::u16string& reply)
{
    ApplicationInfoReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    out.parsed = true;
    const pug::xml_node document = parser.document();
    const ReplyHeader header = ReadReplyHeader(document);
    if (!header.hasCode)
        return out;
    out.hasCode = true;
    out.code = header.code;

    const pug::xml_node response = document.first_element_by_name("QPLGetApplicationInfoResponse");
    // The response root only acts as a gate: when it is missing, its empty node is passed on and
    // the next test returns.
    const pug::xml_node data = response.empty() ? response : document.first_element_by_name("ApplicationData");
    if (data.empty())
        return out;
    out.hasApplicationData = true;
    out.networkRegistryKey = ElementText(data.first_element_by_name("NetworkRegistryKey"));
    out.registryKey = ElementText(data.first_element_by_name("RegistryKey"));

    const pug::xml_node versions = document.first_element_by_name("Versions");
    if (versions.empty())
        return out;
    VersionCollector collector;
    versions.traverse(collector);
    IXMLPropertyBucket bucket;
    for (pug::xml_node ver : collector.found) {
        // The bucket is reused, so without this a value from one Ver could stand in for one the
        // next Ver lacks.
        bucket.Clear();
        reply::FillBucket(ver, bucket);
        ApplicationInfoReply::Version v;
        // Only an absent value becomes "0"; one that is present but empty stays empty.
        v.major = reply::Has(bucket, u"Major") ? reply::Text(bucket, u"Major") : u"0";
        v.minor = reply::Has(bucket, u"Minor") ? reply::Text(bucket, u"Minor") : u"0";
        v.revision = reply::Has(bucket, u"Revision") ? reply::Text(bucket, u"Revision") : u"0";
        // A Ver without either type therefore counts as type 0 for both and is filed in slot
        // [0][0].
        v.serverType = reply::Int(bucket, u"ServerType", 0);
        v.productionType = reply::Int(bucket, u"ProductionType", 0);
        out.versions.push_back(std::move(v));
    }
    return out;
}

// Slots that no version in the list names keep their earlier contents.
size_t FileAnnouncedVersions(QPLClientSettings& settings, const std::vector<ApplicationInfoReply::Version>& versions)
{
    size_t filed = 0;
    for (const ApplicationInfoReply::Version& v : versions) {
        // Types below 0 are no slot either.
        if (v.serverType < 0 || v.serverType > 1 || v.productionType < 0 || v.productionType > 1)
            continue;
        AppVersionRecord record;
        record.Text = v.major + u"." + v.minor + u"." + v.revision;
        // Split on a copy, because the split cuts its first argument. A minor of "2b" stays whole
        // in Text, while the record gets minor "2" and letters "b".
        std::u16string minor = v.minor, letters, suffix;
        SplitVersionComponent(minor, letters, suffix);
        record.SetMajorText(v.major);
        record.SetMinorText(minor);
        record.SetRevisionText(v.revision);
        record.SetLetters(letters);
        record.SetSuffix(suffix);
        record.ServerFlag = v.serverType == 0 ? 1 : 0;
        // Comes from the announced type alone; unlike in ParseVersionText, a suffix has no
        // influence.
        record.ProductionFlag = v.productionType == 0 ? 1 : 0;
        // The range test above keeps both indexes at 0 or 1. The slot is replaced as a whole, not
        // merged.
        settings.Versions[v.serverType][v.productionType] = record;
        ++filed;
    }
    return filed;
}
