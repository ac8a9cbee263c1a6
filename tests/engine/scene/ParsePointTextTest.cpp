// Coordinate pairs read from data-file text: the accepted forms, the refused ones, the length
// limit, the locale, and every point of the shipped state files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/scene/ParsePointText.h"
#include "tests/support/TestPaths.h"

namespace {

struct Case {
    const char* text;
    int32_t result;
    float x, y;
};

TEST(ParsePointText, TableOfTexts)
{
    const Case cases[] = {
        {"1.5,-2", 1, 1.5f, -2.0f},
        {"3 , 4", 1, 3.0f, 4.0f},
        {" \t3\n,\n 4 ", 1, 3.0f, 4.0f},
        {",,5,6", 1, 5.0f, 6.0f},
        {"5,,,6,", 1, 5.0f, 6.0f},
        {"7,8,9", 1, 7.0f, 8.0f},
        {"1e2,2.5e-1", 1, 100.0f, 0.25f},
        {"+.5,-.25", 1, 0.5f, -0.25f},
        {"12abc,3xyz", 1, 12.0f, 3.0f},   // the number prefix counts, the rest of a piece is ignored
        {"1e-60,0", 1, 0.0f, 0.0f},       // underflows to zero: still a number
        // A piece that does not begin with a number makes the point bad.
        {"a,b", 0, 0, 0},
        {"1,b", 0, 0, 0},
        {"a,1", 0, 0, 0},
        {"inf,1", 0, 0, 0},
        {"nan,nan", 0, 0, 0},
        {"1e39,0", 0, 0, 0},              // beyond a 32-bit float
        {"0,-1e999", 0, 0, 0},
        {".,1", 0, 0, 0},
        {"-,1", 0, 0, 0},
        // Without a second piece.
        {"5", 0, 0, 0},
        {"5,", 0, 0, 0},
        {",,,", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        TextPoint p{99.0f, 99.0f};
        EXPECT_EQ(ParsePointText(&p, c.text), c.result) << c.text;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
    }
}

TEST(ParsePointText, AbsentPointOrText)
{
    EXPECT_EQ(ParsePointText(nullptr, "1,2"), 0);
    TextPoint p{4.0f, 4.0f};
    EXPECT_EQ(ParsePointText(&p, nullptr), 0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST(ParsePointText, OnlyTheFirst259CharactersAreRead)
{
    // The second number straddles the cut: only its first digits are read.
    std::string text(255, ' ');
    text[0] = '1';
    text[1] = ',';
    text += "23456789";                   // characters 256..263: "2345" survive
    ASSERT_EQ(text.size(), 263u);
    const std::string copy = text;
    TextPoint p;
    ASSERT_EQ(ParsePointText(&p, text.c_str()), 1);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2345.0f);
    EXPECT_EQ(text, copy);

    // The comma beyond the cut is never seen: no second piece.
    std::string late(300, '7');
    late[280] = ',';
    EXPECT_EQ(ParsePointText(&p, late.c_str()), 0);
}

TEST(ParsePointText, DecimalPointWhateverTheLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const std::string before = std::setlocale(LC_ALL, nullptr);
    bool set = false;
    for (const char* n : names)
        if (std::setlocale(LC_ALL, n)) {
            set = true;
            break;
        }
    if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
    TextPoint p;
    const int32_t r = ParsePointText(&p, "1.25,-0.5");
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(p.x, 1.25f);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
}

// Every position and point element of the shipped maps' state files reads as its two numbers.
TEST(ParsePointText, ShippedStateFiles)
{
    namespace fs = std::filesystem;
    const fs::path maps = bxtest::contentDir() / "Data" / "English" / "Maps";
    ASSERT_TRUE(fs::is_directory(maps)) << maps;
    const std::regex element("<(Point|TerrainPosition)>([^<]*)</");
    size_t files = 0, points = 0;
    for (const auto& entry : fs::recursive_directory_iterator(maps)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        if (text.find("<StateOutline") == std::string::npos) continue;
        ++files;
        for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it) {
            const std::string value = (*it)[2].str();
            const size_t comma = value.find(',');
            ASSERT_NE(comma, std::string::npos) << entry.path() << ": " << value;
            TextPoint p;
            ASSERT_EQ(ParsePointText(&p, value.c_str()), 1) << entry.path() << ": " << value;
            EXPECT_EQ(p.x, std::strtof(value.c_str(), nullptr)) << value;
            EXPECT_EQ(p.y, std::strtof(value.c_str() + comma + 1, nullptr)) << value;
            ++points;
        }
    }
    EXPECT_GT(files, 10u);
    EXPECT_GT(points, 1000u);
}

} // namespace
