#pragma once

#include "platform/core/component.h"

namespace cd {

// The bloom image effect of a camera, state only: bright parts (above the threshold) glow, blurred
// over a number of passes. Switched on and off as a component.
class Bloom : public Component {
public:
    ~Bloom() override;

    float threshold() const { return threshold_; }
    void SetThreshold(float v) { threshold_ = v; }
    float intensity() const { return intensity_; }
    void SetIntensity(float v) { intensity_ = v; }
    float blurSize() const { return blurSize_; }
    void SetBlurSize(float v) { blurSize_ = v; }
    int blurIterations() const { return blurIterations_; }
    void SetBlurIterations(int v) { blurIterations_ = v; }

    template <class V>
    void Reflect(V& v) {
        v("threshold", threshold_);
        v("intensity", intensity_);
        v("blurSize", blurSize_);
        v("blurIterations", blurIterations_);
    }

private:
    float threshold_ = 0.25f;
    float intensity_ = 0.75f;
    float blurSize_ = 1.0f;
    int blurIterations_ = 1;
};

}  // namespace cd
