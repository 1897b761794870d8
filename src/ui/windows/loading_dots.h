#pragma once

#include <string>

namespace UI::Windows {

// The "Loading..." line of the loading window and the connecting panel: the localised "Loading"
// and dotsCount full stops; the dots step on every dotsDelay seconds of real time, 0 up to
// dotsMaxCount and round again.
std::string LoadingDotsText(int dotsCount);
void StepLoadingDots(float& lastDots, int& dotsCount, int dotsMaxCount, float dotsDelay);

}  // namespace UI::Windows
