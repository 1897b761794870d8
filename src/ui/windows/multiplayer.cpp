/*
 * Resets the online lobby when the window is shown and leaves it when hidden; both hooks do
 * nothing without a lobby instance.
 */
#include "ui/windows/multiplayer.h"

#include "online/online_lobby.h"
#include "platform/core/component_registry.h"

namespace UI::Windows {

void Multiplayer::OnShow() {
    if (!::Game::OnlineLobby::Instance) return;
    ::Game::OnlineLobby::Instance->Disconnect();
    ::Game::OnlineLobby::Instance->ShowOutOfLobby();
}

void Multiplayer::OnHide() {
    if (::Game::OnlineLobby::Instance) ::Game::OnlineLobby::Instance->LeaveLobby();
}

CD_REGISTER_COMPONENT(Multiplayer);

}  // namespace UI::Windows
