// Candidate packages: the exported layout byte for byte, the import round trip, and packages
// that are refused without writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "game/candidate/CandidatePackage.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"

using candidatetest::CandidateFixture;
namespace fs = std::filesystem;

namespace {

// Exports and imports candidate packages inside a temporary user folder, then compares the files
// and the log. The two texts here are the common source: Package() wraps them in the expected
// layout, and the tests either write them to disk for export or change the wrapped text and import
// it. SetUp has to redirect the content folders first, because export and import find their places
// through them. A refusal is judged by its return value, its log line and an unchanged list of
// files.
const std::string kCandidateFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PresidentialCandidates>\n"
    "\t<Candidate InternalName=\"AnnLee\" Custom=\"true\">\n\t\t<FirstName>Ann</FirstName>\n"
    "\t\t<LastName>Lee 100%</LastName>\n\t\t<Image>C:\\Users\\someone\\Gfx\\Candidates\\AnnLee.jpg</Image>\n"
    "\t\t<Config>AnnLee</Config>\n\t</Candidate>\n</PresidentialCandidates>\n";
// The InternalName differs from the candidate's on purpose for the round trip: the configuration's
// file is named by the candidate's Config line, AnnLee, and the name inside it must survive.
const std::string kConfigFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CandidateConfig InternalName=\"GenericMale\">\n"
    "\t<Bearded>0</Bearded>\n</CandidateConfig>\n";

class Packages : public CandidateFixture {
protected:
    void SetUp() override
    {
        CandidateFixture::SetUp();
        // Sends both content folders into the test's own directory, so nothing here reads or
        // writes a real user's candidates.
        contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
        candidates = dir / "user" / "Candidates";
        // Makes the user and Candidates folders on the way. Packages is left out, so a test that
        // finds it knows it was made later.
        fs::create_directories(candidates / "Configs");
    }
    void TearDown() override
    {
        contenttest::UseFolders("", "");
        CandidateFixture::TearDown();
    }
    // The package the export writes for the two files above.
    static std::string Package(const std::string& candidate, const std::string& config, const char* eol = "\n")
    {
        // Both texts already end in a line break, so the one added after each leaves an empty line
        // before its end marker. The two spaces between the version fields count as well, as the
        // export is compared byte for byte.
        return std::string("[BEGIN_CANDIDATE_PACKAGE] PACKAGE_VERSION=1  GAME_VERSION=1.0") + eol +
               "[BEGIN_CANDIDATE_XML]" + eol + candidate + eol + "[END_CANDIDATE_XML]" + eol +
               "[BEGIN_CANDIDATE_CFG_XML]" + eol + config + eol + "[END_CANDIDATE_CFG_XML]" + eol +
               "[END_CANDIDATE_PACKAGE]" + eol;
    }
    // Every file below the temporary folder except the log.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        // The log is left out because each refusal writes to it. Only paths are collected, so this
        // shows files that appear or vanish, not changed contents.
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && e.path().filename() != "debug.log") files.push_back(e.path().string());
        // Directory iteration has no fixed order, and the lists are compared element by element.
        std::sort(files.begin(), files.end());
        return files;
    }
    fs::path candidates;
};

TEST_F(Packages, ExportWritesTheLayoutAndImportRestoresBothFiles)
{
    dir.write("user/Candidates/AnnLee.candidatexml", kCandidateFile);
    dir.write("user/Candidates/Configs/AnnLee.candidatecfgxml", kConfigFile);
    classCandidateFromFile ann;
    ann.SetKey("AnnLee");
    ann.SetConfig("AnnLee");
    // The source file is what marks this candidate as already written to disk. Without it, a
    // missing candidate file is treated as not saved yet.
    ann.SetSourceFile((candidates / "AnnLee.candidatexml").string().c_str());
    ASSERT_EQ(ExportCandidatePackage(&ann), 1);
    const fs::path package = candidates / "Packages" / "AnnLee.candidate";
    ASSERT_EQ(bxtest::readFile(package), Package(kCandidateFile, kConfigFile));
    EXPECT_EQ(ExportCandidatePackage(nullptr), 0);

    // Into a fresh user folder, from a package elsewhere, with CRLF line ends.
    fs::remove_all(candidates);
    // Every line break becomes CRLF, those inside the two embedded files included, so the markers
    // and the XML lines must both be recognised with a carriage return before the line feed.
    std::string crlf;
    for (char c : Package(kCandidateFile, kConfigFile)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const fs::path outside = dir.write("Downloads/AnnLee.candidate", crlf);
    // The same path is listed twice: the first import writes into an empty folder, and the second
    // meets the existing candidate and logs the replacement checked at the end.
    for (const fs::path& source : {outside, outside}) {   // the second import replaces the first
        std::string first, last;
        ASSERT_EQ(ImportCandidatePackage(source.string().c_str(), &first, &last), 1);
        EXPECT_EQ(first, "Ann");
        // The percent sign has to come through as plain text.
        EXPECT_EQ(last, "Lee 100%");
    }
    // The extra line break is the empty line before the end marker, which stays with the candidate
    // text.
    std::string expectedCandidate = kCandidateFile + "\n";
    // Import rewrites the Image line: the absolute path is cut to Gfx\Candidates, jpg becomes png,
    // and the two leading tabs go because they belong to the replaced text.
    expectedCandidate.replace(expectedCandidate.find("\t\t<Image>"),
                              std::string("\t\t<Image>C:\\Users\\someone\\Gfx\\Candidates\\AnnLee.jpg</Image>").size(),
                              "<Image>Gfx\\Candidates\\AnnLee.png</Image>");
    std::string got = bxtest::readFile(candidates / "AnnLee.candidatexml");
    std::string gotPlain;
    // Carriage returns are dropped before comparing, so the test accepts either kind of line end
    // in the written file.
    for (char c : got)
        if (c != '\r') gotPlain += c;
    EXPECT_EQ(gotPlain, expectedCandidate);
    EXPECT_NE(bxtest::readFile(candidates / "Configs" / "AnnLee.candidatecfgxml").find("InternalName=\"GenericMale\""),
              std::string::npos);
    // The whole Candidates folder was removed before the import, so this package can only be a
    // copy that the import made.
    EXPECT_TRUE(fs::exists(candidates / "Packages" / "AnnLee.candidate"));
    EXPECT_NE(Log().find("replaced the custom candidate AnnLee"), std::string::npos);
}

TEST_F(Packages, ExportWithoutItsConfigurationWritesNothingAndSaysSo)
{
    dir.write("user/Candidates/AnnLee.candidatexml", kCandidateFile);
    // An earlier package stands in the way to show that a failed export neither truncates nor
    // removes it.
    const fs::path older = dir.write("user/Candidates/Packages/AnnLee.candidate", "older");
    classCandidateFromFile ann;
    ann.SetKey("AnnLee");
    ann.SetConfig("AnnLee");
    EXPECT_EQ(ExportCandidatePackage(&ann), 0);
    EXPECT_EQ(bxtest::readFile(older), "older");
    // The logged path joins its last parts with backslashes, so the expected text is spelled that
    // way and not built with the path operator.
    EXPECT_NE(Log().find("The file " + (candidates.string() + "\\Configs\\AnnLee.candidatecfgxml") + " could not be opened"),
              std::string::npos)
        << Log();
    ann.SetConfig("..\\..\\evil");
    EXPECT_EQ(ExportCandidatePackage(&ann), 0);
}

TEST_F(Packages, ACandidateNotWrittenYetIsNoErrorAndAWrittenOneMissingIs)
{
    // The configuration is present, so the candidate's own file is the only thing lacking and the
    // messages below can only be about that.
    dir.write("user/Candidates/Configs/AdaQuill.candidatecfgxml", "<cfg/>");
    classCandidateFromFile ada;
    ada.SetKey("AdaQuill");
    ada.SetConfig("AdaQuill");
    EXPECT_EQ(ExportCandidatePackage(&ada), 0);
    EXPECT_EQ(Log().find("could not be opened"), std::string::npos) << Log();
    EXPECT_NE(Log().find("AdaQuill is not saved yet"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(candidates / "Packages" / "AdaQuill.candidate"));
    // A candidate that names its file, and the file has gone, is a fault worth the line.
    ada.SetSourceFile((candidates.string() + "\\AdaQuill.candidatexml").c_str());
    // The same file is missing as before, but the candidate now names it, and that alone turns the
    // quiet note into an error line.
    EXPECT_EQ(ExportCandidatePackage(&ada), 0);
    EXPECT_NE(Log().find("AdaQuill.candidatexml could not be opened"), std::string::npos) << Log();
}

// The package is built by a function so that its text, over 4 MiB in one case, exists only while
// that case runs. The reason is a fragment expected in the refusal's log line.
struct RefusedCase {
    const char* what;
    std::function<std::string()> package;
    const char* reason;
};

TEST_F(Packages, HostilePackagesAreRefusedAndWriteNothing)
{
    // Replaces the first match only. If the text is not found the package comes back unchanged and
    // valid, so the import succeeds and the case fails visibly.
    const auto with = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string good = Package(kCandidateFile, kConfigFile);
    // Each case breaks the good package in one respect. The NUL case gives the length 16
    // explicitly, 4 characters of name and 12 of closing tag, since a plain C string would stop at
    // the zero. The size case adds 4,194,304 bytes to a good package, so it passes the limit by
    // the length of that package.
    const RefusedCase cases[] = {
        {"no Config line", [&] { return with(good, "<Config>AnnLee</Config>", ""); }, "no Config line"},
        {"a Config close without its open", [&] { return with(good, "<Config>AnnLee", "AnnLee"); }, "no Config line"},
        {"a Config with a parent folder", [&] { return with(good, "<Config>AnnLee</Config>", "<Config>..\\..\\x</Config>"); },
         "not a plain file name"},
        {"a Config with a slash", [&] { return with(good, "<Config>AnnLee</Config>", "<Config>a/b</Config>"); },
         "not a plain file name"},
        {"a Config with a drive", [&] { return with(good, "<Config>AnnLee</Config>", "<Config>C:x</Config>"); },
         "not a plain file name"},
        {"a Config with a control character",
         [&] { return with(good, "<Config>AnnLee</Config>", "<Config>Ann\x01Lee</Config>"); }, "not a plain file name"},
        {"a Config other than the InternalName",
         [&] { return with(good, "<Config>AnnLee</Config>", "<Config>BobRay</Config>"); }, "InternalName"},
        {"no end marker", [&] { return good.substr(0, good.find("[END_CANDIDATE_XML]")); }, "no end marker"},
        {"no configuration end marker", [&] { return good.substr(0, good.find("[END_CANDIDATE_CFG_XML]")); },
         "no end marker"},
        {"NUL bytes", [&] { return with(good, "Ann</FirstName>", std::string("An\0n</FirstName>", 16)); }, "NUL"},
        {"over 4 MiB", [&] { return good + std::string(4u * 1024 * 1024, 'x'); }, "larger than 4 MiB"},
        {"two candidates",
         [&] { return with(good, "</PresidentialCandidates>", "<Candidate InternalName=\"AnnLee\"/></PresidentialCandidates>"); },
         "not one Candidate"},
        {"a configuration that is no CandidateConfig",
         [&] { return with(with(good, "<CandidateConfig", "<Candidate"), "</CandidateConfig>", "</Candidate>"); },
         "not one CandidateConfig"},
        {"broken XML", [&] { return with(good, "</PresidentialCandidates>", ""); }, "not well-formed"},
        {"an Image leaving its folder", [&] { return with(good, "AnnLee.jpg</Image>", "..</Image>"); }, "Image"},
    };
    const std::vector<std::string> before = Files();
    for (const RefusedCase& t : cases) {
        SCOPED_TRACE(t.what);
        const fs::path package = dir.write("Downloads/Hostile.candidate", t.package());
        // Remembers where the log ends, so the line checked below belongs to this case and not to
        // an earlier one.
        const size_t logged = Log().size();
        std::string first = "unchanged";
        EXPECT_EQ(ImportCandidatePackage(package.string().c_str(), &first, nullptr), 0);
        // A refused import must leave the caller's string alone, and it accepts a null pointer for
        // the last name.
        EXPECT_EQ(first, "unchanged");
        const std::string line = Log().substr(logged);
        EXPECT_NE(line.find("Candidate package " + package.string() + " refused: "), std::string::npos) << line;
        EXPECT_NE(line.find(t.reason), std::string::npos) << line;
        // The input lies below the folder that Files() walks, so it has to go before the lists are
        // compared.
        fs::remove(package);
        EXPECT_EQ(Files(), before);
    }
    EXPECT_EQ(ImportCandidatePackage(nullptr, nullptr, nullptr), 0);
    // A file that cannot be opened also answers 0, but with its own message and not as a refused
    // package.
    EXPECT_EQ(ImportCandidatePackage((dir / "none.candidate").string().c_str(), nullptr, nullptr), 0);
    EXPECT_NE(Log().find("Failed to open file for importing: " + (dir / "none.candidate").string()), std::string::npos);
}

TEST_F(Packages, LongLinesAndPercentSignsAreCopiedUnchanged)
{
    // With tabs, tags and line end this line is 5022 characters long. The percent sequences would
    // be altered if the text were ever used as a format string.
    const std::string longLine = "\t\t<Note>" + std::string(5000, 'y') + "%s%n%%</Note>\n";
    std::string candidate = kCandidateFile;
    // Placed before the Config line, so the import must get past the long line to find the
    // configuration's name.
    candidate.insert(candidate.find("\t\t<Config>"), longLine);
    const fs::path package = dir.write("Long.candidate", Package(candidate, kConfigFile));
    ASSERT_EQ(ImportCandidatePackage(package.string().c_str(), nullptr, nullptr), 1);
    // The search text includes the leading tabs and the line end, so a line that was split,
    // shortened or trimmed would not match.
    EXPECT_NE(bxtest::readFile(candidates / "AnnLee.candidatexml").find(longLine), std::string::npos);
}

} // namespace
