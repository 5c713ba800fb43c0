// engine/audio/sound_length.h — how long a sound file plays, read from its bytes without
// decoding: the MPEG audio frames of an MP3 (an ID3v2 tag before them and a Xing/Info/VBRI
// frame, which holds no sound, are skipped). The audio module uses it to know, in game
// time, when an effect has finished.
// Depends on: the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// Seconds of sound; a negative value when the bytes hold no MPEG audio frame.
double mp3Seconds(const uint8_t* data, size_t size);

}  // namespace eng
