#pragma once

namespace app {

class MainActions;

// Wires the five language actions: each makes its language the active one (every open window
// retranslates), checks its menu entry and stores the choice in GENERAL/activelanguage.
void connectLanguageActions(MainActions& actions);

} // namespace app
