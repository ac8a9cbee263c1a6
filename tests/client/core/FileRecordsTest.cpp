// File records and download requests: descriptions, bytes, digests (RFC 1321 vectors and
// md5sum's answer for a file), the service's properties, destinations and the progress line.
#include "client/core/CHttpPoster.h"
#include "client/core/FileDataRecord.h"
#include "client/core/FileRequestRecord.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks the two records that carry files, without any network. The FileData tests cover what a
// file record keeps, cuts or replaces when its setters, a file on disk or a list of named
// properties fill it, and how its digest follows its bytes. The FileRequest tests turn a caller's
// request structure into a record, check where the download would go, and follow the received
// block as it passes from the record to its caller. Digests are compared as upper-case hexadecimal
// text.
std::u16string U(const std::string& text)
{
    return ToUtf16(text.c_str());
}

TEST(FileData, DefaultsAndDescriptionLimit)
{
    FileDataRecord file;
    EXPECT_EQ(file.OverwriteExisting, 1);
    EXPECT_EQ(file.AllowPublicAccess, 0);
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.Size, 0u);

    // The limit is 255 UTF-16 units, not characters, which is why the surrogate pairs further down
    // need their own cases.
    file.SetDesc(std::u16string(300, u'd'));
    EXPECT_EQ(file.Desc, std::u16string(255, u'd'));
    // An empty or null description is ignored, so the 255 units set above stay. SetDesc cannot be
    // used to clear the field.
    file.SetDesc(u"");
    file.SetDesc(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(file.Desc.size(), 255u);
    // A pair that would straddle the cut is left out whole.
    std::u16string pairs = std::u16string(254, u'a') + u"\U0001F5F3\U0001F5F3";
    // The first pair would fill units 255 and 256. Cutting at 255 would leave half a pair, so the
    // result stops at 254.
    file.SetDesc(pairs.c_str());
    EXPECT_EQ(file.Desc, std::u16string(254, u'a'));
    // Here 253 units and one pair make exactly 255, so the pair stays and only the letters after
    // it go.
    file.SetDesc(std::u16string(253, u'a') + u"\U0001F5F3xyz");
    EXPECT_EQ(file.Desc, std::u16string(253, u'a') + u"\U0001F5F3");

    file.SetDownloadURL(u"https://files/1");
    file.SetDownloadURL(u"");
    EXPECT_EQ(file.DownloadURL, u"https://files/1");
}

TEST(FileData, BytesAreCopiedWithATrailingZeroAndCopiesAreDeep)
{
    FileDataRecord file;
    // The zero in the middle shows that the length comes from the argument and not from a string
    // terminator.
    const char bytes[] = {'a', 'b', '\0', 'c'};
    file.SetData(bytes, 4);
    ASSERT_NE(file.GetData(), nullptr);
    EXPECT_EQ(file.Size, 4u);
    EXPECT_EQ(file.GetDataSize(), 4u);
    EXPECT_EQ(std::memcmp(file.GetData(), bytes, 4), 0);
    // The extra zero sits one past the counted bytes: Size stays 4, yet index 4 may be read.
    EXPECT_EQ(file.GetData()[4], 0);

    FileDataRecord copy = file;
    EXPECT_NE(copy.GetData(), file.GetData());
    // Changing the copy must not reach the first record. With a shared buffer the two checks below
    // would see the new bytes.
    copy.SetData("zz", 2);
    EXPECT_EQ(file.GetDataSize(), 4u);
    EXPECT_EQ(file.GetData()[0], 'a');

    // Either a null pointer or a zero length drops the bytes held before, and Size falls to 0 even
    // though 10 was passed.
    file.SetData(nullptr, 10);
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.Size, 0u);
    file.SetData(bytes, 0);
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST(FileData, Md5MatchesTheRfc1321Vectors)
{
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDataRecord::Md5Hex(c.text, std::strlen(c.text)), U(c.digest)) << c.text;

    FileDataRecord file;
    file.MD5 = u"earlier";
    file.ComputeMD5();   // no bytes and no file: the digest stays
    EXPECT_EQ(file.MD5, u"earlier");
    file.SetData("abc", 3);
    file.ComputeMD5();
    EXPECT_EQ(file.MD5, u"900150983CD24FB0D6963F7D28E17F72");
}

TEST(FileData, LoadFromFileAndDigestAgreeWithMd5sum)
{
    bxtest::TempDir dir;
    std::string bytes;
    // The product peaks at 69999 * 7919 = 554322081, which fits an int. The first byte is already
    // zero, so treating the content as text would go wrong at once.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) >> 3));
    const auto path = dir.write("save 1.sav", bytes);

    FileDataRecord missing;
    missing.FileName = u"kept";
    // 0 means that nothing was loaded. The record keeps its name, so a failed load does not
    // half-change it.
    EXPECT_EQ(missing.LoadFromFile(U((dir / "none.sav").string())), 0);
    EXPECT_EQ(missing.FileName, u"kept");

    FileDataRecord file;
    file.FileName = U(path.string());
    file.MD5 = u"stale";
    // The record has a name but no bytes, so the digest call loads the file itself and then
    // replaces the stale digest.
    file.ComputeMD5();   // reads the file named first
    ASSERT_EQ(file.GetDataSize(), bytes.size());
    EXPECT_EQ(file.Size, bytes.size());

    std::string expected;
    // The quotes are needed because the file name contains a space.
    const std::string command = "md5sum '" + path.string() + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[128] = {};
        // md5sum prints the 32 hexadecimal digits first and the file name after them. If the tool
        // gives no output, expected stays empty and the length check below stops the test.
        if (std::fgets(line, sizeof line, pipe))
            expected.assign(line, 32);
        pclose(pipe);
    }
    ASSERT_EQ(expected.size(), 32u);
    // md5sum answers in lower case, the record in upper case.
    for (char& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(file.MD5, U(expected));

    // Loading again empties the digest; an empty file reads as no bytes.
    EXPECT_NE(file.LoadFromFile(U(path.string())), 0);
    EXPECT_EQ(file.MD5, u"");
    const auto empty = dir.write("empty.sav", "");
    // An empty file gives the same 0 as a missing one, so the return value alone does not tell
    // them apart.
    EXPECT_EQ(file.LoadFromFile(U(empty.string())), 0);
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.Size, 0u);
}

TEST(FileData, ApplyPropertiesCases)
{
    FileDataRecord file;
    file.FileID = 5;
    file.Size = 9;
    file.DownloadURL = u"https://kept";
    // The fields follow different rules. FileID ignores "0" and keeps 5, while Size accepts it.
    // "true" and "no" become 1 and 0, "2x" is read up to the first non-digit as 2, and Desc goes
    // through the same 255-unit cut as SetDesc. Unknown and empty names are skipped.
    file.ApplyProperties(FileDataRecord::Properties{
        {u"FileName", u"a.sav"}, {u"FileID", u"0"}, {u"Size", u"0"}, {u"AllowPublicAccess", u"true"},
        {u"OverwriteExisting", u"no"}, {u"Unknown", u"x"}, {u"", u"y"}, {u"MD5", u""}, {u"CreateDate", u"2026-12-14"},
        {u"FileTypeID", u"2x"}, {u"Desc", std::u16string(260, u'q')}});
    EXPECT_EQ(file.FileName, u"a.sav");
    EXPECT_EQ(file.FileID, 5u);
    EXPECT_EQ(file.Size, 0u);
    EXPECT_EQ(file.AllowPublicAccess, 1);
    EXPECT_EQ(file.OverwriteExisting, 0);
    EXPECT_EQ(file.DownloadURL, u"https://kept");
    EXPECT_EQ(file.MD5, u"");
    EXPECT_EQ(file.CreateDate, u"2026-12-14");
    EXPECT_EQ(file.FileTypeID, 2u);
    EXPECT_EQ(file.Desc.size(), 255u);

    // An empty FileName keeps the old one. A FileID too large for a signed 32-bit number stops at
    // 2147483647, while a Size of "-1" ends up as the unsigned 0xFFFFFFFF.
    file.ApplyProperties(FileDataRecord::Properties{{u"FileName", u""}, {u"FileID", u"99999999999"},
                                                    {u"Size", u"-1"}, {u"DownloadURL", u"https://new"}});
    EXPECT_EQ(file.FileName, u"a.sav");
    EXPECT_EQ(file.FileID, 2147483647u);
    EXPECT_EQ(file.Size, 0xFFFFFFFFu);
    EXPECT_EQ(file.DownloadURL, u"https://new");

    CPropertyBucket bucket;
    bucket.AddString(u"FileID", u"17");
    bucket.AddString(u"FileID", u"18");   // the first of a repeated name
    bucket.AddString(u"filename", u"ignored: names are exact");
    file.ApplyProperties(bucket);
    EXPECT_EQ(file.FileID, 17u);
    EXPECT_EQ(file.FileName, u"a.sav");

    EXPECT_EQ(FileDataRecord::LookupProperty(u"DownloadURL"), FileDataRecord::Prop_DownloadURL);
    // The lookup is case-sensitive too, so "size" finds nothing although Size is a property.
    EXPECT_EQ(FileDataRecord::LookupProperty(u"size"), FileDataRecord::Prop_None);
}

// Builds a zeroed request with its Size filled in. It holds only the caller's pointers, so the
// strings must live until FromRequest has read them.
_QPL_FileRequestExW Request(const char16_t* url, const char16_t* folder, const char16_t* name)
{
    _QPL_FileRequestExW r{};
    r.Size = sizeof r;
    r.URL = url;
    r.Folder = folder;
    r.FileName = name;
    return r;
}

// Serves as a recognisable address: the flags test checks that the record stored it.
int32_t StopAtOnce(uint32_t, uint32_t, double, int32_t)
{
    return 0;
}

TEST(FileRequest, DestinationsFromTheRequest)
{
    // Folder and name are joined with one backslash unless the folder already ends in a separator.
    // A name that has a path of its own replaces the folder. A name taken from the address is
    // treated more strictly: only the part after the last slash or backslash counts, a colon
    // becomes an underscore, and ".." gives no destination.
    const struct {
        const char16_t *url, *folder, *name;
        const char16_t* destination;
        bool toFile;
    } cases[] = {
        {u"https://h/f/pic.png", u"C:\\Files", u"pic.png", u"C:\\Files\\pic.png", true},
        {u"https://h/f/pic.png", u"C:\\Files\\", u"pic.png", u"C:\\Files\\pic.png", true},
        {u"https://h/f/pic.png", u"C:\\Files", u"D:\\Other\\pic.png", u"D:\\Other\\pic.png", true},
        {u"https://h/f/pic.png", u"/data/dl/", u"sub/pic.png", u"sub/pic.png", true},
        // Without a file name the address's last element goes into the folder.
        {u"https://h/f/report.pdf", u"/data/dl", nullptr, u"/data/dl\\report.pdf", true},
        {u"https://h/f/..", u"/data/dl", nullptr, u"", false},
        {u"https://h/C:evil.exe", u"/data/dl", nullptr, u"/data/dl\\C_evil.exe", true},
        {u"https://h/get?f=..\\..\\x.dll", u"/data/dl", nullptr, u"/data/dl\\x.dll", true},
        {u"https://h/f/", u"/data/dl", u"", u"", false},
        // Without a folder the download stays in memory.
        {u"https://h/f/pic.png", nullptr, nullptr, u"", false},
        {u"https://h/f/pic.png", u"", u"pic.png", u"pic.png", false},
    };
    for (const auto& c : cases) {
        FileRequestRecord record;
        const _QPL_FileRequestExW request = Request(c.url, c.folder, c.name);
        record.FromRequest(&request);
        EXPECT_EQ(record.Destination, c.destination) << ToUtf8(c.url) << " " << ToUtf8(c.folder ? c.folder : u"-");
        // Destination alone does not decide this: in the last row it is "pic.png", but the folder
        // is empty and the bytes stay in memory.
        EXPECT_EQ(record.WritesToFile(), c.toFile);
        EXPECT_EQ(record.URL, c.url);
    }
}

TEST(FileRequest, FlagsCallbackAndReset)
{
    FileRequestRecord record;
    EXPECT_EQ(record.ProgressCallback, &FileRequestRecord::DefaultProgress);
    _QPL_FileRequestExW request = Request(u"https://h/a", nullptr, nullptr);
    // A Reserved of 0 gives a SecondFlag of 1, while the 3 set further down comes through
    // unchanged.
    request.Reserved = 0;
    request.Reserved2 = 7;
    record.FromRequest(&request);
    EXPECT_EQ(record.FirstFlag, 1);
    EXPECT_EQ(record.SecondFlag, 1);
    EXPECT_EQ(record.Number, 7);
    EXPECT_EQ(record.ProgressCallback, nullptr);   // the request asked for no reports
    request.Reserved = 3;
    request.ProgressCallback = &StopAtOnce;
    record.FromRequest(&request);
    EXPECT_EQ(record.SecondFlag, 3);
    EXPECT_EQ(record.ProgressCallback, &StopAtOnce);
    // A null request changes nothing, so the 7 from the earlier request is still there.
    record.FromRequest(nullptr);
    EXPECT_EQ(record.Number, 7);

    record.Folder = u"x";
    // The record takes the block over, so the test does not free it. Reset has to let go of it
    // along with the other fields.
    record.AdoptData(CHttpPoster::CopyToDownloadedBlock("abc", 3), 3);
    record.Reset();
    EXPECT_EQ(record.Folder, u"");
    EXPECT_EQ(record.GetDataSize(), 0u);
    EXPECT_EQ(record.Number, 0);
    EXPECT_EQ(record.SecondFlag, 1);
    EXPECT_EQ(record.ProgressCallback, &FileRequestRecord::DefaultProgress);
}

TEST(FileRequest, GetDataHandsOverTheBytesOrReadsTheFile)
{
    FileRequestRecord memory;
    // Starts at 99 so that the check below proves the size is written even when there is nothing
    // to hand out.
    uint32_t size = 99;
    EXPECT_EQ(memory.GetData(&size), nullptr);
    EXPECT_EQ(size, 0u);
    void* block = CHttpPoster::CopyToDownloadedBlock("received", 8);
    memory.AdoptData(block, 8);
    void* got = memory.GetData(&size);
    // The same pointer comes back, not a copy. From here the caller owns it and must release it
    // with FreeDownloadedBlock.
    EXPECT_EQ(got, block);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(memory.GetData(&size), nullptr);   // handed over: the record holds nothing now
    CHttpPoster::FreeDownloadedBlock(got);

    bxtest::TempDir dir;
    // The test puts the file in place itself, without a download. Its CR LF pair would reveal a
    // read that converts line ends.
    dir.write("pic.png", std::string("\x89PNG\r\n", 6));
    FileRequestRecord onDisk;
    const std::u16string folder = U(dir.str());
    const _QPL_FileRequestExW request = Request(u"https://h/pic.png", folder.c_str(), u"pic.png");
    onDisk.FromRequest(&request);
    ASSERT_TRUE(onDisk.WritesToFile());
    // Nothing was adopted, so the bytes come from the destination file. They arrive in a block
    // that is freed the same way as a received one.
    got = onDisk.GetData(&size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(got, "\x89PNG\r\n", 6), 0);
    CHttpPoster::FreeDownloadedBlock(got);
}

TEST(FileRequest, ProgressLine)
{
    EXPECT_EQ(FileRequestRecord::ProgressLine(50, 200), u"50 out of 200 bytes (25 % complete)\n");
    // A total of 0 means that the size is not known. The line then leaves out the percentage,
    // which would need a division by zero.
    EXPECT_EQ(FileRequestRecord::ProgressLine(0, 0), u"0 bytes received\n");
    EXPECT_EQ(FileRequestRecord::ProgressLine(1234, 0), u"1234 bytes received\n");
    // Past 42 MB the percentage still comes out right.
    EXPECT_EQ(FileRequestRecord::ProgressLine(3000000000u, 4000000000u),
              u"3000000000 out of 4000000000 bytes (75 % complete)\n");
    EXPECT_EQ(FileRequestRecord::DefaultProgress(1, 0, 0.0, 0), 1);
}

} // namespace
