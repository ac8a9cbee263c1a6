// Reading helpers shared by the library's player and game records.
#include "client/core/RecordXml.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/UtfConvert.h"
#include "engine/foundation/XmlText.h"

namespace records {

// Turns XML text into the numbers, truth values, texts and property buckets that records are
// filled from. ParseDocument builds the tree; the bucket and search functions then go through it
// with WalkBelow, whose callback decides at each node whether to enter, skip or stop. Nodes handed
// back are handles into the parser's tree, so the parser must outlive them. Limits on document
// size, bucket entries and matches bound what one document can add.
int32_t ParseLong(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - u'0');
        // Capping at every digit keeps the 64-bit product from overflowing. The cap is one above
        // INT32_MAX so that -2147483648 can still be formed: "99999999999" ends as 2147483647 and
        // "-99999999999" as -2147483648.
        if (magnitude > 2147483648LL) magnitude = 2147483648LL;   // saturates, keeps reading
    }
    if (negative) return static_cast<int32_t>(-magnitude);
    return magnitude > 2147483647LL ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// White space is not skipped: "True" and "10" give 1, " true" and "yes" give 0.
int32_t ParseTruth(const std::u16string& text)
{
    return !text.empty() && (text[0] == u'T' || text[0] == u't' || text[0] == u'1') ? 1 : 0;
}

std::u16string ElementText(pug::xml_node element)
{
    std::string text;
    // Stops at the first child without a value, so <a>x<b/>y</a> gives "x".
    for (pug::xml_node piece = element.first_child(); piece.has_value(); piece = piece.next_sibling())
        text += piece.value();
    return BxTextFromXml(text);
}

namespace {

bool NameIn(const char* name, const std::vector<const char*>& names)
{
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

// Pre-order walk below root; visit answers whether to enter the node's children.
template <typename Visit>
void WalkBelow(pug::xml_node root, Visit&& visit)
{
    pug::xml_node cur = root.first_child();
    while (cur) {
        const int step = visit(cur);   // 0 skip children, 1 enter, -1 stop
        if (step < 0) return;
        if (step > 0 && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != root && !cur.next_sibling()) cur = cur.parent();
        // The climb above ends at the nearest ancestor with a next sibling. Reaching root means
        // everything below it was visited, and returning here keeps the walk out of root's own
        // siblings.
        if (!cur || cur == root) return;
        cur = cur.next_sibling();
    }
}

} // namespace

void BuildBucket(pug::xml_node node, CPropertyBucket& bucket, const std::vector<const char*>& skip, bool attributes)
{
    bucket.Clear();
    bool cut = false;
    // Answers false only when the bucket is full. An empty or known name is passed over with true,
    // and that test comes before the cap, so repeated names never count as cut.
    auto add = [&](const char* key, const std::u16string& text) {
        const std::u16string name = BxTextFromXml(key);
        if (name.empty() || bucket.HasProperty(name.c_str())) return true;
        if (bucket.GetCount() >= kMaxBucketEntries) {
            cut = true;
            return false;
        }
        bucket.AddString(name.c_str(), text.c_str());
        return true;
    };
    // Attributes come after every element text: an element of the same name wins.
    std::vector<pug::xml_node> withAttributes;
    // The node goes in first, so its attributes win over those of the same name further down.
    if (attributes && node.has_attributes()) withAttributes.push_back(node);
    WalkBelow(node, [&](pug::xml_node n) -> int {
        if (!n.is_element()) return 0;
        if (NameIn(n.name(), skip)) return 0;
        // An element that starts with a child element gives no entry of its own, yet its children
        // are still visited.
        if (n.first_child().has_value() && !add(n.name(), ElementText(n))) return -1;
        if (attributes && n.has_attributes()) withAttributes.push_back(n);
        return 1;
    });
    for (size_t i = 0; !cut && i < withAttributes.size(); ++i)
        for (pug::xml_attribute a = withAttributes[i].first_attribute(); a && !cut; a = a.next_attribute())
            if (a.has_name()) add(a.name(), BxTextFromXml(a.value()));
    if (cut) TimeStampedDebugMessage("Record XML: more than %zu distinct elements, the rest ignored", kMaxBucketEntries);
}

std::vector<pug::xml_node> FindElements(pug::xml_node node, const char* name, size_t limit, bool* cut)
{
    std::vector<pug::xml_node> found;
    if (cut) *cut = false;
    WalkBelow(node, [&](pug::xml_node n) -> int {
        if (!n.is_element()) return 0;
        if (!n.has_name(name)) return 1;
        // Checked when a further match turns up, not when the limit is reached: with limit 2 and
        // exactly two matches, cut stays false.
        if (found.size() >= limit) {
            if (cut) *cut = true;
            return -1;
        }
        found.push_back(n);
        return 0;
    });
    return found;
}

// The result lines up with names by index. A name listed twice gets the same element in both
// places.
std::vector<pug::xml_node> FindFirstElements(pug::xml_node node, const std::vector<const char*>& names)
{
    std::vector<pug::xml_node> found(names.size());
    size_t missing = names.size();
    if (missing == 0) return found;
    WalkBelow(node, [&](pug::xml_node n) -> int {
        if (!n.is_element()) return 0;
        for (size_t i = 0; i < names.size(); ++i)
            if (!found[i] && n.has_name(names[i])) {
                found[i] = n;
                // Ends the walk as soon as the last open name is found, sparing the rest of the
                // document.
                if (--missing == 0) return -1;
            }
        return 1;
    });
    return found;
}

bool ParseDocument(const std::u16string& text, pug::xml_parser& parser, const char16_t* caller)
{
    // Checked before the conversion, so an oversized text costs neither a UTF-8 copy nor a parse.
    if (text.size() > kMaxDocumentChars) {
        TimeStampedDebugMessage(u"%s: XML text of %zu characters is too large, ignored", caller, text.size());
        return false;
    }
    // A record keeps its texts as the player gave them: nothing is trimmed.
    std::string utf8;
    // The text ends at its first null character; without one, find gives npos and min falls back
    // to the full size.
    TranscodeUtf16ToUtf8(text.data(), std::min(text.find(u'\0'), text.size()), utf8);
    const pug::xml_parse_result result = parser.parse(utf8, pug::text_as_written);
    if (!result) {
        TimeStampedDebugMessage(u"%s: XML text not read (%S at byte %zu)", caller, result.description(), result.offset);
        return false;
    }
    return true;
}

void ForEachFirstEntry(const CPropertyBucket& bucket,
                       const std::function<void(const std::u16string&, const std::u16string&)>& visit)
{
    const CPropertyBucket::Entries& entries = bucket.GetEntries();
    // upper_bound jumps past the remaining entries of the same key: keys a, a, b visit the first
    // a, then b. The visitor must not change the bucket, whose entries are being iterated in
    // place.
    for (auto it = entries.begin(); it != entries.end(); it = entries.upper_bound(it->first)) visit(it->first, it->second);
}

} // namespace records
