// Writes the click sounds Panecast ships, synthesised: "ClickDown.wav" (a button press) and
// "ClickUp.wav" (its release) into the folder given, as 44.1 kHz 16-bit mono PCM wave files. Each
// is a short tone whose loudness falls away fast, as a mechanical click sounds.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Click
{
    const char* name;
    double frequency;    // Hz
    double milliseconds; // length
    double decay;        // milliseconds for the loudness to fall to a third
    double peak;         // of full scale
};

void Put(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool Write(const std::string& folder, const Click& click)
{
    const int count = static_cast<int>(kRate * click.milliseconds / 1000.0);
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double envelope = std::exp(-t * 1000.0 / click.decay);
        samples[i] = static_cast<int16_t>(
            std::lround(32767.0 * click.peak * envelope * std::sin(2 * M_PI * click.frequency * t)));
    }
    std::ofstream out(folder + "/" + click.name, std::ios::binary);
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, 1, 2); // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    for (int16_t s : samples) {
        Put(out, static_cast<uint16_t>(s), 2);
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: clicksounds FOLDER\n");
        return 2;
    }
    const Click clicks[] = {{"ClickDown.wav", 2200.0, 60.0, 12.0, 0.9},
                            {"ClickUp.wav", 1600.0, 45.0, 9.0, 0.7}};
    for (const Click& click : clicks) {
        if (!Write(argv[1], click)) {
            std::fprintf(stderr, "clicksounds: %s cannot be written in %s\n", click.name, argv[1]);
            return 1;
        }
    }
    return 0;
}
