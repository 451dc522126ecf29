// Writes the factory sample "key 1 C3.wav": a short keyboard-like C3 note as a RIFF/WAVE file,
// 16-bit PCM, stereo, 44100 Hz, 22380 frames (89564 bytes). The output is the same on every run.
//
//   g++ -std=c++17 -O2 -o make_factory_sample tools/make_factory_sample.cpp
//   ./make_factory_sample "resources/samples/key 1 C3.wav"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int bitsPerSample = 16;
constexpr int frames = 22380;
constexpr double pi = 3.14159265358979323846;
// MIDI note 60, which keyboard makers name C3: the sampler plays the sample at its own pitch
// on note 60.
constexpr double c3Hertz = 261.6255653005986;

struct Partial
{
    double harmonic, level, decaySeconds, rightPhase;
};

// A bright attack that mellows: the upper partials die away faster than the fundamental.
constexpr Partial partials[] = {
    { 1.0, 1.00, 0.45, 0.0 },
    { 2.0, 0.50, 0.30, 0.4 },
    { 3.0, 0.28, 0.20, 0.9 },
    { 4.0, 0.16, 0.14, 1.3 },
    { 5.0, 0.09, 0.10, 1.9 },
    { 6.0, 0.05, 0.07, 2.4 },
};

constexpr double attackSeconds = 0.004;
constexpr double fadeSeconds = 0.030;
constexpr double peakLevel = 0.70; // about -3 dBFS

double envelope (int frame)
{
    const double t = frame / double (sampleRate);
    const double attack = t < attackSeconds ? std::sin (0.5 * pi * t / attackSeconds) : 1.0;
    const double remaining = (frames - 1 - frame) / double (sampleRate);
    const double fade = remaining < fadeSeconds ? remaining / fadeSeconds : 1.0;
    return attack * fade;
}

double partialSum (int frame, bool right)
{
    const double t = frame / double (sampleRate);
    double sum = 0.0;

    for (const auto& p : partials)
    {
        // A hair of inharmonicity, as a struck string has.
        const double hertz = c3Hertz * p.harmonic * (1.0 + 0.0004 * p.harmonic * p.harmonic);
        const double phase = right ? p.rightPhase : 0.0;
        sum += p.level * std::exp (-t / p.decaySeconds) * std::sin (2.0 * pi * hertz * t + phase);
    }

    return sum;
}

void putLittleEndian (std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((unsigned char) ((value >> (8 * i)) & 0xff));
}

void putTag (std::vector<unsigned char>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

std::vector<unsigned char> makeWaveFile()
{
    std::vector<double> left (frames), right (frames);
    double peak = 0.0;

    for (int i = 0; i < frames; ++i)
    {
        const double env = envelope (i);
        left[(size_t) i] = env * partialSum (i, false);
        right[(size_t) i] = env * partialSum (i, true);
        peak = std::fmax (peak, std::fmax (std::fabs (left[(size_t) i]), std::fabs (right[(size_t) i])));
    }

    const double gain = peak > 0.0 ? peakLevel / peak : 0.0;
    const std::uint32_t blockAlign = channels * bitsPerSample / 8;
    const std::uint32_t dataBytes = frames * blockAlign;

    std::vector<unsigned char> out;
    out.reserve (44 + dataBytes);
    putTag (out, "RIFF");
    putLittleEndian (out, 36 + dataBytes, 4);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    putLittleEndian (out, 16, 4);
    putLittleEndian (out, 1, 2); // PCM
    putLittleEndian (out, channels, 2);
    putLittleEndian (out, sampleRate, 4);
    putLittleEndian (out, sampleRate * blockAlign, 4);
    putLittleEndian (out, blockAlign, 2);
    putLittleEndian (out, bitsPerSample, 2);
    putTag (out, "data");
    putLittleEndian (out, dataBytes, 4);

    for (int i = 0; i < frames; ++i)
    {
        for (double value : { left[(size_t) i], right[(size_t) i] })
        {
            const long sample = std::lround (std::fmax (-1.0, std::fmin (1.0, value * gain)) * 32767.0);
            putLittleEndian (out, (std::uint32_t) (std::int16_t) sample & 0xffffu, 2);
        }
    }

    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }

    const auto bytes = makeWaveFile();
    std::FILE* file = std::fopen (argv[1], "wb");

    if (file == nullptr)
    {
        std::perror (argv[1]);
        return 1;
    }

    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();

    if (std::fclose (file) != 0 || ! written)
    {
        std::perror (argv[1]);
        return 1;
    }

    return 0;
}
