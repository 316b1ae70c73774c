// Writes the game's music and sound effects, synthesised from fixed seeds, as Ogg Vorbis files
// and the table that lists them (Sounds.txt). Run by tools/make-sounds.sh; the output is checked
// into data/Sounds, so the game needs nothing of this at build or run time.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Every buffer is mono at this many samples a second. Generators take lengths in seconds and turn
// them into sample counts with Frames. Levels may pass 1 while parts are being mixed, because
// Normalise scales the finished sound before it is encoded.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A small deterministic generator, so every run writes the same files.
struct Lcg {
  // The state wraps at 32 bits, which the arithmetic relies on. Unit drops the low 8 bits, as they
  // are the least random in this kind of generator, and the remaining 24 bits over 2^24 stay below
  // 1, so Below(5) gives 0 to 4.
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  double Unit() { return (Next() >> 8) / 16777216.0; }  // [0, 1)
  double Signed() { return Unit() * 2 - 1; }
  int Below(int n) { return static_cast<int>(Unit() * n); }
};

// Cuts off the fraction: 0.05 s is 1102.5 samples and gives 1102.
int Frames(double seconds) { return static_cast<int>(seconds * kRate); }
// Equal temperament from note 69 at 440 Hz: 57 is an octave lower, 220 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One-pole low pass over a buffer, cut-off in Hz.
void LowPass(Samples& s, double cutoff) {
  // The share of the gap to the input that y closes with each sample. At 300 Hz it is about 0.08,
  // so fast changes are mostly lost; a higher cut-off brings it nearer to 1.
  const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
  double y = 0;
  for (float& v : s) v = static_cast<float>(y += a * (v - y));
}

// Subtracts a low-passed copy, so what LowPass would keep is exactly what is removed here.
void HighPass(Samples& s, double cutoff) {
  Samples low = s;
  LowPass(low, cutoff);
  for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

// A soft room: a few feedback combs and an all-pass, mixed under the dry sound.
void Reverb(Samples& s, double wet) {
  const int delays[] = {1116, 1188, 1277, 1356};
  Samples out(s.size(), 0.0f);
  // Each comb is a ring of d samples: the slot is read before it is overwritten, so it holds the
  // sound from d samples ago (1116 is about 51 ms). The running average in damp dulls each repeat,
  // and the feedback of 0.78 must stay below 1 or the echoes would grow. The buffer is not
  // lengthened, so callers must leave room for the tail.
  for (int d : delays) {
    std::vector<float> line(d, 0.0f);
    double damp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      float& slot = line[i % d];
      const float delayed = slot;
      damp = delayed * 0.6 + damp * 0.4;
      slot = static_cast<float>(s[i] + damp * 0.78);
      out[i] += delayed * 0.25f;
    }
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * (1 - wet) + out[i] * wet);
}

void Normalise(Samples& s, double peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::abs(v));
  // A silent or empty buffer has no peak to divide by and is left as it is.
  if (top <= 0) return;
  for (float& v : s) v = static_cast<float>(v / top * peak);
}

// Short fades at both ends so no file starts or stops with a click.
void Edges(Samples& s, double in, double out) {
  // Capping the fades at the buffer's length keeps the indexes in range for very short sounds. A
  // fade of 0 seconds skips its loop, so nothing is divided by zero.
  const int a = std::min<int>(Frames(in), static_cast<int>(s.size())),
            b = std::min<int>(Frames(out), static_cast<int>(s.size()));
  for (int i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / a;
  for (int i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / b;
}

void Mix(Samples& into, const Samples& part, int at, double gain) {
  // Must come before the size check, where a negative position would turn into a huge unsigned
  // number. A part that runs past the end lengthens the target instead of being cut.
  if (at < 0) return;
  if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0f);
  for (size_t i = 0; i < part.size(); ++i) into[at + i] += static_cast<float>(part[i] * gain);
}

Samples Noise(Lcg& r, double seconds) {
  Samples s(Frames(seconds));
  for (float& v : s) v = static_cast<float>(r.Signed());
  return s;
}

// An envelope that rises in `attack` seconds and falls exponentially with time constant `decay`.
void Envelope(Samples& s, double attack, double decay) {
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A zero attack starts at full level instead of dividing by zero. The fall only begins once
    // the attack is over, and `decay` seconds later the level is down to about 0.37.
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    s[i] *= static_cast<float>(rise * std::exp(-std::max(0.0, t - attack) / decay));
  }
}

// A tone of a few partials; `bright` weights the upper ones.
Samples Tone(double freq, double seconds, double bright, double detune = 0) {
  Samples s(Frames(seconds));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0, w = 1;
    // Partial k has the weight bright^(k-1)/k: with 0.3 the first three are 1, 0.15 and 0.03, and
    // with 0 only the pure sine is left. Detune shifts higher partials further from exact
    // multiples.
    for (int k = 1; k <= 5; ++k, w *= bright)
      v += w * std::sin(2 * kPi * freq * k * t * (1 + detune * k)) / k;
    s[i] = static_cast<float>(v);
  }
  return s;
}

// A plucked string (Karplus-Strong), warm and short.
Samples Pluck(Lcg& r, double freq, double seconds, double damping = 0.996) {
  // The noise in the line repeats once per period, and that sets the pitch. The period is a whole
  // number of samples, 50 for 440 Hz, so high notes are tuned more coarsely. The minimum of 2 also
  // keeps the modulo below from dividing by zero.
  const int period = std::max(2, static_cast<int>(kRate / freq));
  std::vector<float> line(period);
  for (float& v : line) v = static_cast<float>(r.Signed());
  Samples s(Frames(seconds));
  for (size_t i = 0; i < s.size(); ++i) {
    const int j = static_cast<int>(i % period);
    const float next = line[(j + 1) % period];
    s[i] = line[j];
    // Averaging neighbours wears away the high partials first, as on a real string. Damping just
    // under 1 makes the rest fade; small changes to it matter, as it applies on every pass round
    // the line.
    line[j] = static_cast<float>((line[j] + next) * 0.5 * damping);
  }
  return s;
}

// ---- Effects ----

Samples Click(Lcg& r, double freq, double seconds) {
  Samples s = Tone(freq, seconds, 0.3);
  Samples n = Noise(r, 0.01);
  // The noise is mixed in before the envelope, so one attack and decay shapes both.
  Mix(s, n, 0, 0.4);
  Envelope(s, 0.001, seconds / 4);
  return s;
}

Samples Blip() {
  Samples s = Tone(880, 0.05, 0.2);
  Envelope(s, 0.002, 0.02);
  Samples second = Tone(1320, 0.06, 0.2);
  Envelope(second, 0.002, 0.025);
  // The second tone starts before the first ends, and Mix lengthens the sound to about 0.1 s.
  Mix(s, second, Frames(0.04), 1.0);
  return s;
}

Samples Thump(Lcg& r, double freq, double seconds) {
  Samples s = Noise(r, seconds);
  LowPass(s, 300);
  Samples body = Tone(freq, seconds, 0.1);
  Mix(s, body, 0, 0.8);
  Envelope(s, 0.003, seconds / 5);
  return s;
}

Samples March(Lcg& r) {
  Samples s(Frames(1.3), 0.0f);
  // Steps fall every 0.3 s and alternate between 70 and 80 Hz, like two feet. The last starts at
  // 0.95 s and ends at 1.2 s, inside the buffer.
  for (int step = 0; step < 4; ++step)
    Mix(s, Thump(r, 70 + 10 * (step % 2), 0.25), Frames(0.05 + 0.3 * step), 1.0);
  Samples rustle = Noise(r, 1.3);
  LowPass(rustle, 2500);
  HighPass(rustle, 800);
  Mix(s, rustle, 0, 0.05);
  return s;
}

Samples Waves(Lcg& r) {
  Samples s = Noise(r, 1.6);
  LowPass(s, 500);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The squared sine repeats every 0.8 s, so 1.6 s holds two swells, peaking at 0.4 and 1.2 s,
    // and the level never drops below 0.3.
    s[i] *= static_cast<float>(0.3 + 0.7 * std::pow(std::sin(kPi * t / 0.8), 2));
  }
  return s;
}

Samples Engine(Lcg& r) {
  Samples s(Frames(1.6));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Adding up the phase keeps the wave continuous while its pitch wavers between 79 and 91 Hz
    // three times a second. Its fractional part is then the sawtooth.
    phase += (85 + 6 * std::sin(2 * kPi * 3 * t)) / kRate;
    s[i] = static_cast<float>(2 * (phase - std::floor(phase)) - 1);
  }
  LowPass(s, 600);
  Samples hiss = Noise(r, 1.6);
  LowPass(hiss, 3000);
  Mix(s, hiss, 0, 0.25);
  Edges(s, 0.3, 0.5);
  return s;
}

Samples Whoosh(Lcg& r, double seconds, double from, double to) {
  Samples n = Noise(r, seconds), s(n.size());
  double low = 0, band = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    const double f = from + (to - from) * i / n.size();
    // Despite its name, q sets the frequency of this band-pass; the 0.5 below is the damping. This
    // type of filter is only dependable up to about a sixth of the sample rate, 3675 Hz here, so
    // keep both ends of the sweep under that.
    const double q = 2 * std::sin(kPi * f / kRate);
    low += q * band;
    band += q * (n[i] - low - 0.5 * band);
    s[i] = static_cast<float>(band);
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] *= static_cast<float>(std::sin(kPi * i / s.size()));
  return s;
}

Samples Clang(Lcg& r, double base, double seconds) {
  Samples s(Frames(seconds), 0.0f);
  // These ratios are those of a struck metal bar, not whole multiples, which is what makes it ring
  // like metal. Higher partials are quieter and die sooner: over 0.45 s the decay goes from 0.18 s
  // down to about 0.04 s.
  for (double ratio : {1.0, 2.76, 5.4, 8.93}) {
    Samples partial = Tone(base * ratio, seconds, 0.0);
    Envelope(partial, 0.001, seconds / (1.5 + ratio));
    Mix(s, partial, 0, 1.0 / ratio);
  }
  Samples hit = Noise(r, 0.02);
  HighPass(hit, 1500);
  Mix(s, hit, 0, 0.6);
  return s;
}

Samples Shot(Lcg& r, double seconds, double brightness) {
  Samples s = Noise(r, seconds);
  // Brightness 0.3 gives a cut-off of 2700 Hz and 0.7 gives 4300 Hz. The crack then decays twice
  // as fast as the boom beneath it.
  LowPass(s, 1500 + 4000 * brightness);
  Envelope(s, 0.001, seconds / 8);
  Samples boom = Tone(60, seconds, 0.1);
  Envelope(boom, 0.002, seconds / 4);
  Mix(s, boom, 0, 0.7);
  return s;
}

// Each shot lasts 0.12 s, so a gap of 0.09 makes them overlap while 0.13 leaves them apart. The
// extra 0.3 s leaves room for the last one.
Samples Burst(Lcg& r, int shots, double gap, double brightness) {
  Samples s(Frames(shots * gap + 0.3), 0.0f);
  for (int i = 0; i < shots; ++i) Mix(s, Shot(r, 0.12, brightness), Frames(i * gap), 0.8 + 0.2 * r.Unit());
  return s;
}

Samples Explosion(Lcg& r, double seconds, double cutoff, double rumble) {
  Samples s = Noise(r, seconds);
  LowPass(s, cutoff);
  // A second pass makes the cut steeper than one pole can.
  LowPass(s, cutoff * 1.5);
  Envelope(s, 0.005, seconds / 4);
  Samples low(s.size());
  double phase = 0;
  for (size_t i = 0; i < low.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch slides from rumble + 25 Hz down towards 25 Hz, for example from 95 Hz when rumble
    // is 70.
    phase += (rumble * std::exp(-t * 1.5) + 25) / kRate;
    low[i] = static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / (seconds / 3)));
  }
  Mix(s, low, 0, 0.9);
  Edges(s, 0.0, seconds / 5);
  return s;
}

Samples Launch(Lcg& r, double seconds, double pitch) {
  Samples s = Whoosh(r, seconds, 300, 2500);
  Samples roar = Noise(r, seconds);
  LowPass(roar, 700);
  Mix(s, roar, 0, 0.6);
  Samples whistle(s.size());
  double phase = 0;
  for (size_t i = 0; i < whistle.size(); ++i) {
    // The whistle climbs to 1.6 times its starting pitch, from 700 to about 1120 Hz.
    phase += pitch * (1 + 0.6 * i / whistle.size()) / kRate;
    whistle[i] = static_cast<float>(0.15 * std::sin(2 * kPi * phase));
  }
  Mix(s, whistle, 0, 1.0);
  Edges(s, 0.05, seconds / 3);
  return s;
}

// ---- Music ----

struct Piece {
  const char* name;
  uint32_t seed;
  int root;      // MIDI note of the key
  double tempo;  // beats a minute
  int bars;      // of four beats
  bool minor;
  bool drums;
};

Samples Music(const Piece& p) {
  // The strings, melody and drums all draw from this one generator, so adding or removing a draw
  // changes every random choice after it in the piece.
  Lcg r(p.seed);
  const double beat = 60.0 / p.tempo, bar = 4 * beat;
  // The 4 extra seconds hold the 3.5 s closing chord and the reverb tail.
  Samples s(Frames(p.bars * bar + 4), 0.0f);
  const int major[] = {0, 2, 4, 7, 9}, minorScale[] = {0, 3, 5, 7, 10};
  const int* scale = p.minor ? minorScale : major;
  // Chords by scale degree: I vi IV V (or i VI III VII in the minor).
  const int progMajor[][3] = {{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}};
  const int progMinor[][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
  int melodyStep = 2;
  for (int b = 0; b < p.bars; ++b) {
    const int* chord = p.minor ? progMinor[b % 4] : progMajor[b % 4];
    const int at = Frames(b * bar);
    // Pad: the chord held over the bar, soft and slow.
    for (int k = 0; k < 3; ++k) {
      // Each pad runs 0.6 s into the next bar, so the chords blend without a gap.
      Samples pad = Tone(Midi(p.root + chord[k]), bar + 0.6, 0.35, 0.0007 * (k + 1));
      Envelope(pad, bar * 0.35, bar * 0.8);
      Mix(s, pad, at, 0.11);
    }
    // Bass on beats one and three.
    for (int q : {0, 2}) {
      // Two octaves below the chord's first note; on beat three of every second bar it moves up a
      // fifth, 7 semitones.
      Samples bass = Pluck(r, Midi(p.root + chord[0] - 24 + (q == 2 && b % 2 ? 7 : 0)), beat * 1.8, 0.998);
      Mix(s, bass, at + Frames(q * beat), 0.35);
    }
    // Melody in eighths, a walk over the pentatonic scale with rests; the last bars thin out.
    const bool closing = b >= p.bars - 2;
    for (int e = 0; e < 8; ++e) {
      if (r.Unit() < (closing ? 0.7 : 0.35)) continue;
      // Moves at most two steps either way and stays within ten steps, two octaves of five notes.
      // Step 7 in the major is scale[2] = 4 plus one octave. A rest leaves the position unchanged.
      melodyStep = std::clamp(melodyStep + r.Below(5) - 2, 0, 9);
      const int note = p.root + 12 + scale[melodyStep % 5] + 12 * (melodyStep / 5);
      Samples pluck = Pluck(r, Midi(note), beat * 1.5, 0.997);
      Mix(s, pluck, at + Frames(e * beat / 2), 0.22);
    }
    if (p.drums && !closing)
      for (int q = 0; q < 4; ++q) {
        Samples drum = Thump(r, q % 2 ? 140 : 90, 0.22);
        Mix(s, drum, at + Frames(q * beat), q % 2 ? 0.12 : 0.2);
      }
  }
  // The last chord rings out.
  const int* last = p.minor ? progMinor[0] : progMajor[0];
  for (int k = 0; k < 3; ++k) {
    Samples pad = Tone(Midi(p.root + last[k]), 3.5, 0.3);
    Envelope(pad, 0.4, 1.2);
    Mix(s, pad, Frames(p.bars * bar), 0.12);
  }
  // The order matters: the fade comes after the reverb so that it also closes the echoes, and the
  // level is set last because the steps before it change the peak.
  LowPass(s, 5000);
  Reverb(s, 0.3);
  Edges(s, 0.5, 2.5);
  Normalise(s, 0.7);
  return s;
}

// ---- Output ----

bool WriteOgg(const std::filesystem::path& file, const Samples& s, float quality) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "vardo soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed stream number, where a random one would make the file differ on each run.
  ogg_stream_init(&os, 0x5a17);
  ogg_packet header, comments, codes;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
  // A Vorbis stream must begin with these three packets in this order. Flushing them afterwards
  // makes the audio start on a page of its own.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codes);
  ogg_page page;
  // The page points into memory owned by the stream, so it has to be written before the next page
  // is requested.
  auto writePage = [&] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  while (ogg_stream_flush(&os, &page) != 0) writePage();
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(1024, s.size() - pos);
    if (n == 0) {
      // Writing zero samples tells the encoder that the input is over. It then marks its last
      // packet, and the page carrying that mark ends the loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(s.begin() + pos, s.begin() + pos + n, buffer[0]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          writePage();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return static_cast<bool>(out);
}

// The kind "effect" selects the levelling and quality in main, while loop only reaches the table.
struct Entry {
  std::string kind, name;
  bool loop = false;
  std::function<Samples(Lcg&)> make;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: soundgen OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Ignores the generator it is given, since each piece carries its own seed; moving a piece in
  // the list does not change its sound.
  auto music = [](Piece p) { return [p](Lcg&) { return Music(p); }; };
  const std::vector<Entry> entries = {
      {"menu", "Menu", true, music({"Menu", 11, 57, 76, 16, false, false})},
      {"world", "Voyage", false, music({"Voyage", 21, 55, 92, 20, false, true})},
      {"world", "Harbour", false, music({"Harbour", 32, 60, 84, 18, false, false})},
      {"world", "Frontier", false, music({"Frontier", 43, 52, 100, 22, true, true})},
      {"effect", "Button", false, [](Lcg& r) { return Click(r, 1400, 0.06); }},
      {"effect", "Toggle", false, [](Lcg&) { return Blip(); }},
      {"effect", "MoveLand", false, [](Lcg& r) { return March(r); }},
      {"effect", "MoveNaval", false, [](Lcg& r) { return Waves(r); }},
      {"effect", "MoveAir", false, [](Lcg& r) { return Engine(r); }},
      {"effect", "WeaponArrow", false, [](Lcg& r) { return Whoosh(r, 0.45, 600, 3500); }},
      {"effect", "WeaponAxe", false, [](Lcg& r) { return Clang(r, 330, 0.45); }},
      {"effect", "WeaponSpear", false,
       [](Lcg& r) {
         Samples s = Whoosh(r, 0.25, 400, 1800);
         // The clang starts before the whoosh is over and carries the sound on to about 0.48 s.
         Mix(s, Clang(r, 520, 0.3), Frames(0.18), 0.7);
         return s;
       }},
      {"effect", "WeaponSword", false, [](Lcg& r) { return Clang(r, 610, 0.55); }},
      {"effect", "WeaponRock", false, [](Lcg& r) { return Thump(r, 80, 0.35); }},
      {"effect", "WeaponMusket", false, [](Lcg& r) { return Shot(r, 0.7, 0.3); }},
      {"effect", "WeaponRifle", false, [](Lcg& r) { return Shot(r, 0.5, 0.7); }},
      {"effect", "WeaponMachineGun", false, [](Lcg& r) { return Burst(r, 8, 0.09, 0.8); }},
      {"effect", "WeaponHeavyMachineGun", false, [](Lcg& r) { return Burst(r, 7, 0.13, 0.4); }},
      {"effect", "WeaponCannon", false, [](Lcg& r) { return Explosion(r, 1.1, 900, 70); }},
      {"effect", "WeaponMissileSolSol", false, [](Lcg& r) { return Launch(r, 1.3, 700); }},
      {"effect", "WeaponMissileSolAir", false, [](Lcg& r) { return Launch(r, 1.0, 1100); }},
      {"effect", "ExplosionObus", false, [](Lcg& r) { return Explosion(r, 1.0, 1200, 60); }},
      {"effect", "ExplosionBigObus", false, [](Lcg& r) { return Explosion(r, 1.6, 900, 50); }},
      {"effect", "ExplosionBalistic", false, [](Lcg& r) { return Explosion(r, 1.4, 1400, 70); }},
      {"effect", "ExplosionMissile", false, [](Lcg& r) { return Explosion(r, 1.5, 1600, 55); }},
      {"effect", "ExplosionRock", false,
       [](Lcg& r) {
         Samples s = Thump(r, 60, 0.5);
         // Five smaller knocks rise from 120 to 280 Hz. The last ends at about 0.57 s, so Mix
         // extends the 0.5 s thump.
         for (int i = 0; i < 5; ++i) Mix(s, Thump(r, 120 + 40 * i, 0.15), Frames(0.1 + 0.08 * i), 0.3);
         return s;
       }},
      {"effect", "ExplosionNuke", false, [](Lcg& r) { return Explosion(r, 3.5, 500, 40); }},
  };
  std::ofstream table(folder / "Sounds.txt");
  table << "# kind name seconds [loop]: the game's sounds, written by tools/soundgen.cpp\n";
  uint32_t seed = 1;
  for (const Entry& e : entries) {
    // The seed is the entry's place in the list, so inserting or removing one changes the noise in
    // the effects after it. Add new entries at the end to keep the existing files the same.
    Lcg r(seed++);
    Samples s = e.make(r);
    // Music has already faded and levelled its own result, to 0.7 rather than 0.8.
    if (e.kind == "effect") {
      Edges(s, 0.002, 0.02);
      Normalise(s, 0.8);
    }
    const auto file = folder / (e.name + ".ogg");
    if (!WriteOgg(file, s, e.kind == "effect" ? 0.3f : 0.2f)) {
      std::cerr << "soundgen: cannot write " << file << "\n";
      // Stops at the first failure; files and table lines from earlier entries remain.
      return 1;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(s.size()) / kRate);
    table << e.kind << ' ' << e.name << ' ' << seconds << (e.loop ? " loop" : "") << '\n';
    std::cout << file.filename().string() << ' ' << seconds << " s\n";
  }
  return table ? 0 : 1;
}
