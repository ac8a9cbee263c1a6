// Data checksums. Expected digest texts were worked out apart from this code: the SHA-256
// vector with sha256sum and base64, the others with a separate implementation of the
// compression function (zero prefix to a multiple of 64 bytes, no length block).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DataDigest.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"
#include "tests/support/TempDir.h"

namespace {

// Gives the text that gets hashed, before hashing, so a failure shows which name or value differs.
// The exclusions are collected first because the document names them itself.
std::string CanonicalOf(const std::string& xml)
{
    pug::xml_parser parser;
    parser.parse(xml);
    std::vector<std::string> exclusions;
    CollectChecksumIgnoreList(parser.document(), exclusions);
    std::string canonical;
    HashDocumentText(parser.document(), exclusions, canonical);
    return canonical;
}

// The initial text makes two outcomes distinguishable: a checksum set to empty gives "", one left
// untouched gives "unset".
std::string ChecksumOf(const std::string& xml, const char* initial = "unset")
{
    pug::xml_parser parser;
    parser.parse(xml);
    BXString text = BxTextFromXml(initial);
    ComputeDocumentHash(parser.document(), text);
    return XmlTextFrom(text);
}

TEST(DataDigest, IsSha256CompressionWithStandardStartAndBigEndianWords)
{
    // "abc" with SHA-256's own padding fills exactly one block, so the unpadded compression
    // over it is SHA-256("abc").
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    // SHA-256 ends its last block with the message length in bits, big-endian: 3 bytes are 24
    // bits, which fit in the final byte.
    block[63] = 24;
    std::array<uint8_t, 32> digest;
    ASSERT_TRUE(DataDigest(block, sizeof block, digest));
    EXPECT_EQ(digest[0], 0xba);
    EXPECT_EQ(digest[1], 0x78);
    EXPECT_EQ(digest[31], 0xad);
    std::string text;
    DigestToText(block, sizeof block, text);
    // Only the first 30 of the 32 digest bytes go into the text, which makes exactly 40 base64
    // characters with no padding.
    EXPECT_EQ(text, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIA");   // sha256sum | head -c 30 | base64
    // Empty input has no digest and reports failure; the text form below is then empty.
    EXPECT_FALSE(DataDigest("", 0, digest));
}

TEST(DataDigest, TextsOfCanonicalTexts)
{
    const struct { const char* canonical; const char* text; } cases[] = {
        {"", ""},
        {"a=b", "V+5h+WXPXyV3l8Dj0oqcwanq4MB95Sau0LRkIekA"},
        {"Stamina=5Max=10", "e4EK6l1eQUm6XKfKDzyS6utldQFIO6O87KZ7OhdF"},
        {"InternalName=LeeMax=10Name=A & Bfilehash=x", "y2HLmjYzUPY+x77N07G5q1cLwd1d9RKCMFwn/w4x"},
    };
    for (const auto& c : cases) {
        std::string text;
        DigestToText(c.canonical, std::strlen(c.canonical), text);
        EXPECT_EQ(text, c.text) << c.canonical;
    }
}

// Each child exercises one rule. Money and Stamina are excluded by the list, yet Stamina's Max
// attribute still counts. The entity is decoded, FileHash is excluded by default while filehash is
// not, and an element without content adds nothing, not even its attribute.
const char* kCandidateDoc = R"(<?xml version="1.0"?>
<XMLBody>
  <DataChecksum NoParse="1"><Ignore>Money, Stamina</Ignore></DataChecksum>
  <Candidate InternalName="Lee">
    <Money>100</Money>
    <Stamina Max="10">5</Stamina>
    <Name>A &amp; B</Name>
    <filehash>x</filehash>
    <FileHash>y</FileHash>
    <Empty Attr="1"/>
  </Candidate>
</XMLBody>)";

TEST(DataChecksum, CanonicalTextAndExclusions)
{
    // An element's own text comes before its attributes, and pairs are joined without a separator.
    EXPECT_EQ(CanonicalOf("<Body><Stamina Max=\"10\">5</Stamina></Body>"), "Stamina=5Max=10");
    EXPECT_EQ(CanonicalOf(kCandidateDoc), "InternalName=LeeMax=10Name=A & Bfilehash=x");
    EXPECT_EQ(ChecksumOf(kCandidateDoc), "y2HLmjYzUPY+x77N07G5q1cLwd1d9RKCMFwn/w4x");

    pug::xml_parser parser;
    parser.parse("<r><x><DataChecksum><Ignore> a ,,b\t</Ignore></DataChecksum></x></r>");
    std::vector<std::string> list;
    CollectChecksumIgnoreList(parser.document(), list);
    // The document's names come first, trimmed, with the gap between two commas kept as an empty
    // name. The five built-in names follow. The list is found even when nested below another
    // element.
    const std::vector<std::string> expected = {"a", "", "b", "NoParse", "Ignore", "Translate", "DataChecksum", "FileHash"};
    EXPECT_EQ(list, expected);
}

TEST(DataChecksum, WhatChangesTheChecksumAndWhatDoesNot)
{
    const std::string base = "<r><a k=\"1\" m=\"2\">x</a><b>y</b></r>";
    // Layout, comments, quote style, the declaration, processing instructions and CDATA wrapping
    // leave the checksum alone, as do a childless element's attributes and the DataChecksum
    // element itself.
    const std::string same[] = {
        "<r>\n  <a k=\"1\" m=\"2\">  x  </a>\n  <!-- note -->\n  <b>y</b>\n</r>\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a k='1' m='2'>x</a><?pi?><b><![CDATA[y]]></b></r>",
        "<r><a k=\"1\" m=\"2\">x</a><b>y</b><c only=\"attributes\"/></r>",
        "<r><a k=\"1\" m=\"2\">x</a><b>y</b><DataChecksum NoParse=\"1\"><Ignore>z</Ignore></DataChecksum></r>",
    };
    const std::string different[] = {
        "<r><a m=\"2\" k=\"1\">x</a><b>y</b></r>",   // attribute order
        "<r><b>y</b><a k=\"1\" m=\"2\">x</a></r>",   // element order
        "<r><a k=\"1\" m=\"2\">x</a><b>y</b><filehash>z</filehash></r>",   // letter case counts
    };
    const std::string expected = ChecksumOf(base);
    // Makes sure the base really was hashed; if it came back as "unset", the comparisons below
    // could pass without proving anything.
    ASSERT_EQ(expected.size(), 40u);
    for (const std::string& s : same) EXPECT_EQ(ChecksumOf(s), expected) << s;
    for (const std::string& s : different) EXPECT_NE(ChecksumOf(s), expected) << s;

    // The root has content, but all of it is excluded, so the checksum is set to the empty text. A
    // root with no content leaves the caller's text as it was.
    EXPECT_EQ(ChecksumOf("<r><Ignore>x</Ignore></r>"), "");        // empty canonical text
    EXPECT_EQ(ChecksumOf("<r/>"), "unset");                         // nothing to hash: unchanged
    EXPECT_EQ(ChecksumOf(""), "unset");
}

class DataSet : public ::testing::Test {
protected:
    // Excluded paths are given relative to the temporary folder and made absolute here, while
    // masks are passed on as they are. With no masks the default selection applies.
    std::string Hash(const std::vector<const char*>& excluded = {}, const std::vector<const char*>& masks = {})
    {
        std::vector<BXString> ex, m;
        for (const char* e : excluded) ex.push_back(BxTextFromXml((dir / e).string()));
        for (const char* k : masks) m.push_back(BxTextFromXml(k));
        BXString text;
        const BXString folder = BxTextFromXml((dir / "Data").string());
        ComputeDataSetHash(folder.c_str(), BXTEXT("Data"), m, ex, text);
        return XmlTextFrom(text);
    }
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder.
    bxtest::TempDir dir;
};

TEST_F(DataSet, FilesInRelativePathOrderWithoutCollisions)
{
    // Both names hash alike in the file hash map (separators are skipped); both count here.
    dir.write("Data/ab/c.xml", "<r><b>2</b></r>");
    // Written second but hashed first: '/' sorts before 'b', so a/bc.xml precedes ab/c.xml
    // whatever the order of creation.
    dir.write("Data/a/bc.xml", "<r><a>1</a></r>");
    dir.write("Data/notes.txt", "<r><n>3</n></r>");
    dir.write("Data/.hidden.xml", "<r><n>3</n></r>");
    dir.write("Data/v1.2/c.xml", "<r><n>3</n></r>");    // a subfolder name with a dot is not searched
    EXPECT_EQ(Hash(), "bTOnhxExAvg3WFxBan/vXwzZ81Yz1UbPpy/SXwtw");   // digest of a's text then b's
    // A bare extension and a wildcard select the same files, and a file that matches both masks
    // counts once.
    EXPECT_EQ(Hash({}, {"xml", "*.xml"}), "bTOnhxExAvg3WFxBan/vXwzZ81Yz1UbPpy/SXwtw");

    // An excluded path counts the same whether or not the file exists.
    EXPECT_EQ(Hash({"Data/AB/C.XML"}), "0MPCsmk66Kf9pqhs5j10uK4zs4CU8rDXBPzdR1Xg");
    std::filesystem::remove(dir / "Data/ab/c.xml");
    EXPECT_EQ(Hash({"Data/AB/C.XML"}), "0MPCsmk66Kf9pqhs5j10uK4zs4CU8rDXBPzdR1Xg");
    EXPECT_EQ(Hash(), "0MPCsmk66Kf9pqhs5j10uK4zs4CU8rDXBPzdR1Xg");
}

TEST_F(DataSet, NormalizedPathsAndFileTexts)
{
    // The path is cut to start at the data folder, which is matched without regard to case, then
    // upper-cased with single forward slashes. If the folder does not occur, as in the third case,
    // the whole path is kept.
    EXPECT_EQ(NormalizeDataSetPath("C:\\Games\\Title\\Data\\English\\x.xml", "data"), "DATA/ENGLISH/X.XML");
    EXPECT_EQ(NormalizeDataSetPath("/opt/g/data//Maps/m.xml", "Data"), "DATA/MAPS/M.XML");
    EXPECT_EQ(NormalizeDataSetPath("Other/x.xml", "Data"), "OTHER/X.XML");

    BXString text = BXTEXT("keep");
    const BXString missing = BxTextFromXml((dir / "none.xml").string());
    // A file that can't be read adds nothing and leaves the text so far intact.
    AppendDataFileHashText(missing.c_str(), text);
    EXPECT_EQ(text, BXTEXT("keep"));
    const BXString file = BxTextFromXml(dir.write("one.xml", "<r><a>1</a></r>").string());
    AppendDataFileHashText(file.c_str(), text);
    // The checksum is appended to the existing text, not written over it: "keep" followed by 40
    // characters.
    EXPECT_EQ(XmlTextFrom(text), "keeppdAjc4Cvz/MiEZE41+l5yRRHlA+gYWNIQHbwy3yr");
    // A truncated file contributes the checksum of what was read.
    const BXString truncated = BxTextFromXml(dir.write("cut.xml", "<r><a>1</a><b>").string());
    BXString cut;
    AppendDataFileHashText(truncated.c_str(), cut);
    // The unclosed b has no content to add, so what remains is a=1 and the checksum equals that of
    // one.xml.
    EXPECT_EQ(XmlTextFrom(cut), "pdAjc4Cvz/MiEZE41+l5yRRHlA+gYWNIQHbwy3yr");
}

} // namespace
