// The creator's dialogs over the shipped packs and string tables, a temporary user folder and a
// stand-in editor that records what the dialogs ask of it; a message box that records questions.
#pragma once

#include <string>
#include <vector>

#include "game/candidate/CCandidateWnd.h"
#include "tests/game/candidate/QuietEditor.h"
#include "game/screens/CMessageBox.h"
#include "support/TempDir.h"
#include "tests/game/screens/FrontEndFixture.h"

namespace creatortest {

class StandInEditor : public QuietEditor {
public:
    using QuietEditor::QuietEditor;
    int32_t LoadConfig(const char* nameOrPath, int32_t keepIdentity) override
    {
        loads.push_back({nameOrPath ? nameOrPath : "", keepIdentity});
        return 1;
    }
    int32_t SaveConfig(const char* path) override;
    struct Load {
        std::string path;
        int32_t keepIdentity;
    };
    std::vector<Load> loads;
    std::vector<std::string> saves;
};

class RecordingBox : public CMessageBox {
public:
    using CMessageBox::CMessageBox;
    void Ask(MWin* owner, const char* text, const char* title, uint32_t buttons, int32_t icon, int32_t first,
             int32_t second) override
    {
        asked.push_back({owner, text ? text : "", title ? title : "", buttons, icon, first, second});
    }
    struct Question {
        MWin* owner;
        std::string text, title;
        uint32_t buttons;
        int32_t icon, first, second;
    };
    std::vector<Question> asked;
};

class CreatorDialogsFixture : public bxtest::FrontEndFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A file of the given text (parents made).
    void Write(const std::string& path, const std::string& text = "<CandidateConfig/>");

    bxtest::TempDir user;
    StandInEditor* editor = nullptr;
    RecordingBox* box = nullptr;
};

}   // namespace creatortest
