// Extraction of a payload against its floor, both measured the same way in one run.
//
// The floor: inflating the same streams from the same chunks with a fixed 1 MiB output buffer
// and one write per full buffer, into new files. The extraction: the setup's own
// unzipChunkedFile for every file (chunks to ".zip", ".zip" to file, ".zip" deleted, memo
// lines). Each run is a process of its own that loads the streams and then times only the
// work; the folder is emptied before each run, untimed. One warm-up of each, then the median
// of kRuns runs of each, the two kinds taking turns.
//
// The parallel extraction (payload/parallelExtract) runs on one thread ("pieces1") and on one
// per core ("piecesN"), from the same chunks, with the pieces and checksums that the build
// would record found before the clock starts.
//
//   win_extract WORKFOLDER STREAM...                 STREAM: a zlib stream file <name>.zip
//   win_extract --child floor|extract|pieces1|piecesN WORKFOLDER STREAM...   (one timed run)
//
// The last line of the output is "result floor=S extract=S pieces1=S piecesN=S threads=N".
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"
#include "payload/parallelExtract.h"
#include "payload/restartDeflate.h"
#include "payload/streamChecksum.h"
#include "winutil/folderEntries.h"
#include "wizard/mainDlg.h"

#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr unsigned kFloorBuffer = 1u << 20;

struct Stream {
    std::wstring name;  // the installed file's name
    std::vector<unsigned char> bytes;
    std::vector<unsigned char*> chunks;
    unsigned lastChunk = 0;
    std::vector<PayloadPiece> pieces;
};

std::wstring baseName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool loadStream(const std::wstring& path, Stream& s)
{
    std::wstring name = baseName(path);
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, L".zip") != 0) return false;
    s.name = name.substr(0, name.size() - 4);
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart > 0;
    if (ok) {
        s.bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(f, s.bytes.data(), static_cast<DWORD>(s.bytes.size()), &got, nullptr) && got == s.bytes.size();
    }
    CloseHandle(f);
    if (!ok) return false;
    // Cut as the build cuts: full chunks, then the rest.
    for (size_t at = 0; at < s.bytes.size(); at += payloadChunkSize) s.chunks.push_back(s.bytes.data() + at);
    unsigned rest = static_cast<unsigned>(s.bytes.size() % payloadChunkSize);
    s.lastChunk = rest ? rest : payloadChunkSize;
    return true;
}

double now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

size_t peakPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakPagefileUsage;
}

// The floor for one file: the chunks straight into inflate, 1 MiB out, one write per full buffer.
bool inflateToFile(const Stream& s, unsigned char* buffer, const std::wstring& target)
{
    HANDLE f = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    z_stream z = {};
    bool ok = inflateInit(&z) == Z_OK;
    int ret = Z_OK;
    z.next_out = buffer;
    z.avail_out = kFloorBuffer;
    for (size_t n = 0; ok && n < s.chunks.size() && ret != Z_STREAM_END; ++n) {
        z.next_in = s.chunks[n];
        z.avail_in = n + 1 < s.chunks.size() ? payloadChunkSize : s.lastChunk;
        bool more = true;
        while (ok && more) {
            ret = inflate(&z, Z_NO_FLUSH);
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) ok = false;
            const bool full = z.avail_out == 0;
            if (ok && (full || ret == Z_STREAM_END)) {
                DWORD length = kFloorBuffer - z.avail_out, written = 0;
                ok = length == 0 || (WriteFile(f, buffer, length, &written, nullptr) && written == length);
                z.next_out = buffer;
                z.avail_out = kFloorBuffer;
            }
            more = ret != Z_STREAM_END && (z.avail_in > 0 || full);
        }
    }
    inflateEnd(&z);
    if (!CloseHandle(f)) ok = false;
    return ok && ret == Z_STREAM_END;
}

// One timed run; writes "seconds peak-growth-bytes" to the result file.
int child(const std::wstring& mode, const std::wstring& folder, const std::wstring& resultFile,
          const std::vector<std::wstring>& paths)
{
    std::vector<Stream> streams(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        if (!loadStream(paths[i], streams[i])) return 2;

    bool ok = true;
    double seconds = 0;
    size_t growth = 0;
    if (mode == L"pieces1" || mode == L"piecesN") {
        std::vector<parallelextract::Source> sources;
        std::vector<parallelextract::Target> targets(streams.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            Stream& s = streams[i];
            if (!restartdeflate::findPieces(s.bytes.data(), s.bytes.size(), s.pieces)) return 3;
            const unsigned long crc = streamCrc32(0, s.bytes.data(), static_cast<unsigned>(s.bytes.size()));
            sources.push_back({s.chunks.data(), static_cast<unsigned>(s.chunks.size()), payloadChunkSize, s.lastChunk,
                               static_cast<unsigned>(s.bytes.size()), crc, s.pieces.data(),
                               static_cast<unsigned>(s.pieces.size())});
            targets[i].path = UnicodeString((folder + s.name).c_str());
        }
        parallelextract::Observer observer;
        size_t before = peakPrivateBytes();
        double start = now();
        ok = parallelextract::extract(sources.data(), targets.data(), static_cast<int>(streams.size()), observer,
                                      mode == L"pieces1" ? 1 : 0).code == parallelextract::done;
        seconds = now() - start;
        growth = peakPrivateBytes() - before;
    } else if (mode == L"floor") {
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[kFloorBuffer]);
        double start = now();
        for (const Stream& s : streams) ok = ok && inflateToFile(s, buffer.get(), folder + s.name);
        seconds = now() - start;
    } else {
        createStringResFor(0x0409);
        TmainDlg dlg(nullptr);
        TZLibWrapper tz;
        dlg.Memo2->Lines()->Add(_D("warm-up"));
        size_t before = peakPrivateBytes();
        double start = now();
        {
            // As the installation run extracts: the memo's lines reach it after the last file.
            ScopedStringsUpdate memoLines(*dlg.Memo2->Lines());
            for (Stream& s : streams) {
                UnicodeString zip((folder + s.name + L".zip").c_str());
                ok = ok && dlg.unzipChunkedFile(&tz, s.chunks.data(), static_cast<unsigned>(s.chunks.size()),
                                                payloadChunkSize, s.lastChunk, zip);
            }
        }
        seconds = now() - start;
        growth = peakPrivateBytes() - before;
    }
    if (!ok) return 3;
    FILE* out = _wfopen(resultFile.c_str(), L"w");
    if (!out) return 4;
    std::fprintf(out, "%.6f %zu\n", seconds, growth);
    return std::fclose(out) == 0 ? 0 : 4;
}

void emptyFolder(const std::wstring& folder)
{
    for (const FolderEntry& entry : FolderEntries(folder.c_str()))
        if (!entry.isFolder()) DeleteFileW((folder + entry.name.c_str()).c_str());
}

// What a run left in the folder: total bytes, and whether any ".zip" stayed.
unsigned long long folderBytes(const std::wstring& folder, bool& zipLeft)
{
    unsigned long long total = 0;
    zipLeft = false;
    for (const FolderEntry& entry : FolderEntries(folder.c_str())) {
        if (entry.isFolder()) continue;
        total += entry.size;
        const std::wstring& name = entry.name.str();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".zip") == 0) zipLeft = true;
    }
    return total;
}

struct RunResult {
    double seconds = -1;
    size_t growth = 0;
    unsigned long long written = 0;
};

RunResult runChild(const wchar_t* mode, const std::wstring& folder, const std::wstring& resultFile, int argc,
                   wchar_t** argv)
{
    RunResult result;
    emptyFolder(folder);
    DeleteFileW(resultFile.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --child " + mode + L" \"" + folder + L".\"";
    for (int i = 2; i < argc; ++i) cmd += L" \"" + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return result;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    FILE* in = code == 0 ? _wfopen(resultFile.c_str(), L"r") : nullptr;
    if (!in) {
        std::printf("  the %ls run failed (exit code %lu)\n", mode, code);
        return result;
    }
    double seconds = -1;
    size_t growth = 0;
    if (std::fscanf(in, "%lf %zu", &seconds, &growth) == 2) {
        result.seconds = seconds;
        result.growth = growth;
    }
    std::fclose(in);
    bool zipLeft = false;
    result.written = folderBytes(folder, zipLeft);
    if (zipLeft) {
        std::printf("  the %ls run left a .zip file behind\n", mode);
        result.seconds = -1;
    }
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 5 && std::wstring(argv[1]) == L"--child") {
        std::wstring folder = argv[3];
        if (!folder.empty() && folder.back() == L'.') folder.pop_back();
        std::vector<std::wstring> paths(argv + 4, argv + argc);
        return child(argv[2], folder, folder.substr(0, folder.size() - 1) + L"-result.txt", paths);
    }
    if (argc < 3) {
        std::printf("usage: win_extract WORKFOLDER STREAM...\n");
        return 2;
    }

    std::wstring folder = argv[1];
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring resultFile = folder.substr(0, folder.size() - 1) + L"-result.txt";

    unsigned long long streamed = 0;
    for (int i = 2; i < argc; ++i) {
        Stream s;
        if (!loadStream(argv[i], s)) {
            std::printf("cannot read the stream file %ls\n", argv[i]);
            return 1;
        }
        streamed += s.bytes.size();
    }

    const wchar_t* const modes[4] = {L"floor", L"extract", L"pieces1", L"piecesN"};
    std::vector<double> times[4];
    size_t growth = 0;
    unsigned long long installed = 0;
    for (int run = 0; run <= kRuns; ++run) {
        // Taking turns, each run in another order, so that no kind always runs on a warmer cache.
        for (int k = 0; k < 4; ++k) {
            const int m = (k + run) % 4;
            RunResult r = runChild(modes[m], folder, resultFile, argc, argv);
            if (r.seconds < 0) return 1;
            if (installed == 0) installed = r.written;
            if (r.written != installed) {
                std::printf("  the %ls run wrote %llu bytes, the other %llu\n", modes[m], r.written, installed);
                return 1;
            }
            if (run == 0) continue;  // the warm-up
            times[m].push_back(r.seconds);
            if (m == 1 && r.growth > growth) growth = r.growth;
        }
    }
    emptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
    DeleteFileW(resultFile.c_str());

    const double floorTime = median(times[0]), extractTime = median(times[1]);
    const double pieces1 = median(times[2]), piecesN = median(times[3]);
    const unsigned threads = parallelextract::defaultThreadCount();
    std::printf("  %d files, %llu bytes installed from %llu bytes of zlib streams\n", argc - 2, installed, streamed);
    std::printf("  floor (inflate from the chunks, 1 MiB buffer, one write per full buffer): %.3f s\n", floorTime);
    std::printf("  extraction (chunks -> .zip -> file, .zip deleted, memo lines):        %.3f s\n", extractTime);
    std::printf("  parallel extraction on 1 thread:                                      %.3f s\n", pieces1);
    std::printf("  parallel extraction on %u threads:                                     %.3f s\n", threads, piecesN);
    std::printf("  (medians of %d runs each, every run its own process, after a warm-up)\n", kRuns);
    std::printf("  ratio extraction / floor: %.2f; 1 thread / floor: %.2f (goal: at most 1.10); %u threads / floor: %.2f"
                " (goal: at most 0.50 on 3 or more cores)\n",
                extractTime / floorTime, pieces1 / floorTime, threads, piecesN / floorTime);
    std::printf("  peak private memory growth while extracting: %zu KB\n", growth / 1024);
    std::printf("result floor=%.4f extract=%.4f pieces1=%.4f piecesN=%.4f threads=%u\n", floorTime, extractTime, pieces1,
                piecesN, threads);
    return 0;
}
