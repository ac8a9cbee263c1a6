// The connection messages in the overlay's notice window: keys and defaults, a language file's
// texts, the disconnect reasons filed by the delayed shutdown, and the NAT failure report.
#include "OverlayFixture.h"
#include "client/core/LastResponseTable.h"
#include "client/multiplayer/ConnectionMessages.h"

using namespace overlaytest;

namespace {

// Tests compare the recorded overlay calls as strings. Each expected list is matched whole and in
// order, so a missing, extra or reordered notice fails the test.
class ConnectionMessages : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        CreateNoticeWindow();
        // Cleared last, so that calls recorded while the window was created don't appear in a
        // test's list.
        RecordingOverlayClear();
    }
    // The texts the notice window was given, in order.
    std::vector<std::string> Notices() const
    {
        return CallsStarting("SetText " + std::to_string(OverlayWindowHandle(OverlayWindow::Notice)));
    }
    // Builds the full recorded line for one text. The text goes between the quotes unescaped, so
    // Notice("") expects a call with an empty text, which differs from expecting no call.
    std::string Notice(const std::string& text) const
    {
        return "SetText " + std::to_string(OverlayWindowHandle(OverlayWindow::Notice)) + " \"" + text + "\" 2069 1";
    }
    // Files a shutdown record whose ClientError carries the reason. The table is emptied first, so
    // a record from an earlier pass can't stand in for this one.
    static void FileDisconnect(int32_t reason)
    {
        ResponseDataRecord record;
        record.OperationName = u"AutomaticNATShutdown";
        record.Message = u"Automatic NAT Shutdown";
        record.ClientError = reason;
        record.OperationID = kOperationAutomaticNATShutdown;
        GetLastResponseTable().ClearAll();
        RecordLastResponse(kOperationAutomaticNATShutdown, record);
    }
};

} // namespace

TEST_F(ConnectionMessages, WithoutAClientTheKeyItselfIsShown)
{
    ReportNoNATFacilitator();
    ReportIncompatibleVersion();
    ShowDisconnectMessage();   // needs a client: nothing
    ReportNATFailed(3);        // likewise
    EXPECT_EQ(Notices(), (std::vector<std::string>{Notice("NoNATFacilitator"), Notice("IncompatibleVersion")}));
}

TEST_F(ConnectionMessages, DefaultsAndALanguageFilesTexts)
{
    MakeClient(Message("DisconnectBanned", "Gesperrt.") + Message("IncompatibleVersion", "Bitte aktualisieren."));
    ReportNoNATFacilitator();
    ReportIncompatibleVersion();
    EXPECT_EQ(Notices(), (std::vector<std::string>{
                             Notice("Cannot connect to a NAT facilitator. Please try again later."),
                             Notice("Bitte aktualisieren.")}));

    // Paired by index with the reasons below, so both arrays and the loop's bound of 9 must change
    // together. Reason 5 shows the language file's "Gesperrt." while the others keep their
    // defaults; 7 and -1 still set a notice, with an empty text.
    const std::string texts[] = {
        "You have been disconnected because you were kicked from the game you were attempting to join.",
        "You have been disconnected because NAT has failed.",
        "You have been disconnected because your TidewellReactor version is incompatible.",
        "You have been disconnected because the host has already started the game.",
        "You have been disconnected because the host has cancelled the game.",
        "Gesperrt.",
        "You have been disconnected because the matchmaking service has failed.",
        "",
        "",
    };
    const int32_t reasons[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(reasons[i]);
        RecordingOverlayClear();
        FileDisconnect(reasons[i]);
        ShowDisconnectMessage();
        EXPECT_EQ(Notices(), (std::vector<std::string>{Notice(texts[i])}));
    }
}

TEST_F(ConnectionMessages, NothingAfterTheGameStarted)
{
    MakeClient();
    client->SetGameStarted(1);
    FileDisconnect(4);
    ShowDisconnectMessage();
    // Checks every recorded call, not just the notice texts. Reason 4 gives a text in the test
    // above, so the silence here comes from the started game.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ConnectionMessages, NATFailedNamesThePlayerTheGameAndTheHost)
{
    MakeClient();
    {
        // The game's fields are written under the players lock, which this block releases before
        // AddPlayers runs.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().GameName = u"Swing States";
        client->CurrentGame().HostPlayerName = u"Hank";
    }
    // The "%s" in the name must come out unchanged, which shows that a name is inserted as data
    // and not read as a format.
    AddPlayers({Player(21, u"Nora%s")});
    ReportNATFailed(21);
    ReportNATFailed(99);   // not in the game: nothing
    EXPECT_EQ(Notices(), (std::vector<std::string>{
                             Notice("NAT Failed for player Nora%s. Unable to join game Swing States with host Hank.")}));

    // A translation is used when its conversions fit, else the built-in text.
    client.reset();
    SetQPLClient(nullptr);
    // The first translation takes three strings, filled in the order player, game, host. The
    // second has two conversions, one of them an integer, so the built-in text appears.
    for (const auto& [translation, shown] :
         std::vector<std::pair<std::string, std::string>>{{"%s: NAT (%s/%s)", "Nora%s: NAT (Swing States/Hank)"},
                                                          {"%s %d", "NAT Failed for player Nora%s. Unable to join "
                                                                    "game Swing States with host Hank."}}) {
        RecordingOverlayClear();
        client.reset();
        // The translation is handed over when the client is made, so each pass needs a new client
        // with its game and player filled in again.
        MakeClient(Message("NATFailed", translation));
        {
            std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
            client->CurrentGame().GameName = u"Swing States";
            client->CurrentGame().HostPlayerName = u"Hank";
        }
        AddPlayers({Player(21, u"Nora%s")});
        ReportNATFailed(21);
        EXPECT_EQ(Notices(), (std::vector<std::string>{Notice(shown)}));
    }
}
