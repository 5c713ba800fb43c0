// engine/base/stop_request.h — whether the player has asked the program to stop (SIGINT,
// SIGTERM, the window closed). The host owns the answer and hands the engine a function that
// gives it; long work inside the engine (a picture's decode) asks it and gives up, so no wait
// outlasts the request by more than a moment. Until a host sets one, nothing ever stops.
// Safe to ask from any thread. Depends on: nothing.
#pragma once

namespace eng {

using StopQuery = bool (*)();
void setStopQuery(StopQuery query);   // null: never stop
bool stopRequested();

}  // namespace eng
