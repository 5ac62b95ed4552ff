// Extraction of the eight payload files at the sizes of the present payload, against the
// lower bound measured in the same run: inflating the same streams to memory and writing
// each output with one large write. Also the peak memory of the extraction, measured in a
// child process so that generating the inputs does not count.
//
//   win_extract            timing and memory (the goal: extraction within 1.4 times the bound)
//   win_extract --memory FOLDER FILE...   (the child: extracts the streams saved in FOLDER)
#include "payload/TZLibWrapper.h"
#include "wizard/mainDlg.h"
#include "language/stringRes.h"

#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Sample {
    const wchar_t* name;
    unsigned installedSize;
    double streamShare;  // stream length / installed length of the real file
};

// Installed sizes and compressibility of the present payload.
const Sample samples[] = {
    {L"vantrelDLUninst.exe", 13172440, 3240730.0 / 13172440},
    {L"vantrelDL.exe", 18923585, 5007729.0 / 18923585},
    {L"vantrelDL_gb.xml", 32750, 4670.0 / 32750},
    {L"vantrelDL_de.xml", 35724, 5371.0 / 35724},
    {L"vantrelDL_fr.xml", 35746, 5473.0 / 35746},
    {L"vantrelDL_es.xml", 35072, 5362.0 / 35072},
    {L"libeay32.dll", 2082304, 928354.0 / 2082304},
    {L"libssl32.dll", 384512, 166679.0 / 384512},
};
constexpr int kRounds = 3;

// Deterministic content: stretches of random bytes (which do not compress) between
// stretches of a repeated text (which nearly vanishes), in the proportion that gives the
// real file's stream length.
std::vector<unsigned char> makeContent(unsigned size, double share, uint32_t seed)
{
    std::vector<unsigned char> out(size);
    uint32_t x = seed;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const char pattern[] = "vantrel downloader payload sample text, ";
    const unsigned block = 4096;
    for (unsigned at = 0; at < size; at += block) {
        unsigned n = size - at < block ? size - at : block;
        bool randomBlock = (next() % 10000) < share * 10000;
        for (unsigned i = 0; i < n; ++i)
            out[at + i] = randomBlock ? static_cast<unsigned char>(next()) : pattern[(at + i) % (sizeof pattern - 1)];
    }
    return out;
}

struct Stream {
    std::wstring name;
    unsigned installedSize;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char*> chunks;
    unsigned lastChunk;
};

void cut(Stream& s)
{
    s.chunks.clear();
    for (unsigned at = 0; at < s.bytes.size(); at += payloadChunkSize) s.chunks.push_back(s.bytes.data() + at);
    unsigned rest = static_cast<unsigned>(s.bytes.size() % payloadChunkSize);
    s.lastChunk = rest ? rest : payloadChunkSize;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(to.QuadPart - from.QuadPart) / double(f.QuadPart);
}

double now()
{
    static LARGE_INTEGER start = [] {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return t;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return seconds(start, t);
}

bool extractAll(TmainDlg& dlg, std::vector<Stream>& streams, const std::wstring& folder)
{
    TZLibWrapper tz;
    for (Stream& s : streams) {
        UnicodeString zip = UnicodeString((folder + s.name + L".zip").c_str());
        if (!dlg.unzipChunkedFile(&tz, s.chunks.data(), static_cast<unsigned>(s.chunks.size()), payloadChunkSize,
                                  s.lastChunk, zip))
            return false;
    }
    return true;
}

// The bound: inflate to memory, one write per file.
bool inflateAndWriteAll(std::vector<Stream>& streams, const std::wstring& folder)
{
    for (Stream& s : streams) {
        std::vector<unsigned char> out(s.installedSize);
        uLongf length = s.installedSize;
        if (uncompress(out.data(), &length, s.bytes.data(), static_cast<uLong>(s.bytes.size())) != Z_OK) return false;
        HANDLE f = CreateFileW((folder + s.name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        BOOL ok = WriteFile(f, out.data(), static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(f);
        if (!ok || written != length) return false;
    }
    return true;
}

size_t privateBytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PagefileUsage;
}

size_t peakPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakPagefileUsage;
}

// The child: loads the saved streams (as the image carries them), then extracts them.
int measureMemory(int argc, wchar_t** argv)
{
    std::wstring folder = std::wstring(argv[2]) + L"\\";
    std::vector<Stream> streams;
    for (int i = 3; i < argc; ++i) {
        Stream s;
        s.name = argv[i];
        FILE* f = _wfopen((folder + s.name + L".stream").c_str(), L"rb");
        if (!f) return 2;
        // Exactly the stream's size: a growing vector would raise the peak before we measure.
        std::fseek(f, 0, SEEK_END);
        s.bytes.reserve(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        unsigned char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) s.bytes.insert(s.bytes.end(), buffer, buffer + n);
        fclose(f);
        cut(s);
        streams.push_back(std::move(s));
    }
    createStringResFor(0x0409);
    TmainDlg dlg(nullptr);
    dlg.Memo2->Lines()->Add(_D("warm-up"));
    size_t before = privateBytes();
    if (peakPrivateBytes() > before) before = peakPrivateBytes();  // growth counts above any earlier peak
    if (!extractAll(dlg, streams, folder)) return 3;
    size_t growth = peakPrivateBytes() > before ? peakPrivateBytes() - before : 0;
    FILE* out = _wfopen((folder + L"memory.txt").c_str(), L"w");
    if (!out) return 4;
    std::fprintf(out, "%zu %zu %zu\n", growth, before, peakPrivateBytes());
    std::fclose(out);
    return 0;
}

long runChild(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // No backslash before the closing quote: it would escape the quote.
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --memory \"" + folder.substr(0, folder.size() - 1) + L"\"";
    for (const auto& n : names) cmd += L" " + n;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code != 0) {
        std::printf("  the measuring child failed with exit code %lu\n", code);
        return -1;
    }
    FILE* in = _wfopen((folder + L"memory.txt").c_str(), L"r");
    if (!in) return -1;
    long growth = -1, before = 0, peak = 0;
    if (std::fscanf(in, "%ld %ld %ld", &growth, &before, &peak) != 3) growth = -1;
    std::printf("  child: private bytes %ld KB before the extraction, peak %ld KB\n", before / 1024, peak / 1024);
    std::fclose(in);
    return growth;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring(argv[1]) == L"--memory") return measureMemory(argc, argv);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"bench-extract\\";
    CreateDirectoryW(folder.c_str(), nullptr);

    std::printf("preparing the eight payload files at their real sizes...\n");
    std::vector<Stream> streams;
    uint32_t seed = 12345;
    unsigned long long installed = 0, streamed = 0;
    for (const Sample& sample : samples) {
        std::vector<unsigned char> content = makeContent(sample.installedSize, sample.streamShare, seed++);
        Stream s;
        s.name = sample.name;
        s.installedSize = sample.installedSize;
        uLongf bound = compressBound(static_cast<uLong>(content.size()));
        s.bytes.resize(bound);
        compress2(s.bytes.data(), &bound, content.data(), static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION);
        s.bytes.resize(bound);
        cut(s);
        installed += s.installedSize;
        streamed += s.bytes.size();
        FILE* f = _wfopen((folder + s.name + L".stream").c_str(), L"wb");
        if (f) {
            fwrite(s.bytes.data(), 1, s.bytes.size(), f);
            fclose(f);
        }
        streams.push_back(std::move(s));
    }
    std::printf("  %llu bytes installed from %llu bytes of streams\n", installed, streamed);

    createStringResFor(0x0409);
    TmainDlg dlg(nullptr);
    double bestDesign = 1e30, bestBound = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = now();
        if (!extractAll(dlg, streams, folder)) {
            std::printf("extraction failed\n");
            return 1;
        }
        double t1 = now();
        if (!inflateAndWriteAll(streams, folder)) {
            std::printf("bound run failed\n");
            return 1;
        }
        double t2 = now();
        if (t1 - t0 < bestDesign) bestDesign = t1 - t0;
        if (t2 - t1 < bestBound) bestBound = t2 - t1;
    }
    std::printf("extraction (chunks -> .zip -> file): %.3f s\n", bestDesign);
    std::printf("bound (inflate to memory, one write): %.3f s\n", bestBound);
    std::printf("ratio extraction / bound: %.2f (goal: at most 1.40)\n", bestDesign / bestBound);

    std::vector<std::wstring> small, large;
    for (const Sample& sample : samples) (sample.installedSize < 1000000 ? small : large).push_back(sample.name);
    long smallGrowth = runChild(folder, small);
    long largeGrowth = runChild(folder, large);
    std::printf("peak private memory growth while extracting: small files %ld KB, large files (up to 19 MB) %ld KB\n",
                smallGrowth / 1024, largeGrowth / 1024);
    if (smallGrowth < 0 || largeGrowth < 0) return 1;
    if (smallGrowth >= 0 && largeGrowth >= 0)
        std::printf("memory growth ratio large / largest installed file: %.3f (goal: far below 1; it does not grow with size)\n",
                    double(largeGrowth) / 18923585.0);

    for (const Sample& sample : samples) {
        DeleteFileW((folder + sample.name).c_str());
        DeleteFileW((folder + sample.name + L".stream").c_str());
    }
    DeleteFileW((folder + L"memory.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
