// A clean candidate manager for each test, a small catalogue read through the generic loader,
// and a captured debug log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace candidatetest {

// The catalogue every test may load: elements of several types and genders, a hidden one and
// a locked one, colour and texture materials and two palettes.
extern const char* const kCatalogue;

class CandidateFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the text as a file of the temporary folder and loads it through the generic loader.
    void LoadData(const std::string& fileName, const std::string& xml);
    void LoadCatalogue() { LoadData("CandidateElements.xml", kCatalogue); }
    // Everything the debug log received since the test began.
    std::string Log() const;

    bxtest::TempDir dir;
    std::string logPath;
};

} // namespace candidatetest
