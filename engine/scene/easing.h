// engine/scene/easing.h — easing curves as pure functions of t in [0, 1].
// Depends on: nothing (no state, no engine types).
#pragma once

namespace eng::easing {

float easeIn(float t, float rate);      // t^rate
float easeOut(float t, float rate);     // t^(1/rate)
float easeInOut(float t, float rate);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float backIn(float t);
float backOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

}  // namespace eng::easing
