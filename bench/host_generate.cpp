// Times the payload source generator against `xxd -i` on the same streams.
//
//   host_generate [STREAM...]   the given zlib stream files (a payload's), or without
//                               arguments one 5 MB stream of fixed-seed random bytes
//
// Both turn every byte into a "0x.., " token; the generator's text is about the same size as
// xxd's. The goal is at most a quarter of xxd's time. Each side runs five times, taking
// turns; the medians count.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "payload/TZLibWrapper.h"

namespace fs = std::filesystem;

namespace {

// The size of the largest payload stream (the installed application's).
constexpr std::size_t kStreamLength = 5007729;
constexpr int kRuns = 5;

double seconds(const std::function<bool()>& run)
{
    auto start = std::chrono::steady_clock::now();
    if (!run()) return -1.0;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path dir = fs::temp_directory_path() / ("payloadgen-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> streams(argv + 1, argv + argc);
    if (streams.empty()) {
        // Deflate output looks random, so the stream is fixed-seed random bytes.
        streams.push_back(dir / "vantrelDL.exe.zip");
        std::vector<unsigned char> bytes(kStreamLength);
        std::uint32_t state = 20240101u;
        for (unsigned char& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(state >> 24);
        }
        std::ofstream(streams[0], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::uintmax_t streamBytes = 0;
    for (const fs::path& stream : streams) streamBytes += fs::file_size(stream);

    // Each stream's sources in a folder of their own, as the build makes them.
    TZLibWrapper tz;
    auto generateAll = [&] {
        for (const fs::path& stream : streams) {
            const fs::path out = dir / "generated" / stream.stem();
            fs::create_directories(out);
            if (tz.createCPPDataFile(AnsiString(stream.string()), AnsiString((out / stream.stem()).string())) != 0)
                return false;
        }
        return true;
    };
    std::string xxdCommand = "true";
    for (const fs::path& stream : streams)
        xxdCommand += " && xxd -i " + shellQuoted(stream.string()) + " > " +
                      shellQuoted((dir / (stream.filename().string() + ".xxd.txt")).string());
    const bool haveXxd = std::system("command -v xxd >/dev/null 2>&1") == 0;

    std::vector<double> generator, xxd;
    for (int i = 0; i < kRuns; ++i) {
        fs::remove_all(dir / "generated");
        generator.push_back(seconds(generateAll));
        if (generator.back() < 0) {
            std::printf("createCPPDataFile failed\n");
            return 1;
        }
        if (haveXxd) xxd.push_back(seconds([&] { return std::system(xxdCommand.c_str()) == 0; }));
    }
    std::printf("  %zu stream file(s), %ju bytes\n", streams.size(), streamBytes);
    std::printf("  payloadgen generate: %8.1f ms\n", median(generator) * 1000.0);

    int status = 0;
    if (!haveXxd) {
        std::printf("  xxd -i:              not installed here; no ratio\n");
    } else if (*std::min_element(xxd.begin(), xxd.end()) < 0) {
        std::printf("  xxd -i:              failed; no ratio\n");
        status = 1;
    } else {
        std::printf("  xxd -i:              %8.1f ms\n", median(xxd) * 1000.0);
        std::printf("  ratio generate / xxd -i: %.3f (goal: at most 0.250; medians of %d runs)\n",
                    median(generator) / median(xxd), kRuns);
    }

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
