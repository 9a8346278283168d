#pragma once
// The credits screen as the player sees it: the header, the scrolling credits column and
// the footer with the player's id; and its row templates as stored templates (a heading
// in gold, an entry, a small copyright line, a blank space, the game's title tiles that
// open the list and a tall blank that closes it). Main thread only.

namespace Engine {
class GameObject;
}

namespace CreditsView {

// Registers the row templates (idempotent).
void RegisterTemplates();
// "Credits" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);

Engine::GameObject& BuildTitle(Engine::GameObject& parent);
Engine::GameObject& BuildEntry(Engine::GameObject& parent);
Engine::GameObject& BuildCopyright(Engine::GameObject& parent);
Engine::GameObject& BuildSpace(Engine::GameObject& parent);
Engine::GameObject& BuildStart(Engine::GameObject& parent);
Engine::GameObject& BuildEnd(Engine::GameObject& parent);

} // namespace CreditsView
