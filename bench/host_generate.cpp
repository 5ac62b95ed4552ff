// Times the payload source generator on a 5 MB stream against `xxd -i` on the same stream.
//
// Both turn every byte into a "0x.., " token; the generator's text is about the same size as
// xxd's. The goal is at most a quarter of xxd's time. Each side runs three times; the best
// time counts.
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
constexpr int kRuns = 3;

double bestSeconds(const std::function<bool()>& run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!run()) return -1.0;
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

}  // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("payloadgen-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path stream = dir / "vantrelDL.exe.zip";
    {
        // Deflate output looks random, so the stream is fixed-seed random bytes.
        std::vector<unsigned char> bytes(kStreamLength);
        std::uint32_t state = 20240101u;
        for (unsigned char& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(state >> 24);
        }
        std::ofstream(stream, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    TZLibWrapper tz;
    const double generator = bestSeconds([&] {
        return tz.createCPPDataFile(AnsiString(stream.string()), AnsiString((dir / "vantrelDL.exe").string())) == 0;
    });
    std::printf("createCPPDataFile: %8.1f ms for %zu bytes (%ju bytes of source text)\n", generator * 1000.0,
                kStreamLength, static_cast<std::uintmax_t>(fs::file_size(dir / "vantrelDL.exe.cpp")));

    int status = 0;
    if (generator < 0) {
        std::printf("createCPPDataFile failed\n");
        status = 1;
    } else if (std::system("command -v xxd >/dev/null 2>&1") != 0) {
        std::printf("xxd -i:            not installed here; no ratio\n");
    } else {
        const std::string command = "xxd -i '" + stream.string() + "' > '" + (dir / "xxd.txt").string() + "'";
        const double xxd = bestSeconds([&] { return std::system(command.c_str()) == 0; });
        if (xxd < 0) {
            std::printf("xxd -i:            failed; no ratio\n");
        } else {
            std::printf("xxd -i:            %8.1f ms (%ju bytes of text)\n", xxd * 1000.0,
                        static_cast<std::uintmax_t>(fs::file_size(dir / "xxd.txt")));
            std::printf("ratio:             %8.3f (generator / xxd; goal <= 0.250)\n", generator / xxd);
        }
    }

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
