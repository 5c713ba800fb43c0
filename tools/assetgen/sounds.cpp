// tools/assetgen/sounds.cpp — every sound of the pack: effects, ambient loops and the music
// are synthesised here as 44.1 kHz PCM, the voice lines are spoken by espeak-ng, and all of
// them are encoded to MP3 by lame. Both tools run as child processes with fixed arguments
// (no shell); a tool that fails logs one line and its sound is left out.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

extern char** environ;

namespace assetgen {

namespace {

constexpr int kRate = 44100;
using Samples = std::vector<double>;

size_t at(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate); }

// ---- tools ---------------------------------------------------------------------------

bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tools' chatter would bury the build log.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    eng::log("assetgen: cannot start %s: %s", argv[0], std::strerror(rc));
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    eng::log("assetgen: %s failed (status %d)", argv[0], status);
    return false;
  }
  return true;
}

bool writeWav(const std::filesystem::path& file, const Samples& s) {
  std::ofstream f(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  f.write("RIFF", 4); u32(36 + bytes); f.write("WAVEfmt ", 8);
  u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  f.write("data", 4); u32(bytes);
  for (double v : s) {
    const auto x = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    f.write(reinterpret_cast<const char*>(&x), 2);
  }
  return static_cast<bool>(f);
}

std::vector<uint8_t> readAll(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Encodes a WAV file (any rate) to 44.1 kHz MP3 and adds it to the pack.
void encode(Pack& pack, const std::string& name, const std::filesystem::path& wav, int kbps) {
  const std::filesystem::path mp3 = wav.string() + ".mp3";
  if (!run({"lame", "--quiet", "--noreplaygain", "-m", "m", "-b", std::to_string(kbps), "--resample", "44.1",
            wav.string(), mp3.string()})) {
    eng::log("assetgen: %s left out: encoding failed", name.c_str());
    return;
  }
  std::vector<uint8_t> bytes = readAll(mp3);
  if (bytes.empty()) {
    eng::log("assetgen: %s left out: lame wrote nothing", name.c_str());
    return;
  }
  pack.addFile(name, std::move(bytes));
}

// ---- synthesis helpers -----------------------------------------------------------------

void normalise(Samples& s, double peak) {
  double m = 0;
  for (double v : s) m = std::max(m, std::abs(v));
  if (m > 0) for (double& v : s) v *= peak / m;
}

// Short fades so nothing starts or ends with a click.
void fadeEnds(Samples& s, double in, double out) {
  const size_t a = std::min(at(in), s.size()), b = std::min(at(out), s.size());
  for (size_t i = 0; i < a; ++i) s[i] *= static_cast<double>(i) / a;
  for (size_t i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / b;
}

// A sine sweep from f0 to f1 with an exponential decay, added at `start`.
void ping(Samples& s, double start, double dur, double f0, double f1, double amp, double decay) {
  double phase = 0;
  const size_t b = at(start), n = at(dur);
  for (size_t i = 0; i < n && b + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = f0 + (f1 - f0) * (t / dur);
    phase += 2 * kPi * f / kRate;
    const double attack = std::min(1.0, t / 0.003);
    s[b + i] += amp * attack * std::exp(-t * decay) * std::sin(phase);
  }
}

// A bell/pluck: a few decaying harmonics.
void bell(Samples& s, double start, double dur, double freq, double amp) {
  constexpr double kPartials[][3] = {{1, 1, 3.0}, {2, 0.35, 5.0}, {3, 0.15, 8.0}, {4.2, 0.06, 12.0}};
  const size_t b = at(start), n = at(dur);
  for (size_t i = 0; i < n && b + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.006);
    double v = 0;
    for (const auto& p : kPartials) v += p[1] * std::exp(-t * p[2]) * std::sin(2 * kPi * freq * p[0] * t);
    s[b + i] += amp * attack * v;
  }
}

// A soft pad note: slow attack and release, sine with a little second harmonic.
void pad(Samples& s, double start, double dur, double freq, double amp) {
  const size_t b = at(start), n = at(dur + 0.8);
  for (size_t i = 0; i < n && b + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.35);
    if (t > dur) env *= std::exp(-(t - dur) * 5.0);
    const double vib = 1 + 0.002 * std::sin(2 * kPi * 5 * t);
    s[b + i] += amp * env * (std::sin(2 * kPi * freq * vib * t) + 0.25 * std::sin(4 * kPi * freq * t));
  }
}

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One-pole low-pass filter state.
struct LowPass {
  double y = 0, k;
  explicit LowPass(double cutoff) : k(1 - std::exp(-2 * kPi * cutoff / kRate)) {}
  double operator()(double x) { return y += k * (x - y); }
};

// Makes a buffer loop seamlessly: what rings past `loopLen` is folded onto the start.
Samples foldLoop(const Samples& s, size_t loopLen) {
  Samples out(s.begin(), s.begin() + static_cast<long>(loopLen));
  for (size_t i = loopLen; i < s.size(); ++i) out[i - loopLen] += s[i];
  return out;
}

// Crossfades the last `fade` seconds into the head, so a noise texture loops smoothly.
Samples crossfadeLoop(const Samples& s, double fade) {
  const size_t f = at(fade), len = s.size() - f;
  Samples out(s.begin(), s.begin() + static_cast<long>(len));
  for (size_t i = 0; i < f; ++i) {
    const double w = static_cast<double>(i) / f;
    out[i] = out[i] * std::sqrt(w) + s[len + i] * std::sqrt(1 - w);
  }
  return out;
}

// ---- the sounds ------------------------------------------------------------------------

Samples soundBtn() {
  Samples s(at(0.14));
  ping(s, 0, 0.12, 880, 520, 0.9, 38);
  ping(s, 0, 0.05, 1760, 1500, 0.25, 70);
  fadeEnds(s, 0.002, 0.02);
  return s;
}

Samples soundObjectTap() {
  Samples s(at(0.22));
  ping(s, 0, 0.2, 1320, 1300, 0.7, 22);
  ping(s, 0, 0.2, 1980, 1990, 0.35, 30);
  ping(s, 0.004, 0.08, 660, 600, 0.4, 45);
  fadeEnds(s, 0.002, 0.03);
  return s;
}

Samples soundParticle() {
  Samples s(at(1.1));
  Rng rng(31);
  for (int i = 0; i < 26; ++i) {
    const double t = 0.9 * i / 26 + rng.range(0, 0.03);
    const double f = rng.range(2400, 5200) * (1 + 0.3 * i / 26.0);
    ping(s, t, 0.25, f, f * 1.02, rng.range(0.15, 0.35) * (1 - 0.5 * i / 26.0), 16);
  }
  ping(s, 0, 0.9, 1200, 2600, 0.12, 3);  // a soft rising glide under the twinkles
  fadeEnds(s, 0.004, 0.15);
  return s;
}

Samples soundPlay() {
  Samples s(at(1.0));
  constexpr int kNotes[] = {72, 76, 79, 84, 88};
  for (int i = 0; i < 5; ++i) bell(s, i * 0.075, 0.9 - i * 0.075, midi(kNotes[i]), 0.35);
  fadeEnds(s, 0.002, 0.1);
  return s;
}

Samples soundFountain() {
  const double len = 6.0, fade = 1.0;
  Samples s(at(len + fade));
  Rng rng(7);
  LowPass lp(1400), lp2(300);
  for (double& v : s) {
    const double n = rng.range(-1, 1);
    v = 0.5 * lp(n) + 0.35 * (lp(n) - lp2(n));  // hiss band of falling water
  }
  // Bubbles: short rising chirps scattered through the texture.
  for (int i = 0; i < 90; ++i) {
    const double t = rng.range(0, len + fade - 0.1);
    const double f = rng.range(350, 1100);
    ping(s, t, 0.06, f, f * 1.8, rng.range(0.08, 0.2), 45);
  }
  Samples out = crossfadeLoop(s, fade);
  normalise(out, 0.6);
  return out;
}

Samples soundFire() {
  const double len = 6.0, fade = 1.0;
  Samples s(at(len + fade));
  Rng rng(11);
  LowPass rumble(180), hiss(3000);
  for (double& v : s) {
    const double n = rng.range(-1, 1);
    v = 0.9 * rumble(n) + 0.05 * hiss(n);
  }
  // Crackles: sharp decaying noise bursts, some tiny, a few loud pops.
  for (int i = 0; i < 160; ++i) {
    const double t = rng.range(0, len + fade - 0.05);
    const double amp = rng.uniform() < 0.12 ? rng.range(0.5, 0.9) : rng.range(0.08, 0.3);
    const double decay = rng.range(150, 500);
    const size_t b = at(t), n = at(0.03);
    for (size_t k = 0; k < n && b + k < s.size(); ++k) {
      s[b + k] += amp * std::exp(-static_cast<double>(k) / kRate * decay) * rng.range(-1, 1);
    }
  }
  Samples out = crossfadeLoop(s, fade);
  normalise(out, 0.6);
  return out;
}

// A chirp is a quick frequency sweep with a warble.
void chirp(Samples& s, double start, double dur, double f0, double f1, double warble, double amp) {
  double phase = 0;
  const size_t b = at(start), n = at(dur);
  for (size_t i = 0; i < n && b + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate, u = t / dur;
    const double f = f0 + (f1 - f0) * u + warble * std::sin(2 * kPi * 40 * t);
    phase += 2 * kPi * f / kRate;
    const double env = std::sin(kPi * u);
    s[b + i] += amp * env * env * std::sin(phase);
  }
}

Samples soundBird(int n) {
  Samples s(at(1.6));
  switch (n) {
    case 1:  // two quick rising chirps
      chirp(s, 0.05, 0.11, 2600, 4200, 0, 0.8);
      chirp(s, 0.22, 0.11, 2700, 4400, 0, 0.8);
      break;
    case 2:  // a fast trill
      for (int i = 0; i < 9; ++i) chirp(s, 0.05 + i * 0.07, 0.055, 3800, 3000, 150, 0.7);
      break;
    case 3:  // a falling whistle with a warble
      chirp(s, 0.05, 0.55, 3400, 2100, 220, 0.8);
      chirp(s, 0.7, 0.25, 2300, 2900, 120, 0.6);
      break;
    default:  // tweet-tweet-twee
      chirp(s, 0.05, 0.09, 3000, 3600, 0, 0.7);
      chirp(s, 0.2, 0.09, 3000, 3600, 0, 0.7);
      chirp(s, 0.36, 0.35, 3900, 2600, 90, 0.8);
      break;
  }
  fadeEnds(s, 0.005, 0.1);
  return s;
}

// The background music: a gentle tune in D major over I–vi–IV–V, 16 bars at 120 bpm (32 s).
Samples soundMusic() {
  constexpr double kBeat = 0.5;
  constexpr int kBars = 16;
  constexpr double kLoop = kBars * 4 * kBeat;
  // Chord roots of each bar (MIDI) with their triads.
  constexpr int kChords[4][3] = {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}};
  // Melody: (beat within the 16-bar loop, MIDI note, length in beats); 0 = rest.
  struct Note {
    double beat;
    int note;
    double len;
  };
  constexpr Note kMelody[] = {
      {0, 74, 1.5}, {1.5, 76, 0.5}, {2, 78, 1}, {3, 76, 1},
      {4, 74, 2}, {6, 71, 1}, {7, 73, 1},
      {8, 74, 1}, {9, 76, 1}, {10, 74, 1}, {11, 71, 1},
      {12, 73, 3}, {15, 69, 1},
      {16, 78, 1.5}, {17.5, 79, 0.5}, {18, 81, 1}, {19, 78, 1},
      {20, 76, 2}, {22, 74, 1}, {23, 76, 1},
      {24, 74, 1}, {25, 71, 1}, {26, 74, 1}, {27, 79, 1},
      {28, 76, 3}, {31, 73, 1},
      {32, 74, 1.5}, {33.5, 76, 0.5}, {34, 78, 1}, {35, 81, 1},
      {36, 83, 2}, {38, 81, 1}, {39, 78, 1},
      {40, 79, 1}, {41, 78, 1}, {42, 76, 1}, {43, 74, 1},
      {44, 76, 3}, {47, 69, 1},
      {48, 78, 1.5}, {49.5, 76, 0.5}, {50, 74, 1}, {51, 76, 1},
      {52, 78, 2}, {54, 81, 1}, {55, 78, 1},
      {56, 79, 1}, {57, 76, 1}, {58, 73, 1}, {59, 76, 1},
      {60, 74, 4},
  };
  Samples s(at(kLoop + 3.0));
  for (int bar = 0; bar < kBars; ++bar) {
    const auto& chord = kChords[bar % 4];
    const double t0 = bar * 4 * kBeat;
    for (int k = 0; k < 3; ++k) pad(s, t0, 4 * kBeat - 0.05, midi(chord[k] - 12), 0.05);
    pad(s, t0, 4 * kBeat - 0.05, midi(chord[0] - 24), 0.07);
    // A rocking arpeggio in eighths.
    constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      bell(s, t0 + e * kBeat / 2, 1.2, midi(chord[kPattern[e]]), 0.045);
    }
  }
  for (const Note& n : kMelody) {
    bell(s, n.beat * kBeat, n.len * kBeat + 1.0, midi(n.note), 0.16);
    pad(s, n.beat * kBeat, n.len * kBeat * 0.9, midi(n.note), 0.03);
  }
  Samples out = foldLoop(s, at(kLoop));
  normalise(out, 0.7);
  return out;
}

struct Voice {
  const char* file;
  const char* line;
};
constexpr Voice kVoices[] = {
    {"Awesome.mp3", "Awesome!"},
    {"beautiful.mp3", "Beautiful!"},
    {"cool.mp3", "Cool!"},
    {"great_look.mp3", "Great look!"},
    {"i_love_it_1.mp3", "I love it!"},
    {"love_it_2.mp3", "Love it!"},
    {"perfect.mp3", "Perfect!"},
    {"that_is_faboulous.mp3", "That is fabulous!"},
    {"that_looks_great.mp3", "That looks great!"},
    {"thats_perfect.mp3", "That's perfect!"},
    {"this_ones_great.mp3", "This one's great!"},
    {"wonderful.mp3", "Wonderful!"},
    {"how am i looking.mp3", "How am I looking?"},
};

struct Synth {
  const char* file;
  Samples (*make)();
  int kbps;
};

Samples bird1() { return soundBird(1); }
Samples bird2() { return soundBird(2); }
Samples bird3() { return soundBird(3); }
Samples bird4() { return soundBird(4); }

constexpr Synth kSynths[] = {
    {"btn.mp3", soundBtn, 96},
    {"object_tap.mp3", soundObjectTap, 96},
    {"particle.mp3", soundParticle, 96},
    {"btn_play.mp3", soundPlay, 96},
    {"op_screen_fountain.mp3", soundFountain, 96},
    {"op_screen_fire.mp3", soundFire, 96},
    {"op_screen_bird_1.mp3", bird1, 96},
    {"op_screen_bird_2.mp3", bird2, 96},
    {"op_screen_bird_3.mp3", bird3, 96},
    {"op_screen_bird_4.mp3", bird4, 96},
    {"bg.mp3", soundMusic, 112},
};

}  // namespace

void writeSounds(Pack& pack) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path() / ("velmora-assetgen-" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  if (ec) {
    eng::log("assetgen: no sounds: cannot create %s: %s", dir.c_str(), ec.message().c_str());
    return;
  }
  int index = 0;
  for (const Synth& s : kSynths) {
    Samples samples = s.make();
    const fs::path wav = dir / ("s" + std::to_string(index++) + ".wav");
    if (!writeWav(wav, samples)) {
      eng::log("assetgen: %s left out: cannot write %s", s.file, wav.c_str());
      continue;
    }
    encode(pack, s.file, wav, s.kbps);
  }
  for (const Voice& v : kVoices) {
    const fs::path wav = dir / ("v" + std::to_string(index++) + ".wav");
    // A bright female voice, a little slower than the default so the praise sounds warm.
    if (!run({"espeak-ng", "-v", "en-us+f3", "-s", "145", "-p", "62", "-w", wav.string(), v.line})) {
      eng::log("assetgen: %s left out: speech failed", v.file);
      continue;
    }
    encode(pack, v.file, wav, 96);
  }
  fs::remove_all(dir, ec);
}

}  // namespace assetgen
