// The main in-game screen is not part of the program yet: there is none to find, so the map's
// keys reach no button. The main screen's work deletes this file.
#include "game/screens/CMainWnd.h"

CMainWnd* FindMainWnd() { return nullptr; }
bool CMainWnd::IsShown() const { return false; }
int32_t CMainWnd::SetMapMode(uint32_t) { return 0; }
void CMainWnd::SetMapViewButton(uint32_t) {}
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t) {}
bool CMainWnd::IsChatBoxHidden() const { return true; }
bool CMainWnd::HasChatEntryFocus() const { return false; }
intptr_t CMainWnd::SendEvent(uint32_t, uintptr_t, intptr_t) { return 0; }
void CMainWnd::UpdateSelectedStatePanel(int32_t) {}
void CMainWnd::Show() {}
void CMainWnd::OnAdButton() {}
void CMainWnd::OnSpeechButton() {}
void CMainWnd::OnFundRaisingButton(int32_t) {}
void CMainWnd::OnBuildButton(int32_t) {}
void CMainWnd::OnSpecialInterestQuick(int32_t) {}
void CMainWnd::OnStateDetailsButton() {}
void CMainWnd::OnCandidateButton() {}
void CMainWnd::OnTurnButton() {}
