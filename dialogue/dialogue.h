// The whole dialogue, once from top to bottom.
#pragma once

namespace dialogue {

// Prepares the console, enters and lists the two vectors, writes the
// correlation coefficient and the statistics, and waits for Enter. Returns
// at the end of the dialogue; a failure ends the run before that.
void RunDialogue();

}  // namespace dialogue
