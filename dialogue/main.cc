#include "dialogue/dialogue.h"
#include "failures/run.h"

int main() {
  failures::StartRun();
  dialogue::RunDialogue();
  failures::EndRun();
}
