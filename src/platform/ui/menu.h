// Light-bar menu (@ ... PROMPT / MENU TO).
#pragma once

#include <string>
#include <vector>

namespace qd {

class Runtime;

struct MenuPrompt {
  int row = 0;
  int col = 0;
  std::string text;
  std::string message;  // shown on the console's message row, if any
};

// Paints the prompts in the standard colour, highlights one in the enhanced
// colour and returns the chosen item (1-based), or 0 for Esc. initial below
// range starts on 1, above range on the last. Hot keys run while it waits.
int menuTo(Runtime& rt, const std::vector<MenuPrompt>& prompts, int initial);

}  // namespace qd
