// The posting window and the authorisation notice built from their layout packs, with the string
// tables the game ships: the posting states, the placeholder and message rules, the post with
// and without an authorisation, the notice's time-out and Cancel, and the save's outcome handed
// to the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/EntryField.h"
#include "game/online/FacebookPopupWnd.h"
#include "game/online/FacebookSnapshotPopupProcess.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/FetchUrlText.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/online/UpdatePostToFacebookProcess.h"
#include "game/shell/GameStrings.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/WebService.h"
#include "tests/engine/ui/WindowTestSupport.h"

// The program's string tables (the shell factory's) stand in here.
namespace {
// Borrowed from the fixture, which sets it once its tables are loaded and clears it in TearDown
// before they are destroyed.
StringTableManager* g_tables = nullptr;
}
StringTableManager* GetStringTables() { return g_tables; }
void SetStringTables(StringTableManager* manager) { g_tables = manager; }

namespace {

// Given both to the test service and to the client's Configure, so the two sides agree on the
// application.
constexpr const char* kAppId = "123456789012345";
constexpr const char* kSecret = "5e717385ec13faae215c4a73ecc1e230";

// Joins the real client, shell operations and windows to a web service run by the test. Calls go
// from the windows through ops to the client; results come back as processes that wait in the
// manager until RunProcesses, so a test has to run them before it looks at the windows.
class SocialWindowsTest : public bxtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Everything below needs the service's address, so SetUp stops here with the service's own
        // reason if it didn't start.
        ASSERT_TRUE(service.running()) << service.why();
        // A static setting that makes the client accept the test service's certificate. TearDown
        // takes it back so that later tests don't inherit it.
        HttpPoster::SetCaFile(service.caFile().string());
        Json::Value identity;
        identity["app_id"] = kAppId;
        identity["app_secret"] = kSecret;
        service.control("social", identity);
        ASSERT_TRUE(CreatePackManager(&packs, false));
        SetGlobalPackManager(packs);
        const auto english = bxtest::contentDir() / "Data" / "English";
        ASSERT_EQ(strings.LoadFile((english / "PostToFacebookWnd.str").string().c_str()), S_OK);
        ASSERT_EQ(strings.LoadFile((english / "FacebookPopupWnd.str").string().c_str()), S_OK);
        ASSERT_EQ(strings.LoadFile((english / "SnapshotPopupWnd.str").string().c_str()), S_OK);
        SetStringTables(&strings);
        // Kept in the temporary folder, so what the client stores during one test isn't there for
        // the next.
        prefs = std::make_unique<PrefsFile>((dir / "Prefs.ini").string().c_str(), false);
        client.Configure((service.origin() + "/bx2012/savedata.aspx").c_str(),
                         (service.origin() + "/bx2012/getdata.aspx").c_str(), "-1", "-2", kAppId, kSecret);
        // Both origins lead to the test service, so authorisation and upload stay with it.
        client.SetNetworkOrigins(service.origin(), service.origin());
        client.SetSettings(prefs.get());
        // The first callback gives a fixed number. The second plays the player's browser: the
        // address is visited when playerVisits is set and otherwise ignored, like a player who
        // doesn't answer.
        client.SetPlatform([] { return uint64_t{7}; }, [this](const char* url) { if (playerVisits) Visit(url); });
        ops = std::make_unique<FacebookShellOperations>(
            &client, [this](SmartPtr<CProcess> p) { processes.Attach(p); }, [this](int kind) { popups.push_back(kind); },
            dir.str());
        // Closes the circle: ops already holds the client, and now the client can report its
        // outcomes to ops.
        client.SetShell(ops.get());
        post = new PostToFacebookWnd(root_, ops.get());
        notice = new FacebookPopupWnd(root_);
        ops->SetWindows(post, notice);
        // Path, layout and controls in that order, as each step uses the one before. The check on
        // the records catches a pack that loads but holds too little for the windows' controls.
        for (classEditFieldWin* window : {static_cast<classEditFieldWin*>(post), static_cast<classEditFieldWin*>(notice)}) {
            const std::string pack = (bxtest::contentDir() / "Screens" / (std::string(window->GetName()) + ".kvpack")).string();
            window->SetLayoutName(pack.c_str());
            window->LoadLayout();
            window->CreateControls();
            ASSERT_TRUE(window->HasRecords()) << pack;
            ASSERT_GT(window->GetLayoutRecords()->size(), 4u) << pack;
        }
    }
    void TearDown() override
    {
        // An upload may still be running, so it has to end before the processes, tables and
        // windows its result would reach are taken down.
        client.WaitForUpload();
        processes.RemoveAll(true);
        SetStringTables(nullptr);
        // The base fixture's part runs before the pack manager is let go, the reverse of the order
        // in SetUp.
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);   // releases the manager
        HttpPoster::SetCaFile("");
    }

    // Does what a browser would: fetches the page and, on a redirect, requests the target once.
    // The second request is what brings the player's answer back, and its own reply isn't needed.
    void Visit(const std::string& url)
    {
        bxtest::HttpsRequest request;
        request.url = url;
        request.method = "GET";
        request.caFile = service.caFile().string();
        bxtest::HttpsReply reply = bxtest::httpsExchange(request);
        const size_t at = reply.headers.find("Location: ");
        if (reply.status == 302 && at != std::string::npos) {
            // The 10 is the length of "Location: ". With the header found at 20 and its line
            // ending at 60, the target starts at 30 and is 60 - 20 - 10 = 30 characters long.
            request.url = reply.headers.substr(at + 10, reply.headers.find('\r', at) - at - 10);
            bxtest::httpsExchange(request);
        }
    }
    // Expected texts come from the shipped tables, so a change of wording there doesn't break
    // these tests.
    std::string Table(const char* table, const char* key) { return strings.GetString(table, key); }
    std::string PostText(int control)
    {
        // An entry field keeps its text in a buffer, which may be null and then reads as empty;
        // the other controls give their text directly.
        if (auto* field = dynamic_cast<EntryField*>(post->GetControl(control)))
            return field->GetBuffer() ? field->GetBuffer() : "";
        return post->GetControl(control)->GetText();
    }
    // Looks at the window's own flag alone, not at its parents.
    bool Shown(classEditFieldWin* window) { return !(window->GetFlags() & MWinFlag::Hidden); }
    // A click of the mouse in the middle of the control, through the window tree's input.
    void Click(classEditFieldWin* window, int control)
    {
        const RECT r = window->GetControl(control)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The host's mouse is moved along with the messages, so a position that is polled agrees
        // with the one that is routed.
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    // Keys typed into the window that holds the focus.
    void Type(const std::string& text)
    {
        for (char c : text)
            MWin::RouteInputMessage(root_, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(c), 0);
    }
    void Authorise()
    {
        // Set before the start, because the address may be handed to the platform callback inside
        // StartAuthorization.
        playerVisits = true;
        client.StartAuthorization();
        // The client's time moves just by Tick. Up to five steps of 1.1 make 5.5 seconds, and the
        // loop ends as soon as the client stops waiting.
        for (int i = 0; i < 5 && client.GetState() == FacebookClient::kWaiting; ++i)
            client.Tick(1.1f);
        ASSERT_EQ(client.GetState(), FacebookClient::kAuthorized);
    }
    // Runs the processes the hand-overs attached, as the shell's frame does.
    void RunProcesses()
    {
        // Several passes, so a process that needs more than one update, or that attaches another,
        // is finished when this returns.
        for (int i = 0; i < 3; ++i)
            processes.UpdateProcesses(16);
    }

    // Declared first and so destroyed last: the service outlives the client that talks to it.
    bxtest::WebService service;
    bxtest::TempDir dir;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    std::unique_ptr<PrefsFile> prefs;
    FacebookClient client;
    CProcessManager processes;
    std::vector<int> popups;
    // False until a test wants the player to answer. While it is false an authorisation stays in
    // the waiting state.
    bool playerVisits = false;
    // Declared after the client, the process manager and the popup list that it uses, so it goes
    // before them.
    std::unique_ptr<FacebookShellOperations> ops;
    PostToFacebookWnd* post = nullptr;
    FacebookPopupWnd* notice = nullptr;
};

TEST_F(SocialWindowsTest, TheTablesAndLayoutsHoldEveryKeyAndControl)
{
    // The keys are plain strings that no compiler checks, so each is asked for here and a missing
    // one is reported by its name.
    for (const char* key : {"Cancel", "Post", "PostRetry", "Title", "TitleAuthorizing", "TitleSaving", "TitleUploading",
                            "TitleError", "DefaultPlaceholderMessage", "DefaultMessage"})
        EXPECT_NE(strings.GetString("PostToFacebookWnd", key, true), nullptr) << key;
    for (const char* key : {"Title", "Timeout", "Cancel"})
        EXPECT_NE(strings.GetString("FacebookPopupWnd", key, true), nullptr) << key;
    // Control numbers run from 0 to kControlCount - 1, and each must have been made from the
    // layout; the other tests use the results of GetControl without a null check.
    for (int i = 0; i < PostToFacebookWnd::kControlCount; ++i)
        EXPECT_NE(post->GetControl(i), nullptr) << i;
    for (int i = 0; i < FacebookPopupWnd::kControlCount; ++i)
        EXPECT_NE(notice->GetControl(i), nullptr) << i;
    // The message must be a real entry field, since PostText and the length check reach its buffer
    // through that type.
    EXPECT_NE(dynamic_cast<EntryField*>(post->GetControl(PostToFacebookWnd::kMessage)), nullptr);
}

TEST_F(SocialWindowsTest, TheSixPostingStates)
{
    post->Show();
    ASSERT_TRUE(Shown(post));
    // Here locked covers Cancel, Post and the message together, and placeholder says whether the
    // state puts the default text back over what was typed.
    struct Case {
        int32_t state;
        const char* title;
        const char* button;
        bool locked;
        bool placeholder;
    } cases[] = {
        {0, "Title", "Post", false, true},          {1, "TitleAuthorizing", "Post", true, false},
        {2, "TitleSaving", "Post", true, false},     {3, "TitleUploading", "Post", true, false},
        {4, "TitleError", "PostRetry", false, false}, {5, "Title", "Post", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        post->Show();
        // Tells the window that its message field gained the focus, which ends the placeholder.
        // The text set next then counts as the player's own, so the case shows whether the state
        // keeps it (1 to 4) or replaces it (0 and 5).
        post->HandleEvent(post, MWinMsg::Word(MWinMsg::FocusGained, PostToFacebookWnd::kMessage), 0, 0);
        post->GetControl(PostToFacebookWnd::kMessage)->SetText("typed");
        post->SetPostState(c.state);
        EXPECT_EQ(PostText(PostToFacebookWnd::kTitle), Table("PostToFacebookWnd", c.title));
        EXPECT_EQ(PostText(PostToFacebookWnd::kPost), Table("PostToFacebookWnd", c.button));
        for (int control : {PostToFacebookWnd::kCancel, PostToFacebookWnd::kPost, PostToFacebookWnd::kMessage})
            EXPECT_EQ(post->GetControl(control)->IsDisabled() != 0, c.locked) << control;
        // The field is marked read-only as well as disabled, and both marks must come and go
        // together.
        EXPECT_EQ((post->GetControl(PostToFacebookWnd::kMessage)->GetFlags() & MWinFlag::ReadOnly) != 0, c.locked);
        EXPECT_EQ(post->HasPlaceholder(), c.placeholder);
        EXPECT_EQ(PostText(PostToFacebookWnd::kMessage),
                  c.placeholder ? Table("PostToFacebookWnd", "DefaultPlaceholderMessage") : std::string("typed"));
        // State 5 hides the window with its controls still locked; the next Show is what unlocks
        // them.
        EXPECT_EQ(Shown(post), c.state != 5) << "a post closes the window";
    }
    // The next showing starts in state 0 with the placeholder, unlocked.
    post->Show();
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kReady);
    EXPECT_TRUE(post->HasPlaceholder());
    EXPECT_FALSE(post->GetControl(PostToFacebookWnd::kPost)->IsDisabled());
    // The message holds at most 200 characters.
    Click(post, PostToFacebookWnd::kMessage);
    // Of the 250 characters the first 200 stay and the other 50 are dropped, with no error.
    Type(std::string(250, 'x'));
    EXPECT_EQ(dynamic_cast<EntryField*>(post->GetControl(PostToFacebookWnd::kMessage))->GetMaxLength(), 200);
    EXPECT_EQ(PostText(PostToFacebookWnd::kMessage).size(), 200u);
    MWin::KillFocus();
    Click(post, PostToFacebookWnd::kCancel);
    EXPECT_FALSE(Shown(post));
}

TEST_F(SocialWindowsTest, PostWithoutAnAuthorisationOpensTheNoticeAndReturns)
{
    post->Show();
    // playerVisits is still false, so the request goes out and stays unanswered, which keeps the
    // client waiting through the first half of the test.
    Click(post, PostToFacebookWnd::kPost);
    EXPECT_FALSE(Shown(post));
    // The window is hidden but marked to come back, which tells this case apart from a plain
    // Cancel.
    EXPECT_TRUE(post->IsResuming());
    // 43 is the number ops reports when the notice opens; a new snapshot reports 42 instead.
    EXPECT_EQ(popups, std::vector<int>{43});
    EXPECT_TRUE(Shown(notice));
    EXPECT_EQ(std::string(notice->GetControl(FacebookPopupWnd::kTitle)->GetText()), Table("FacebookPopupWnd", "Title"));
    // The notice remembers whom to show again when it closes.
    EXPECT_EQ(notice->GetReturnWindow(), post);
    EXPECT_EQ(client.GetState(), FacebookClient::kWaiting);

    // The time-out text; the notice stays. Its Cancel shows the post in state 4, the client
    // still waiting.
    ops->OnFacebookAuthorizationTimeout();
    EXPECT_EQ(std::string(notice->GetControl(FacebookPopupWnd::kTitle)->GetText()), Table("FacebookPopupWnd", "Timeout"));
    EXPECT_TRUE(Shown(notice));
    Click(notice, FacebookPopupWnd::kButton);
    EXPECT_FALSE(Shown(notice));
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kFailed);
    EXPECT_EQ(PostText(PostToFacebookWnd::kPost), Table("PostToFacebookWnd", "PostRetry"));
    // The way back is used once and then cleared, so closing the notice later can't reopen the
    // post by mistake.
    EXPECT_EQ(notice->GetReturnWindow(), nullptr);
    // Closing the notice doesn't end the client's request, so the retry below starts from a client
    // that is still waiting.
    EXPECT_EQ(client.GetState(), FacebookClient::kWaiting);

    // Retry, and this time the player authorises: the notice closes on the main thread and the
    // post reopens saving (there is no renderer here, so the save reports its failure).
    playerVisits = true;
    Click(post, PostToFacebookWnd::kPost);
    EXPECT_TRUE(Shown(notice));
    for (int i = 0; i < 5 && client.GetState() == FacebookClient::kWaiting; ++i)
        client.Tick(1.1f);
    // One more short step after the state has changed. Even then the windows stand still, because
    // the outcome is queued as a process.
    client.Tick(0.016f);
    EXPECT_TRUE(Shown(notice)) << "nothing of the windows happens off the process manager";
    // The queued process runs here; it closes the notice and brings back the post.
    RunProcesses();
    EXPECT_FALSE(Shown(notice));
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kFailed);
}

TEST_F(SocialWindowsTest, RefusalAndAMissingSecretEndInTheErrorState)
{
    Json::Value refuse;
    refuse["refuse"] = 1;
    // Makes the service answer the authorisation with a refusal. The player does visit the page,
    // so this is a real answer and not a time-out.
    service.control("social", refuse);
    playerVisits = true;
    post->Show();
    Click(post, PostToFacebookWnd::kPost);
    for (int i = 0; i < 5 && client.GetState() == FacebookClient::kWaiting; ++i)
        client.Tick(1.1f);
    client.Tick(0.016f);
    RunProcesses();
    EXPECT_FALSE(Shown(notice));
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kFailed);

    // The second way to fail: without a secret no notice opens and no popup is reported, and the
    // posting window stays up and goes to its error state at once.
    client.Configure("", "", "-1", "-2", kAppId, "");
    // The window already shows state 4 from the refusal. Hiding and showing it returns it to state
    // 0, so the state checked at the end comes from the new click.
    post->Hide(1);
    post->Show();
    popups.clear();
    Click(post, PostToFacebookWnd::kPost);
    EXPECT_TRUE(popups.empty());
    EXPECT_FALSE(Shown(notice));
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kFailed);
}

TEST_F(SocialWindowsTest, TheUploadSendsTheRightMessageAndClosesThePostedWindow)
{
    // Authorised in advance, so the upload can start without the notice coming between.
    Authorise();
    // The eight bytes of the PNG signature and five more make 13. The upload needs a file to send,
    // not a picture that can be decoded.
    const auto picture = dir.write("Snapshots/Harriet_Facebook.png", std::string("\x89PNG\r\n\x1a\nbytes", 13));
    // Null and an empty string are different cases: an untouched placeholder sends the table's
    // default message, while a field that was clicked and left empty sends an empty one.
    struct Case {
        const char* typed;   // null: the placeholder is never touched
        std::string sent;
    } cases[] = {
        {nullptr, Table("PostToFacebookWnd", "DefaultMessage")},
        {"", ""},
        {"Four more years", "Four more years"},
    };
    // The service keeps its photos from case to case, so the expected number grows along with
    // them.
    size_t photos = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        post->Show();
        if (c.typed) {
            Click(post, PostToFacebookWnd::kMessage);
            EXPECT_EQ(PostText(PostToFacebookWnd::kMessage), "") << "the click into the field clears the placeholder";
            Type(c.typed);
            EXPECT_EQ(PostText(PostToFacebookWnd::kMessage), c.typed);
            MWin::KillFocus();
        }
        // What the save task hands the main thread once the file is written (the game's form of
        // the path).
        post->SetSnapshotName("Harriet");
        // Takes the place of the save task. The snapshot name set just before makes SnapshotPath
        // lead to the file written at the top of the test.
        ops->Attach(new UpdatePostToFacebookProcess(post, PostToFacebookWnd::kUploading, post->SnapshotPath()));
        RunProcesses();
        EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kUploading);
        // The upload ends away from the main thread, so it is waited for first; the second
        // RunProcesses then delivers its result, which closes the window.
        client.WaitForUpload();
        RunProcesses();
        EXPECT_FALSE(Shown(post));
        Json::Value state = service.control("social_state");
        // The increment sits inside the check, so each case must add exactly one photo; the newest
        // is then at photos - 1.
        ASSERT_EQ(state["photos"].size(), ++photos);
        EXPECT_EQ(state["photos"][static_cast<int>(photos - 1)]["message"].asString(), c.sent);
    }
    // A failed upload leaves the window in state 4; a failed save sends nothing.
    Json::Value fail;
    fail["fail"]["photos"] = "no_id";
    fail["photos_count"] = 1;
    // Has the service fail the next photo upload, so the request is made but no photo is stored.
    service.control("social", fail);
    post->Show();
    ops->Attach(new UpdatePostToFacebookProcess(post, PostToFacebookWnd::kUploading, picture.string()));
    RunProcesses();
    client.WaitForUpload();
    RunProcesses();
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kFailed);
    // The form without a path, as after a failed save: the state is handed over and there is no
    // file to send.
    ops->Attach(new UpdatePostToFacebookProcess(post, PostToFacebookWnd::kFailed));
    RunProcesses();
    // The count is still the 3 of the successful cases.
    EXPECT_EQ(service.control("social_state")["photos"].size(), photos) << "neither reached the network's store";
}

TEST_F(SocialWindowsTest, ThePictureSitsCentredInItsLayoutBox)
{
    MWin* image = post->GetControl(PostToFacebookWnd::kImage);
    // The layout's box is read before the pictures are given, because the control is then moved
    // and resized to fit them.
    const int16_t x = image->GetX(), y = image->GetY(), width = image->GetWidth(), height = image->GetHeight();
    CTextureWrapper* pictures[4];
    for (CTextureWrapper*& p : pictures) {
        p = new CTextureWrapper;
        p->AddRef();
        // The wrappers just carry a size. That is enough here, since placing the picture needs its
        // width and height and nothing is drawn.
        p->SetCreationParameters(320, 180, 1, 21, 0, 1);
    }
    post->SetPictures(pictures[0], pictures[1], pictures[2], pictures[3]);
    post->Show();
    EXPECT_EQ(image->GetWidth(), 320);
    EXPECT_EQ(image->GetHeight(), 180);
    // Half the spare room goes on each side. A box at 100 that is 400 wide puts the picture at
    // 140; a box 300 wide would put it at 90, reaching 10 pixels past either edge.
    EXPECT_EQ(image->GetX(), x + (width - 320) / 2);
    EXPECT_EQ(image->GetY(), y + (height - 180) / 2);
    for (CTextureWrapper* p : pictures) {
        // One reference is the test's and one the window's. After the Release the window alone
        // keeps the picture.
        EXPECT_EQ(p->GetRefCount(), 2) << "the window holds its own reference";
        p->Release();
    }
    // No snapshot name was set, so the part before "_Facebook.png" is empty.
    EXPECT_EQ(post->SnapshotPath(), dir.str() + "\\Snapshots\\_Facebook.png");
}

TEST_F(SocialWindowsTest, TheShellsWayIntoPostingAuthorisesFirst)
{
    // Not authorised: the notice stands in front of the caller (popup 43), the post waits.
    ops->ShowFacebookWindow(post);
    EXPECT_EQ(popups, std::vector<int>{43});
    EXPECT_TRUE(Shown(notice));
    EXPECT_FALSE(Shown(post));
    EXPECT_EQ(notice->GetReturnWindow(), post);
    EXPECT_EQ(client.GetState(), FacebookClient::kWaiting);
    // Closing the notice gives way to its return window, which is why the post is hidden again
    // before the next part.
    Click(notice, FacebookPopupWnd::kButton);
    EXPECT_FALSE(Shown(notice));

    // Authorised: straight to the posting window in state 0, nothing queued.
    post->Hide(1);
    Authorise();
    popups.clear();
    // Null stands for no caller, which works here because an authorised client needs no notice and
    // so no window to return to.
    ops->ShowFacebookWindow(nullptr);
    EXPECT_TRUE(popups.empty());
    EXPECT_FALSE(Shown(notice));
    EXPECT_TRUE(Shown(post));
    EXPECT_EQ(post->GetShownState(), PostToFacebookWnd::kReady);

    // Without the application's identity nothing is requested: the posting window shows and its
    // Post ends in the error state.
    post->Hide(1);
    // Not configured at all, so it has no application identity; it shares just the settings file
    // with the fixture's client.
    FacebookClient bare;
    bare.SetSettings(prefs.get());
    // The hook for processes is null, so this path must not attach any.
    FacebookShellOperations bareOps(&bare, nullptr, [this](int kind) { popups.push_back(kind); }, dir.str());
    bareOps.SetWindows(post, notice);
    popups.clear();
    bareOps.ShowFacebookWindow(nullptr);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(Shown(post));
    // Still in its starting state, which proves that no authorisation was begun.
    EXPECT_EQ(bare.GetState(), FacebookClient::kReady);
}

TEST_F(SocialWindowsTest, EachSnapshotOpensThePostUnderAFreshName)
{
    CTextureWrapper* pictures[4];
    for (CTextureWrapper*& p : pictures) {
        p = new CTextureWrapper;
        p->AddRef();
        p->SetCreationParameters(64, 48, 1, 21, 0, 1);
    }
    std::vector<std::string> names;
    for (int round = 0; round < 2; ++round) {
        ops->Attach(new FacebookSnapshotPopupProcess(ops.get(), pictures[0], pictures[1], pictures[2], pictures[3]));
        // In the first round the test and the process hold one reference each. In the second the
        // window also holds the pictures from the first round, which makes 3.
        for (CTextureWrapper* p : pictures)
            EXPECT_EQ(p->GetRefCount(), round == 0 ? 2 : 3) << "the process holds its own reference";
        RunProcesses();
        names.push_back(post->GetSnapshotName());
        // rfind with position 0 matches at the very start alone, so this checks that the name
        // begins with the table's text; what follows must differ between rounds.
        EXPECT_EQ(names.back().rfind(Table("SnapshotPopupWnd", "FileName"), 0), 0u) << names.back();
    }
    EXPECT_NE(names[0], names[1]);
    // One report of 42 for each of the two snapshots.
    EXPECT_EQ(popups, (std::vector<int>{42, 42}));
    for (CTextureWrapper* p : pictures) {
        EXPECT_EQ(p->GetRefCount(), 2) << "the window holds the pictures, the ended processes do not";
        // The test gives up its reference here, and the pictures stay alive through the window,
        // which the lines below depend on.
        p->Release();
    }
    post->Show();
    EXPECT_EQ(post->GetControl(PostToFacebookWnd::kImage)->GetWidth(), 64);
    EXPECT_EQ(post->SnapshotPath(), dir.str() + "\\Snapshots\\" + names[1] + "_Facebook.png");

    // Before the shell has made its windows a snapshot opens nothing and holds nothing.
    FacebookShellOperations early(&client, nullptr, [this](int kind) { popups.push_back(kind); }, dir.str());
    popups.clear();
    early.ShowSnapshot(pictures[0], pictures[1], pictures[2], pictures[3]);
    EXPECT_TRUE(popups.empty());
    // The one reference left is the posting window's from before, so the early call kept none.
    EXPECT_EQ(pictures[0]->GetRefCount(), 1);
}

} // namespace
