// The small XML document parser: counted node records and a lenient recursive-descent parse.
#include "engine/foundation/XMLNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Turns a text into a tree of counted records and answers questions about it through handles.
// parseString makes a nameless document record and a parser state, whose ParseElement calls itself
// for each nested element and pulls tokens from Next, building the tree with the public XMLNode
// methods. Error, position and a pending end tag live in the parser state, so each level must look
// at them after a nested call returns. A parent counts a reference on each child, but the parent
// pointer is uncounted: a handle on a child keeps its subtree alive, not its ancestors.
struct XMLNodeData {
    std::string name;
    bool hasName = false;
    bool isDeclaration = false;
    XMLNodeData* parent = nullptr;
    std::vector<XMLNodeData*> children;   // each holds one reference of its parent
    std::vector<std::string> texts;
    std::vector<XMLClear> clears;
    std::vector<XMLAttribute> attributes;
    std::vector<int> order;               // index * 4 + kind (0 child, 1 attribute, 2 text, 3 raw)
    int refCount = 1;

    static void AddRef(XMLNodeData* d) { if (d) ++d->refCount; }
    static void Release(XMLNodeData* d);
};

void XMLNodeData::Release(XMLNodeData* d)
{
    if (!d || --d->refCount > 0) return;
    if (XMLNodeData* p = d->parent) {
        auto it = std::find(p->children.begin(), p->children.end(), d);
        if (it != p->children.end()) {
            const int index = static_cast<int>(it - p->children.begin());
            p->children.erase(it);
            auto& order = p->order;
            // Child entries are index * 4, so removing child 1 from the order 0, 4, 2, 8 drops the
            // 4 and turns 8 into 4; the 2 is a text and stays. Without the shift, later entries
            // would point one child too far.
            order.erase(std::remove(order.begin(), order.end(), index * 4), order.end());
            for (int& entry : order)
                if (entry % 4 == 0 && entry / 4 > index) entry -= 4;
        }
    }
    std::vector<XMLNodeData*> children;
    children.swap(d->children);
    for (XMLNodeData* c : children) {
        // Cleared first, so the nested Release does not search the record being freed, and a child
        // that some handle still holds is left without a dangling pointer.
        c->parent = nullptr;
        Release(c);
    }
    delete d;
}

namespace {

struct RawDelimiter {
    const char* open;
    const char* close;
};

// A token's raw member is an index into this table. The loop in Next has the row count 5 written
// out, so a new row needs that bound raised too.
const RawDelimiter kRawDelimiters[] = {
    {"<![CDATA[", "]]>"}, {"<PRE>", "</PRE>"}, {"<Script>", "</Script>"}, {"<!--", "-->"}, {"<!DOCTYPE", ">"},
};

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool EqualNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

const char* LocalName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace

// One parse: the text, the position and the first error.
class XMLParserState {
public:
    enum TokenType { End, Raw, Quoted, ShortEnd, EndTag, Declaration, Tag, Equals, TagEnd, Text };
    struct Token {
        TokenType type = End;
        size_t start = 0, end = 0;   // the token's text (without quotes)
        size_t first = 0;            // the token's first character (with quotes)
        int raw = 0;
    };

    XMLParserState(const char* text, size_t length) : text_(text), length_(length) {}

    void ParseElement(XMLNodeData* node, bool startInContent, int depth);

    XMLError error = eXMLErrorNone;
    bool atEnd = false;
    bool endTagPending = false;
    std::string pendingEndTag;
    size_t pos = 0;

private:
    Token Next();
    std::string Slice(size_t from, size_t to) const { return std::string(text_ + from, to - from); }
    bool Fatal() const { return error != eXMLErrorNone && error != eXMLErrorMissingEndTag; }
    // The first fatal code stays, while a recorded eXMLErrorMissingEndTag gives way to a later
    // one: 1 then 8 ends as 8, 8 then 1 stays 8.
    void Fail(XMLError e) { if (!Fatal()) error = e; }
    bool Decode(const std::string& in, std::string& out);
    void FlushText(XMLNode& node, size_t& start, size_t end, bool decode);
    static bool EndTagMatches(const std::string& elementName, const std::string& endTag);

    const char* text_;
    size_t length_;
};

XMLParserState::Token XMLParserState::Next()
{
    Token t;
    while (pos < length_ && IsSpace(text_[pos])) ++pos;
    t.first = t.start = pos;
    if (pos >= length_) {
        t.type = End;
        return t;
    }
    // Raw openers are tried before the single characters, since each begins with '<' and would
    // otherwise come out as a Tag.
    for (int i = 0; i < 5; ++i) {
        const size_t n = std::strlen(kRawDelimiters[i].open);
        if (length_ - pos >= n && strncasecmp(text_ + pos, kRawDelimiters[i].open, n) == 0) {
            t.type = Raw;
            t.raw = i;
            pos += n;
            t.start = t.end = pos;
            return t;
        }
    }
    const char c = text_[pos];
    const char next = pos + 1 < length_ ? text_[pos + 1] : '\0';
    bool plain = false;
    // A quote with no partner before the next '<' counts as plain text, so a stray apostrophe
    // before a word does not swallow the markup after it.
    if (c == '"' || c == '\'') {
        size_t q = pos + 1;
        while (q < length_ && text_[q] != c && text_[q] != '<') ++q;
        if (q < length_ && text_[q] == c) {
            t.type = Quoted;
            t.start = pos + 1;
            t.end = q;
            pos = q + 1;
            return t;
        }
        plain = true;
    } else if (c == '/') {
        if (next == '>') {
            t.type = ShortEnd;
            pos += 2;
            return t;
        }
        plain = true;
    } else if (c == '<') {
        t.type = next == '/' ? EndTag : (next == '?' ? Declaration : Tag);
        pos += t.type == Tag ? 1 : 2;
        return t;
    } else if (c == '=') {
        t.type = Equals;
        ++pos;
        return t;
    } else if (c == '>') {
        t.type = TagEnd;
        ++pos;
        return t;
    }
    (void)plain;
    // Plain text: up to white space, '<', '=', '>', "/>" or the end.
    size_t e = pos + 1;
    while (e < length_) {
        const char ch = text_[e];
        if (IsSpace(ch) || ch == '<' || ch == '=' || ch == '>') break;
        // Stopping before "/>" lets an unquoted last value work: b=c/> gives the value c and then
        // ShortEnd.
        if (ch == '/' && e + 1 < length_ && text_[e + 1] == '>') break;
        ++e;
    }
    t.type = Text;
    t.start = pos;
    t.end = e;
    pos = e;
    return t;
}

// Replaces the five named entities, in upper or lower case, in one pass, so &amp;lt; becomes &lt;
// and is not decoded again. Any other '&', numeric references included, records an error and gives
// false, with out holding just the part before it.
bool XMLParserState::Decode(const std::string& in, std::string& out)
{
    static const struct { const char* entity; char c; } kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in[i] != '&') {
            out.push_back(in[i++]);
            continue;
        }
        bool known = false;
        for (const auto& e : kEntities) {
            const size_t n = std::strlen(e.entity);
            if (in.size() - i >= n && strncasecmp(in.c_str() + i, e.entity, n) == 0) {
                out.push_back(e.c);
                i += n;
                known = true;
                break;
            }
        }
        if (known) continue;
        // Up to ten characters of the sequence, to and including its ';'.
        std::string sequence;
        for (size_t k = i + 1; k < in.size() && sequence.size() < 10; ++k) {
            sequence.push_back(in[k]);
            if (in[k] == ';') break;
        }
        std::printf("unknown escape character: '&%s'\n", sequence.c_str());
        std::fflush(stdout);
        Fail(eXMLErrorUnknownEscapeSequence);
        return false;
    }
    return true;
}

// Closes the open text run, if there is one, and adds it to the node. start goes back to npos
// before decoding, so a run is stored at most once even when Decode fails.
void XMLParserState::FlushText(XMLNode& node, size_t& start, size_t end, bool decode)
{
    if (start == std::string::npos) return;
    while (end > start && IsSpace(text_[end - 1])) --end;
    std::string text = Slice(start, end);
    start = std::string::npos;
    if (text.empty()) return;
    if (decode) {
        std::string decoded;
        if (!Decode(text, decoded)) return;
        text.swap(decoded);
    }
    node.addText(text.c_str());
}

bool XMLParserState::EndTagMatches(const std::string& elementName, const std::string& endTag)
{
    const size_t n = elementName.size();
    if (endTag.size() < n || strncasecmp(endTag.c_str(), elementName.c_str(), n) != 0) return false;
    if (endTag.size() == n) return true;
    const char c = endTag[n];
    return IsSpace(c) || c == '/' || c == '<' || c == '=' || c == '>';
}

// Reads the attributes up to the end of the tag, then the content up to the end tag; the document
// node has no tag and starts in the content. A return can mean a complete element, a fatal error,
// a pending end tag or the end of the text, which the caller tells apart by the members.
void XMLParserState::ParseElement(XMLNodeData* data, bool startInContent, int depth)
{
    // The handle below takes over a reference and releases it on every return, so one is added
    // here to leave the caller's count unchanged.
    XMLNodeData::AddRef(data);
    XMLNode node(data);
    // The document is depth 0, so 512 nested elements pass and the 513th fails. For parsed trees
    // the limit also bounds the recursion in Release.
    if (depth > XMLNode::kMaxDepth) {
        Fail(eXMLErrorTooDeep);
        return;
    }

    if (!startInContent) {
        // State 1 waits for a name or the end of the tag, 2 has a name and waits for '=', 3 waits
        // for the value. With the attributes b c="1", the Text c in state 2 stores b without a
        // value, and c gets its own in state 3.
        int state = 1;
        std::string pendingName;
        for (bool inAttributes = true; inAttributes;) {
            const Token t = Next();
            if (state == 1) {
                if (t.type == Text) {
                    pendingName = Slice(t.start, t.end);
                    state = 2;
                } else if (t.type == TagEnd) {
                    inAttributes = false;
                } else if (t.type == ShortEnd) {
                    return;
                } else {
                    Fail(eXMLErrorUnexpectedToken);
                    return;
                }
            } else if (state == 2) {
                if (t.type == Text) {
                    node.addAttribute(pendingName.c_str(), nullptr);
                    pendingName = Slice(t.start, t.end);
                } else if (t.type == TagEnd || t.type == ShortEnd) {
                    // The '?' closing a declaration is no token of its own. After a quoted value
                    // it arrives as a name, which is emptied here and so adds no attribute.
                    if (data->isDeclaration && !pendingName.empty() && pendingName.back() == '?') pendingName.pop_back();
                    if (!pendingName.empty()) node.addAttribute(pendingName.c_str(), nullptr);
                    if (t.type == ShortEnd) return;
                    inAttributes = false;
                } else if (t.type == Equals) {
                    state = 3;
                } else {
                    Fail(eXMLErrorUnexpectedToken);
                    return;
                }
            } else {
                if (t.type != Text && t.type != Quoted) {
                    Fail(eXMLErrorUnexpectedToken);
                    return;
                }
                std::string value = Slice(t.start, t.end);
                if (data->isDeclaration && !value.empty() && value.back() == '?') value.pop_back();
                std::string decoded;
                if (!Decode(value, decoded)) return;
                node.addAttribute(pendingName.c_str(), decoded.c_str());
                state = 1;
            }
        }
    }

    // A declaration has no end tag, so the elements after it are read as its content and become
    // its children; parseString allows for that.
    size_t textStart = std::string::npos, textEnd = 0;
    for (;;) {
        const Token t = Next();
        switch (t.type) {
        case Text:
        case Quoted:
        case Equals:
            // The run goes from the first token's first character to the end of the last token, so
            // it keeps the quotes and the white space between tokens, while blanks around it are
            // lost.
            if (textStart == std::string::npos) textStart = t.first;
            textEnd = pos;
            break;
        case Tag:
        case Declaration: {
            FlushText(node, textStart, textEnd, false);
            const Token name = Next();
            if (name.type != Text) {
                Fail(eXMLErrorMissingTagName);
                return;
            }
            XMLNode child = node.addChild(Slice(name.start, name.end).c_str(), t.type == Declaration);
            ParseElement(child.d_, false, depth + 1);
            if (Fatal()) return;
            // The nested element met an end tag that was not its own. With c inside b inside a,
            // the end tag of a ends c, passes b and matches in a, which it closes too. If no named
            // element matches, the document node reports eXMLErrorUnmatchedEndTag.
            if (endTagPending) {
                if (!data->hasName) {
                    Fail(eXMLErrorUnmatchedEndTag);
                    return;
                }
                if (EndTagMatches(data->name, pendingEndTag)) {
                    endTagPending = false;
                    pendingEndTag.clear();
                }
                return;
            }
            if (atEnd) return;
            break;
        }
        case EndTag: {
            // Only text right before an end tag is decoded; runs ended by an opening tag, a
            // declaration, a raw section or the end of the text are stored as written.
            FlushText(node, textStart, textEnd, true);
            if (Fatal()) return;
            const Token name = Next();
            const Token close = name.type == Text ? Next() : Token();
            if (name.type != Text || close.type != TagEnd) {
                Fail(eXMLErrorMissingEndTagName);
                return;
            }
            const std::string endName = Slice(name.start, name.end);
            if (!data->hasName) {
                // An end tag with no element open.
                Fail(eXMLErrorUnmatchedEndTag);
                return;
            }
            if (!EndTagMatches(data->name, endName)) {
                // Not fatal: the code stays recorded, this element counts as closed, and the
                // enclosing levels look for the owner of the name.
                Fail(eXMLErrorMissingEndTag);
                endTagPending = true;
                pendingEndTag = endName;
            }
            return;
        }
        case TagEnd:
        case ShortEnd:
            Fail(eXMLErrorUnexpectedToken);
            return;
        case Raw: {
            FlushText(node, textStart, textEnd, false);
            const RawDelimiter& d = kRawDelimiters[t.raw];
            const char* found = nullptr;
            const size_t closeLength = std::strlen(d.close);
            for (size_t i = pos; i + closeLength <= length_; ++i)
                if (std::memcmp(text_ + i, d.close, closeLength) == 0) {
                    found = text_ + i;
                    break;
                }
            if (!found) {
                Fail(eXMLErrorUnmatchedEndTag);
                return;
            }
            const size_t contentEnd = static_cast<size_t>(found - text_);
            node.addClear(d.open, Slice(pos, contentEnd), d.close);
            pos = contentEnd + closeLength;
            break;
        }
        case End:
            FlushText(node, textStart, textEnd, false);
            // Elements still open are accepted without an error code; atEnd makes each outer level
            // return in turn.
            atEnd = true;
            return;
        }
    }
}

// --- XMLNode ---

XMLNode::XMLNode(XMLNodeData* d) : d_(d) {}
XMLNode::XMLNode(const XMLNode& other) : d_(other.d_) { XMLNodeData::AddRef(d_); }

XMLNode& XMLNode::operator=(const XMLNode& other)
{
    if (d_ != other.d_) {
        XMLNodeData::AddRef(other.d_);
        XMLNodeData::Release(d_);
        d_ = other.d_;
    }
    return *this;
}

XMLNode::~XMLNode() { XMLNodeData::Release(d_); }

// Parses into a fresh document record, then looks for the tag if one is given. results is reset at
// once, so a null text reports no error and offset 0 along with the empty node. The tree holds
// copies, so the text may go after the call.
XMLNode XMLNode::parseString(const char* text, const char* tag, XMLResults* results)
{
    XMLResults local;
    XMLResults& r = results ? *results : local;
    r = XMLResults();
    if (!text) return XMLNode();
    const size_t length = std::strlen(text);
    if (length > kMaxTextBytes) {
        r.error = eXMLErrorTooLarge;
        return XMLNode();
    }
    XMLNode document(new XMLNodeData);
    XMLParserState state(text, length);
    state.ParseElement(document.d_, true, 0);
    r.error = state.error;
    r.offset = state.pos;
    if (state.error != eXMLErrorNone && state.error != eXMLErrorMissingEndTag) return XMLNode();
    if (!tag || !*tag) return document;

    // The document handle goes away on return, so a node found here keeps its own subtree, but its
    // getParentNode gives the empty node.
    XMLNode level = document;
    XMLNode last;
    for (;;) {
        bool entered = false;
        for (XMLNodeData* c : level.d_->children) {
            XMLNodeData::AddRef(c);
            last = XMLNode(c);
            if (EqualNoCase(c->name.c_str(), tag)) return last;
            // The root element after a declaration is the declaration's child, so the search
            // restarts one level down. The loop has to be left, as it still walks the old level's
            // children.
            if (c->isDeclaration) {
                level = last;
                entered = true;
                break;
            }
        }
        if (!entered) return last;
    }
}

const char* XMLNode::getName() const { return d_ && d_->hasName ? d_->name.c_str() : nullptr; }
bool XMLNode::isDeclaration() const { return d_ && d_->isDeclaration; }

XMLNode XMLNode::getParentNode() const
{
    if (!d_ || !d_->parent) return XMLNode();
    XMLNodeData::AddRef(d_->parent);
    return XMLNode(d_->parent);
}

int XMLNode::nChildNode() const { return d_ ? static_cast<int>(d_->children.size()) : 0; }

int XMLNode::nChildNode(const char* name) const
{
    if (!d_ || !name) return 0;
    int count = 0;
    // Compares whole names, unlike getChildNode by name: for a child a:x, the name x counts 0 here
    // but is found there.
    for (XMLNodeData* c : d_->children)
        if (EqualNoCase(c->name.c_str(), name)) ++count;
    return count;
}

XMLNode XMLNode::getChildNode(int index) const
{
    if (!d_ || index < 0 || index >= nChildNode()) return XMLNode();
    XMLNodeData* c = d_->children[static_cast<size_t>(index)];
    XMLNodeData::AddRef(c);
    return XMLNode(c);
}

// With children a:x, b, c:x and the name x, repeated calls give a:x with position 1, c:x with
// position 3, then the empty node with the position still 3.
XMLNode XMLNode::getChildNode(const char* name, int* position) const
{
    if (!d_ || !name) return XMLNode();
    const int start = position ? std::max(*position, 0) : 0;
    for (int i = start; i < nChildNode(); ++i) {
        XMLNodeData* c = d_->children[static_cast<size_t>(i)];
        if (EqualNoCase(LocalName(c->name.c_str()), name)) {
            if (position) *position = i + 1;
            XMLNodeData::AddRef(c);
            return XMLNode(c);
        }
    }
    return XMLNode();
}

// Carries the position from match to match, so the children are walked once. A negative n runs no
// pass and gives the empty node.
XMLNode XMLNode::getChildNodeByIndex(const char* name, int n) const
{
    int position = 0;
    XMLNode found;
    for (int i = 0; i <= n; ++i) {
        found = getChildNode(name, &position);
        if (found.isEmpty()) break;
    }
    return found;
}

int XMLNode::nText() const { return d_ ? static_cast<int>(d_->texts.size()) : 0; }

const char* XMLNode::getText(int index) const
{
    if (!d_ || index < 0 || index >= nText()) return nullptr;
    return d_->texts[static_cast<size_t>(index)].c_str();
}

int XMLNode::nClear() const { return d_ ? static_cast<int>(d_->clears.size()) : 0; }

// The pointer goes into the vector, so a later addClear on this node, or the release of its last
// reference, can leave it dangling.
const XMLClear* XMLNode::getClear(int index) const
{
    if (!d_ || index < 0 || index >= nClear()) return nullptr;
    return &d_->clears[static_cast<size_t>(index)];
}

int XMLNode::nAttribute() const { return d_ ? static_cast<int>(d_->attributes.size()) : 0; }

const XMLAttribute* XMLNode::getAttribute(int index) const
{
    if (!d_ || index < 0 || index >= nAttribute()) return nullptr;
    return &d_->attributes[static_cast<size_t>(index)];
}

const char* XMLNode::getAttribute(const char* name) const
{
    if (!d_ || !name) return nullptr;
    // The first of several equal names wins. Null stands both for a missing attribute and for one
    // without a value; the index overload tells the latter by hasValue.
    for (const XMLAttribute& a : d_->attributes)
        if (EqualNoCase(a.name.c_str(), name)) return a.hasValue ? a.value.c_str() : nullptr;
    return nullptr;
}

XMLNode XMLNode::addChild(const char* name, bool isDeclaration)
{
    if (!d_) return XMLNode();
    XMLNodeData* c = new XMLNodeData;
    c->hasName = name != nullptr;
    c->name = name ? name : "";
    c->isDeclaration = isDeclaration;
    c->parent = d_;
    // The size is read before the push, so it is the new item's index: the third child gives 2 * 4
    // + 0 = 8, a second attribute 1 * 4 + 1 = 5. This keeps the document order across the four
    // separate lists.
    d_->order.push_back(static_cast<int>(d_->children.size()) * 4 + 0);
    d_->children.push_back(c);   // the parent's reference
    XMLNodeData::AddRef(c);
    return XMLNode(c);
}

void XMLNode::addAttribute(const char* name, const char* value)
{
    if (!d_ || !name) return;
    XMLAttribute a;
    a.name = name;
    a.hasValue = value != nullptr;
    a.value = value ? value : "";
    d_->order.push_back(static_cast<int>(d_->attributes.size()) * 4 + 1);
    d_->attributes.push_back(std::move(a));
}

void XMLNode::addText(const char* text)
{
    if (!d_ || !text) return;
    d_->order.push_back(static_cast<int>(d_->texts.size()) * 4 + 2);
    d_->texts.emplace_back(text);
}

// Copies the content but keeps the two delimiter pointers, so they must point to texts that
// outlive the node, like those of kRawDelimiters.
void XMLNode::addClear(const char* open, const std::string& value, const char* close)
{
    if (!d_) return;
    d_->order.push_back(static_cast<int>(d_->clears.size()) * 4 + 3);
    d_->clears.push_back(XMLClear{open, value, close});
}
