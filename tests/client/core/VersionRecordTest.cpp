// Version texts, the library's version order and the choice among announced versions; the
// application-information reply reader and the filing of its versions.
#include <gtest/gtest.h>

#include "client/core/ApplicationInfoReply.h"
#include "client/core/AppVersionRecord.h"
#include "client/core/QPLClientSettings.h"

namespace {

// Follows versions from text to choice: parsing into a record, ordering two records, picking the
// best of the slots in the settings, and filling those slots from a server's reply. Parsed makes
// the records for the order and slot cases and drops the parser's result, so a refused text shows
// up as a record without parts. The slots are Versions[server type][production type], two by two.
// In the reply cases ReadApplicationInfoReply runs first and its versions go on to
// FileAnnouncedVersions, which decides what reaches a slot.
AppVersionRecord Parsed(const std::u16string& text)
{
    AppVersionRecord r;
    ParseVersionText(r, text);
    return r;
}

// A text needs a dot to be split: "1" gives 0 and sets nothing but Text. In "1.2-beta.3" the
// middle part "2-beta" gives the number 2 and a suffix, the suffix raises the flag, and 3 is the
// revision. Letters alone, as in "1.2b3.7", leave the flag at 0. A fourth part is ignored, and a
// number past 32 bits stops at 4294967295.
TEST(VersionText, PartsLettersSuffixAndTheBetaFlag)
{
    struct Case {
        std::u16string text;
        int result;
        std::u16string majorText, minorText, revisionText;
        uint32_t major, minor, revision;
        std::u16string letters, suffix;
        uint32_t beta;
    } cases[] = {
        {u"1.2", 1, u"1", u"2", u"0", 1, 2, 0, u"", u"", 0},
        {u"1", 0, u"", u"", u"", 0, 0, 0, u"", u"", 0},
        {u"1.2.3.4", 1, u"1", u"2", u"3", 1, 2, 3, u"", u"", 0},
        {u"1.2-beta.3", 1, u"1", u"2", u"3", 1, 2, 3, u"", u"-bet", 1},
        {u"1.2b3.7", 1, u"1", u"2", u"7", 1, 2, 7, u"b", u"", 0},
        {u"2.2rc-x.0", 1, u"2", u"2", u"0", 2, 2, 0, u"rc", u"-x", 1},
        {u"007.10", 1, u"7", u"10", u"0", 7, 10, 0, u"", u"", 0},
        {u"99999999999.1", 1, u"4294967295", u"1", u"0", 4294967295u, 1, 0, u"", u"", 0},
        {u".5.", 1, u"", u"5", u"", 0, 5, 0, u"", u"", 0},
    };
    for (const Case& c : cases) {
        AppVersionRecord r;
        EXPECT_EQ(ParseVersionText(r, c.text), c.result) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(r.Text, c.text);
        EXPECT_EQ(r.MajorText, c.majorText);
        EXPECT_EQ(r.MinorText, c.minorText);
        EXPECT_EQ(r.RevisionText, c.revisionText);
        EXPECT_EQ(r.Major, c.major);
        EXPECT_EQ(r.Minor, c.minor);
        EXPECT_EQ(r.Revision, c.revision);
        // Letters holds two characters and Suffix four, with no terminator when full, so the
        // search for the zero is bounded by the array. That is also why "-beta" is expected as
        // "-bet".
        EXPECT_EQ(std::u16string(r.Letters, std::find(r.Letters, r.Letters + 2, u'\0')), c.letters);
        EXPECT_EQ(std::u16string(r.Suffix, std::find(r.Suffix, r.Suffix + 4, u'\0')), c.suffix);
        EXPECT_EQ(r.ProductionFlag, c.beta);
    }
    AppVersionRecord untouched;
    untouched.Text = u"kept";
    // Unlike "1", which also returns 0 but replaces Text, an empty text must leave the record as
    // it was.
    EXPECT_EQ(ParseVersionText(untouched, u""), 0);
    EXPECT_EQ(untouched.Text, u"kept");
}

TEST(VersionText, SplitKeepsLeadingDigitsAndSortsTheRest)
{
    struct Case {
        std::u16string minor, digits, letters, suffix;
    } cases[] = {
        {u"2b3", u"2", u"b", u""},
        {u"2-beta", u"2", u"", u"-beta"},
        {u"2rc-x", u"2", u"rc", u"-x"},
        {u"15", u"15", u"", u""},
        {u"rc1", u"", u"rc", u""},
    };
    for (const Case& c : cases) {
        // The outputs start with old texts, so a part missing from the input has to be cleared and
        // not just left alone. minor is input and output at once: "2b3" shrinks to "2", and the 3
        // after the letter is lost.
        std::u16string minor = c.minor, letters = u"old", suffix = u"old";
        EXPECT_EQ(SplitVersionComponent(minor, letters, suffix), 1);
        EXPECT_EQ(minor, c.digits);
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(suffix, c.suffix);
    }
    std::u16string empty, letters = u"x", suffix = u"y";
    // The result is 0 here, yet both outputs are still emptied.
    EXPECT_EQ(SplitVersionComponent(empty, letters, suffix), 0);
    EXPECT_TRUE(letters.empty() && suffix.empty());
}

TEST(VersionOrder, MinorsAsFractionsThenLettersThenRevisions)
{
    struct Case {
        std::u16string a, b;
        bool ignoreRevision;
        bool less;
    } cases[] = {
        {u"1.15.9", u"1.2.0", true, true},     // 2 reads as 20 against 15
        {u"1.2.0", u"1.15.9", false, false},
        {u"1.5.0", u"1.50.0", false, false},   // equal minors
        {u"1.50.0", u"1.5.0", false, false},
        {u"1.2.4", u"1.2.5", false, true},
        {u"1.2.4", u"1.2.5", true, false},
        {u"1.2.9", u"1.2.10", false, false},   // revisions as fractions too: 9 is 90
        {u"1.2a.0", u"1.2b.0", false, true},
        {u"1.2b.0", u"1.2a.0", false, false},
        {u"1.2a.9", u"1.2b.1", false, true},   // letters before revisions
        {u"1.2-x.5", u"1.2-y.5", false, false},  // a suffix alone decides nothing
        {u"1.2-y.5", u"1.2-x.5", false, false},
        {u"0.9.0", u"1.0.0", false, true},
    };
    // Pairs that are false in both directions are ties, which a strict order needs: 5 and 50 are
    // the same fraction, so neither 1.5.0 nor 1.50.0 comes first.
    for (const Case& c : cases)
        EXPECT_EQ(AppVersionRecord::IsLess(Parsed(c.a), Parsed(c.b), c.ignoreRevision), c.less)
            << std::string(c.a.begin(), c.a.end()) << " < " << std::string(c.b.begin(), c.b.end());
}

TEST(VersionOrder, UnterminatedLettersAndSuffixAreReadOnlyToTheirEnd)
{
    AppVersionRecord a = Parsed(u"1.2.0"), b = Parsed(u"1.2.0");
    // Every place is filled, so no zero marks the end and a reader that looks for one would run
    // past the array.
    std::fill(std::begin(a.Letters), std::end(a.Letters), u'a');
    std::fill(std::begin(a.Suffix), std::end(a.Suffix), u'-');
    std::fill(std::begin(b.Letters), std::end(b.Letters), u'a');
    std::fill(std::begin(b.Suffix), std::end(b.Suffix), u'-');
    // Only the numbers change; RevisionText stays "0" in both records, so the order must come from
    // Revision.
    a.Revision = 1;
    b.Revision = 2;
    EXPECT_TRUE(AppVersionRecord::IsLess(a, b, false));   // equal six characters: the revision decides
    EXPECT_FALSE(AppVersionRecord::IsLess(b, a, false));
}

TEST(VersionSlots, LatestKeepsTheEarlierOnTiesAndTheBestOfAType)
{
    QPLClientSettings s;
    s.Versions[0][0] = Parsed(u"1.2.0");
    s.Versions[0][1] = Parsed(u"1.2.7");     // equal with revisions ignored
    s.Versions[1][0] = Parsed(u"1.1.0");
    s.Versions[1][1] = Parsed(u"1.15.0");
    // The minors read as 20, 20, 10 and 15. The two at 20 tie because revisions do not count here,
    // and the first slot keeps its place over 1.2.7.
    EXPECT_EQ(s.GetLatestVersion().Text, u"1.2.0");
    EXPECT_EQ(s.LatestServerType, 0u);
    EXPECT_EQ(s.LatestProductionType, 0u);
    // The candidates are 1.2.7 and 1.15.0, the slots whose second index is 1; 20 beats 15.
    EXPECT_EQ(s.BestVersionForProductionType(1).Text, u"1.2.7");
    EXPECT_EQ(s.BestVersionForServerType(1).Text, u"1.15.0");   // 1.1 reads as 1.10
    s.Versions[1][1] = Parsed(u"1.3.0");
    // The slot was written directly, so the choice is computed again before it is read: 30 now
    // beats 20.
    s.ComputeLatestVersion();
    EXPECT_EQ(s.GetLatestVersion().Text, u"1.3.0");

    QPLClientSettings empty;
    // With no version announced the first slot is the answer. Addresses are compared because the
    // result refers into the settings themselves.
    EXPECT_EQ(&empty.GetLatestVersion(), &empty.Versions[0][0]);
}

TEST(VersionCopies, CopySetFieldsTakesOnlyWhatIsSet)
{
    AppVersionRecord target = Parsed(u"2.5b.3");
    AppVersionRecord source;
    source.SetMinorText(u"07");
    source.ServerFlag = 1;
    target.CopySetFields(source);
    EXPECT_EQ(target.Text, u"2.5b.3");
    EXPECT_EQ(target.Major, 2u);
    // The text keeps its leading zero while the number is 7; ParseVersionText, by contrast, turns
    // "007" into "7".
    EXPECT_EQ(target.MinorText, u"07");
    EXPECT_EQ(target.Minor, 7u);
    EXPECT_EQ(target.Letters[0], u'b');
    EXPECT_EQ(target.ServerFlag, 1u);
    EXPECT_EQ(target.ProductionFlag, 0u);
}

TEST(ApplicationInfoReader, VersionsFromAttributesAndChildren)
{
    const std::u16string reply =
        u"<QPLGetApplicationInfoResponse><ResponseCode>0</ResponseCode>"
        u"<ApplicationData><NetworkRegistryKey>Net</NetworkRegistryKey><RegistryKey>Game</RegistryKey></ApplicationData>"
        u"<Versions>"
        u"<Ver Major=\"1\" Minor=\"2b\" Revision=\"3\" ServerType=\"1\" ProductionType=\"1\"/>"
        u"<Ver><Major>1</Major><Minor>4</Minor><ServerType>0</ServerType><ProductionType>0</ProductionType></Ver>"
        u"<Ver Major=\"9\" ServerType=\"2\" ProductionType=\"1\"/>"
        u"<Ver Major=\"9\" ServerType=\"-1\" ProductionType=\"0\"/>"
        u"<Ver Major=\"1\" Minor=\"5\" Revision=\"0\" ServerType=\"1\" ProductionType=\"1\"/>"
        u"</Versions></QPLGetApplicationInfoResponse>";
    const ApplicationInfoReply read = ReadApplicationInfoReply(reply);
    ASSERT_TRUE(read.hasCode);
    EXPECT_EQ(read.code, 0);
    ASSERT_TRUE(read.hasApplicationData);
    EXPECT_EQ(read.networkRegistryKey, u"Net");
    EXPECT_EQ(read.registryKey, u"Game");
    // The reader passes on all five entries, even those with types that have no slot; sorting them
    // out is left to the filing.
    ASSERT_EQ(read.versions.size(), 5u);

    QPLClientSettings s;
    // Server types 2 and -1 have no slot and are left out. The count is of versions filed, not
    // slots filled: the first and last entries share Versions[1][1], so 3 versions fill 2 slots.
    EXPECT_EQ(FileAnnouncedVersions(s, read.versions), 3u);
    EXPECT_EQ(s.Versions[1][1].Text, u"1.5.0");   // the later one for a slot wins
    // This entry gives its parts as child elements and has no Revision, which reads as 0.
    EXPECT_EQ(s.Versions[0][0].Text, u"1.4.0");
    EXPECT_EQ(s.Versions[0][0].ServerFlag, 1u);
    EXPECT_EQ(s.Versions[0][0].ProductionFlag, 1u);
    EXPECT_TRUE(s.Versions[0][1].Text.empty());

    // Files the first entry alone, since in the full list the last one overwrites it. Text keeps
    // the minor as announced, "2b", while MinorText and Letters hold it split.
    QPLClientSettings one;
    FileAnnouncedVersions(one, {read.versions[0]});
    EXPECT_EQ(one.Versions[1][1].Text, u"1.2b.3");
    EXPECT_EQ(one.Versions[1][1].MinorText, u"2");
    EXPECT_EQ(one.Versions[1][1].Letters[0], u'b');
    EXPECT_EQ(one.Versions[1][1].Revision, 3u);
}

TEST(ApplicationInfoReader, MissingPartsReadAsNothing)
{
    EXPECT_FALSE(ReadApplicationInfoReply(u"").parsed);
    // The page is well-formed markup, so the missing code is what tells it from a real reply.
    EXPECT_FALSE(ReadApplicationInfoReply(u"<html>proxy</html>").hasCode);
    const ApplicationInfoReply noData =
        ReadApplicationInfoReply(u"<QPLGetApplicationInfoResponse><ResponseCode>0</ResponseCode></QPLGetApplicationInfoResponse>");
    EXPECT_TRUE(noData.hasCode);
    EXPECT_FALSE(noData.hasApplicationData);
    // ApplicationData is present here, but it does not count under another root element.
    const ApplicationInfoReply otherRoot =
        ReadApplicationInfoReply(u"<Other><ResponseCode>0</ResponseCode><ApplicationData/></Other>");
    EXPECT_FALSE(otherRoot.hasApplicationData);
}

} // namespace
