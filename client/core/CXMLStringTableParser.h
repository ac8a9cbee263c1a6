// Walks one Table element of a string-table file and stores each of its entries.
#pragma once

#include <string>

#include "platform/pugxml/XmlTreeWalker.h"

class StringTableStore;

// An entry is any element below the table whose first child carries a value (text or CDATA):
// its name is the entry name, that value the text. A table without a Name attribute stores
// nothing.
class CXMLStringTableParser : public pug::xml_tree_walker {
public:
    explicit CXMLStringTableParser(StringTableStore& store) : m_store(store) {}
    ~CXMLStringTableParser() override = default;

    // Reads the Name attribute; false (nothing walked) unless the node is an element with
    // children.
    bool begin(pug::xml_node& node) override;
    bool for_each(pug::xml_node& node) override;

    const std::u16string& GetTableName() const { return m_tableName; }

private:
    StringTableStore& m_store;
    std::u16string m_tableName;
};
