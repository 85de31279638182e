#pragma once
// In-game dialogs shown over a race.

// Per-frame update of the in-game dialog.
void UpdateInGameDialog();
