// A small, lenient XML parser for router answers: text before the first element, unclosed
// elements and HTML-like raw sections are accepted, names match without regard to case.
#pragma once

#include <string>
#include <vector>

// Error codes of a parse. 0 and 1 succeed; every other code gives the empty node.
enum XMLError {
    eXMLErrorNone = 0,
    eXMLErrorMissingEndTag = 1,
    eXMLErrorMissingTagName = 4,
    eXMLErrorMissingEndTagName = 5,
    eXMLErrorUnmatchedEndTag = 7,        // also an unterminated raw section
    eXMLErrorUnexpectedToken = 8,
    eXMLErrorUnknownEscapeSequence = 9,
    eXMLErrorTooDeep = 10,               // more than XMLNode::kMaxDepth nested elements
    eXMLErrorTooLarge = 11               // a text longer than XMLNode::kMaxTextBytes
};

struct XMLResults {
    XMLError error = eXMLErrorNone;
    size_t offset = 0;                   // where the parse stopped
};

// A raw section: its delimiters (constant texts) and the content between them.
struct XMLClear {
    const char* open = nullptr;
    std::string value;
    const char* close = nullptr;
};

struct XMLAttribute {
    std::string name;
    std::string value;
    bool hasValue = false;
};

struct XMLNodeData;

// A counted handle on a node record; copying adds a reference. The empty node answers 0,
// null texts and further empty nodes.
class XMLNode {
public:
    static const int kMaxDepth = 512;
    static const size_t kMaxTextBytes = 16u << 20;

    XMLNode() = default;
    XMLNode(const XMLNode& other);
    XMLNode& operator=(const XMLNode& other);
    ~XMLNode();

    // Parses a text. Without a tag the document node is the result; with one, the first child
    // of that whole name (entering a declaration met before it), else the last child looked at.
    static XMLNode parseString(const char* text, const char* tag = nullptr, XMLResults* results = nullptr);

    bool isEmpty() const { return d_ == nullptr; }
    const char* getName() const;             // null for the document node
    bool isDeclaration() const;
    XMLNode getParentNode() const;

    int nChildNode() const;
    // Children whose whole name equals the name, without regard to case.
    int nChildNode(const char* name) const;
    XMLNode getChildNode(int index) const;
    // From *position (0 when null), the first child whose local name (after the first ':')
    // equals the name without regard to case; the position moves past it.
    XMLNode getChildNode(const char* name, int* position) const;
    // The n-th (0-based) child by that rule.
    XMLNode getChildNodeByIndex(const char* name, int n) const;

    int nText() const;
    const char* getText(int index = 0) const;       // null when out of range
    int nClear() const;
    const XMLClear* getClear(int index) const;
    int nAttribute() const;
    const XMLAttribute* getAttribute(int index) const;
    const char* getAttribute(const char* name) const;   // value, or null (case-blind name)

    // Building (used by the parser).
    XMLNode addChild(const char* name, bool isDeclaration = false);
    void addAttribute(const char* name, const char* value);   // value may be null
    void addText(const char* text);
    void addClear(const char* open, const std::string& value, const char* close);

private:
    explicit XMLNode(XMLNodeData* d);   // takes over one reference
    XMLNodeData* d_ = nullptr;
    friend struct XMLNodeData;
    friend class XMLParserState;
};
