/*
 * Starts the program by handing the dialogue to RunMain.
 */
#include "dialogue/dialogue.h"
#include "failures/run.h"

// If RunMain returns, the exit status is 0.
int main() { failures::RunMain(dialogue::RunDialogue); }
