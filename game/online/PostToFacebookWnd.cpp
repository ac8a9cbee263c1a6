// PostToFacebookWnd: the posting states' texts and locks, the placeholder, the picture centred in
// its layout box, and the post: save, then upload, or first the authorisation.
#include "game/online/PostToFacebookWnd.h"

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/ui/EntryField.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/SaveTextureToFileForFacebookTask.h"
#include "game/shell/GameStrings.h"

namespace {

// Without string tables the key itself is returned, so callers have a text to show in either case.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString("PostToFacebookWnd", key) : key;
}

// The picture control's box as the layout made it, remembered the first time (process-wide).
struct LayoutBox {
    bool known = false;
    int16_t x = 0, y = 0, width = 0, height = 0;
};
// ShowPicture resizes and moves the control, so its current box can't serve for centring a second
// picture; this copy keeps the original one.
LayoutBox g_imageBox;

} // namespace

// The names tie the layout's controls to the enum values that the rest of the class passes to
// GetControl and SetControlText. The shell pointer is borrowed: the destructor leaves it alone,
// and the methods check it for null.
PostToFacebookWnd::PostToFacebookWnd(MWin* parent, FacebookShellOperations* shell) : classEditFieldWin(parent), m_shell(shell)
{
    SetName("PostToFacebookWnd");
    SetLayoutName("screens\\PostToFacebookWnd.kvpack");
    SetControlName("Post_Screen_Cancel_Button", kCancel);
    SetControlName("Post_Screen_Title", kTitle);
    SetControlName("Post_Screen_Post_Button", kPost);
    SetControlName("Post_Screen_Image", kImage);
    SetControlName("Post_Screen_Post_Text", kMessage);
    SetUsesLayout(1);
}

PostToFacebookWnd::~PostToFacebookWnd()
{
    for (CTextureWrapper*& picture : m_pictures)
        if (picture) {
            picture->Release();
            picture = nullptr;
        }
}

void PostToFacebookWnd::OnFirstShow()
{
    classEditFieldWin::OnFirstShow();
    // From here on SetPictures draws at once. Pictures handed over earlier were only stored, which
    // is why this method ends with ShowPicture.
    m_bound = true;
    SetControlText(kTitle, Text("Title"));
    SetControlText(kPost, Text("Post"));
    SetControlText(kCancel, Text("Cancel"));
    if (auto* field = dynamic_cast<EntryField*>(GetControl(kMessage))) {
        field->SetMaxLength(kMaxMessageLength);
        field->SetFixedLength(1);   // typing past the limit does not grow the field
    }
    ShowPlaceholder();
    ShowPicture();
}

void PostToFacebookWnd::SetPictures(CTextureWrapper* first, CTextureWrapper* second, CTextureWrapper* third,
                                    CTextureWrapper* fourth)
{
    CTextureWrapper* next[4] = {first, second, third, fourth};
    // The new references are taken before the old ones are dropped. If the same picture is passed
    // again and this window holds its last reference, releasing first would destroy it.
    for (CTextureWrapper* picture : next)
        if (picture)
            picture->AddRef();
    for (int i = 0; i < 4; ++i) {
        if (m_pictures[i])
            m_pictures[i]->Release();
        m_pictures[i] = next[i];
    }
    if (m_bound)
        ShowPicture();
}

void PostToFacebookWnd::ShowPicture()
{
    MWin* control = GetControl(kImage);
    if (!control || !m_pictures[0])
        return;
    SetControlGraphic(kImage, m_pictures[0], 0);
    if (!g_imageBox.known) {
        g_imageBox = {true, control->GetX(), control->GetY(), control->GetWidth(), control->GetHeight()};
    }
    // The picture's own size; before its scale is known, the size it was made with.
    CTextureWrapper* picture = m_pictures[0];
    // Centring uses half the difference between box and picture. A box at x 100 and 200 wide puts
    // a 120 wide picture at 100 + 40 = 140; a 260 wide one gets 100 - 30 = 70 and overhangs both
    // sides equally.
    const int16_t width = static_cast<int16_t>(picture->GetImageWidth() > 0 ? picture->GetImageWidth() : picture->GetWidth());
    const int16_t height =
        static_cast<int16_t>(picture->GetImageHeight() > 0 ? picture->GetImageHeight() : picture->GetHeight());
    control->SetSize(width, height);
    control->SetPosition(static_cast<int16_t>(g_imageBox.x + (g_imageBox.width - width) / 2),
                         static_cast<int16_t>(g_imageBox.y + (g_imageBox.height - height) / 2));
}

void PostToFacebookWnd::ShowPlaceholder()
{
    // The flag, not the text, tells BeginUpload that the player has typed nothing, so it must
    // change together with the field's content.
    m_placeholder = 1;
    SetControlText(kMessage, Text("DefaultPlaceholderMessage"));
}

// Brings title, button text and locks in line with one state. The state indexes kTitles directly,
// so the table must keep the order of PostState and callers must pass a valid value; SetPostState
// checks the range for outside callers.
void PostToFacebookWnd::ApplyState(int32_t state)
{
    static const char* const kTitles[] = {"Title", "TitleAuthorizing", "TitleSaving", "TitleUploading", "TitleError", "Title"};
    m_shownState = state;
    SetControlText(kTitle, Text(kTitles[state]));
    SetControlText(kPost, Text(state == kFailed ? "PostRetry" : "Post"));
    // The controls are usable only when ready or after a failure. During authorising, saving and
    // uploading even Cancel is locked, so the window can't be dismissed by its button halfway
    // through a post.
    const bool locked = state != kReady && state != kFailed;
    if (MWin* field = GetControl(kMessage))
        field->SetReadOnly(locked ? 1 : 0);
    SetControlDisabled(kMessage, locked ? 1 : 0, 0);
    SetControlDisabled(kCancel, locked ? 1 : 0, 1);
    SetControlDisabled(kPost, locked ? 1 : 0, 1);
    // Ready and posted discard the typed message. A failure keeps it, so a retry sends the same
    // words.
    if (state == kReady || state == kPosted)
        ShowPlaceholder();
}

void PostToFacebookWnd::SetPostState(int32_t state)
{
    if (state < kReady || state > kPosted)
        return;
    ApplyState(state);
    if (state == kPosted)
        Hide(1);   // left locked until the next showing
}

void PostToFacebookWnd::Show()
{
    if (!(GetFlags() & MWinFlag::Hidden))
        return;
    classEditFieldWin::Show();
    // The window was hidden by Post for the authorisation, and this showing continues that post.
    // Going through kReady here would replace the player's message with the placeholder, so the
    // code moves straight to saving or to the failed state.
    if (m_resume) {
        m_resume = 0;
        FacebookClient* client = m_shell ? m_shell->GetClient() : nullptr;
        if (client && client->GetState() == FacebookClient::kAuthorized)
            BeginSave();
        else
            ApplyState(kFailed);
    } else {
        ApplyState(kReady);
    }
}

std::string PostToFacebookWnd::SnapshotPath() const
{
    return (m_shell ? m_shell->GetUserDataFolder() : std::string()) + "\\Snapshots\\" + m_snapshotName + "_Facebook.png";
}

void PostToFacebookWnd::BeginSave()
{
    ApplyState(kSaving);
    CDrawManager* draw = GetDrawManager();
    // The third picture is the one saved, and the snapshot name forms part of the file name, so
    // lacking either ends the attempt before a task is queued.
    if (!draw || !m_pictures[2] || m_snapshotName.empty()) {
        ApplyState(kFailed);
        return;
    }
    const std::string path = SnapshotPath();
    auto* task = new SaveTextureToFileForFacebookTask(m_pictures[2], path.c_str(), m_shell);
    draw->QueueTask(task);
}

// Second half of the post, after BeginSave has had the file written. When StartUpload accepts the
// job the window stays locked in kUploading until a later state change, such as a call to
// SetPostState.
void PostToFacebookWnd::BeginUpload(const std::string& path)
{
    ApplyState(kUploading);
    std::string message;
    // An untouched field shows the prompt, which is not meant to be posted; the separate default
    // message goes out in its place.
    if (m_placeholder) {
        message = Text("DefaultMessage");
    } else if (auto* field = dynamic_cast<EntryField*>(GetControl(kMessage))) {
        message = field->GetBuffer() ? field->GetBuffer() : "";
    }
    FacebookClient* client = m_shell ? m_shell->GetClient() : nullptr;
    if (!client || !client->StartUpload(path, message))
        ApplyState(kFailed);
}

int32_t PostToFacebookWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits of the code word carry the control's index, and CodeOf extracts the event
    // code.
    const uint32_t index = codeWord & 0xFFFF;
    if (code == MWinMsg::ButtonClicked && index == kCancel) {
        Hide(1);
        return 1;
    }
    if (code == MWinMsg::ButtonClicked && index == kPost) {
        FacebookClient* client = m_shell ? m_shell->GetClient() : nullptr;
        if (client && client->GetState() == FacebookClient::kAuthorized) {
            BeginSave();
        } else {
            ApplyState(kAuthorizing);
            Hide(1);
            // Set before the shell is called, so that a Show made during that call already finds
            // it and resumes the post.
            m_resume = 1;
            if (m_shell)
                m_shell->ShowFacebookAuthorization(this);
        }
        return 1;
    }
    // The first focus empties the prompt. Clearing the flag keeps later focus changes from erasing
    // typed text, and the event still goes on to the base class.
    if (code == MWinMsg::FocusGained && index == kMessage && m_placeholder) {
        m_placeholder = 0;
        SetControlText(kMessage, "");
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}
