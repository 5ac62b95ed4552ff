// sample_payload FOLDER: writes eight stand-ins of the release payload files into FOLDER,
// each of its release size and compressing (at zlib's default level) to about its release
// stream size, for benchmarks of release-sized payloads without the release files:
//
//   build/host/sample_payload /tmp/release-sized && make bench PAYLOAD_INPUT_DIR=/tmp/release-sized
//
// The content is fixed by a seed. Like real programs and texts it is runs of fresh bytes
// between copies of earlier stretches, so inflating it costs what inflating real files
// costs (neither stored blocks nor long runs of one byte).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

struct SampleFile {
    const char* name;
    unsigned size;          // installed length
    unsigned streamLength;  // zlib stream length to aim at
};

const SampleFile kReleaseFiles[] = {
    {"vantrelDLUninst.exe", 13172440, 3240730}, {"vantrelDL.exe", 18923585, 5007729},
    {"vantrelDL_gb.xml", 32750, 4670},          {"vantrelDL_de.xml", 35724, 5371},
    {"vantrelDL_fr.xml", 35746, 5473},          {"vantrelDL_es.xml", 35072, 5362},
    {"libeay32.dll", 2082304, 928354},          {"libssl32.dll", 384512, 166679},
};

class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    unsigned below(unsigned n) { return next() % n; }

private:
    std::uint32_t state_;
};

// `size` bytes in which a run of fresh bytes starts with probability `fresh` (per run),
// otherwise a copy of an earlier stretch within deflate's window.
std::vector<unsigned char> makeContent(unsigned size, double fresh, std::uint32_t seed)
{
    std::vector<unsigned char> out;
    out.reserve(size);
    Random random(seed);
    const unsigned threshold = static_cast<unsigned>(fresh * 65536.0);
    while (out.size() < size) {
        const unsigned room = size - static_cast<unsigned>(out.size());
        if (out.size() < 64 || random.below(65536) < threshold) {
            unsigned n = 1 + random.below(24);
            for (unsigned i = 0; i < n && i < room; ++i) out.push_back(static_cast<unsigned char>(random.next() >> 24));
        } else {
            unsigned n = 4 + random.below(60);
            unsigned reach = out.size() < 32768 ? static_cast<unsigned>(out.size()) : 32768;
            std::size_t from = out.size() - 1 - random.below(reach);
            for (unsigned i = 0; i < n && i < room; ++i) out.push_back(out[from + i]);
        }
    }
    return out;
}

unsigned long streamLength(const std::vector<unsigned char>& content)
{
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    std::vector<unsigned char> stream(length);
    if (compress2(stream.data(), &length, content.data(), static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return 0;
    return length;
}

// The share of fresh runs that gives the wanted stream length, found on a sample of at
// most 1 MB (the ratio of this content hardly depends on its length).
double freshShareFor(const SampleFile& file, std::uint32_t seed)
{
    const unsigned sample = file.size < 1000000 ? file.size : 1000000;
    const double wanted = double(file.streamLength) / file.size;
    double low = 0.0, high = 1.0;
    for (int step = 0; step < 14; ++step) {
        double middle = (low + high) / 2;
        double got = double(streamLength(makeContent(sample, middle, seed))) / sample;
        (got < wanted ? low : high) = middle;
    }
    return (low + high) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_payload FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::uint32_t seed = 20261215u;
    for (const SampleFile& file : kReleaseFiles) {
        ++seed;
        std::vector<unsigned char> content = makeContent(file.size, freshShareFor(file, seed), seed);
        const std::string path = folder + file.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(content.data(), 1, content.size(), out) == content.size();
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "sample_payload: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-20s %9u bytes, stream %9lu bytes (release: %u)\n", file.name, file.size, streamLength(content),
                    file.streamLength);
    }
    return 0;
}
