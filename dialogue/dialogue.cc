#include "dialogue/dialogue.h"

#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "console/real_text.h"
#include "dialogue/coefficient.h"
#include "failures/check.h"
#include "platform/platform.h"
#include "vektor/uvektor.h"

namespace dialogue {
namespace {

using console::ConsoleIn;
using console::ConsoleOut;
using console::Int128;
using failures::CheckIoStatus;
using vektor::TVektor;

constinit TVektor X{};
constinit TVektor Y{};

void WriteLine(std::string_view text) {
  console::WriteText(ConsoleOut, text, 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
}

// The Pearson coefficient of the pairs (X[i], Y[i]), from exact sums:
// N / sqrt(A * B) with A = n*Sxx - Sx^2, B = n*Syy - Sy^2, N = n*Sxy - Sx*Sy.
// A and B are never negative, and zero exactly for a constant vector, where
// the coefficient is undefined and the message takes its place.
void WriteCoefficient() {
  const Int128 sx = vektor::ComponentSum(X);
  const Int128 sy = vektor::ComponentSum(Y);
  const Int128 a = vektor::VektorSize * vektor::ScalarProduct(X, X) - sx * sx;
  const Int128 b = vektor::VektorSize * vektor::ScalarProduct(Y, Y) - sy * sy;
  if (a == 0 || b == 0) {
    console::WriteText(ConsoleOut, vektor::kDivisionByZero.view(), 0);
  } else {
    const Int128 n = vektor::VektorSize * vektor::ScalarProduct(X, Y) - sx * sy;
    console::WriteReal(ConsoleOut, Coefficient(n, a, b), 5, 2);
  }
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
}

void WriteReport(std::string_view label, Int128 value) {
  console::WriteText(ConsoleOut, label, 0);
  console::StatementFlush(ConsoleOut);
  CheckIoStatus();
  console::WriteInteger(ConsoleOut, value, 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
}

}  // namespace

void RunDialogue() {
  // Typed characters arrive, and written bytes show, as Windows-1251;
  // a console without code pages changes nothing.
  platform::SetConsoleCP(1251);
  platform::SetConsoleOutputCP(1251);

  WriteLine(vektor::kTitleX.view());
  vektor::EnterVektor(X);
  WriteLine(vektor::kTitleY.view());
  vektor::EnterVektor(Y);
  WriteLine(vektor::kTitleX.view());
  vektor::ListVektor(X);
  WriteLine(vektor::kTitleY.view());
  vektor::ListVektor(Y);

  // The label is on the screen before anything is computed.
  console::WriteText(ConsoleOut, vektor::kResultLabel.view(), 0);
  console::StatementFlush(ConsoleOut);
  CheckIoStatus();
  WriteCoefficient();

  WriteReport(vektor::kMaxIndexX.view(), vektor::IndexOfMax(X));
  WriteReport(vektor::kMinIndexX.view(), vektor::IndexOfMin(X));
  WriteReport(vektor::kMaxValueX.view(), vektor::MaxComponent(X));
  WriteReport(vektor::kMinValueX.view(), vektor::MinComponent(X));
  WriteReport(vektor::kMaxIndexY.view(), vektor::IndexOfMax(Y));
  WriteReport(vektor::kMinIndexY.view(), vektor::IndexOfMin(Y));
  WriteReport(vektor::kMaxValueY.view(), vektor::MaxComponent(Y));
  WriteReport(vektor::kMinValueY.view(), vektor::MinComponent(Y));
  WriteReport(vektor::kScalarProductXY.view(), vektor::ScalarProduct(X, Y));

  // The final wait for Enter.
  console::SkipRestOfLine(ConsoleIn);
  CheckIoStatus();
}

}  // namespace dialogue
