// payloadgen: compresses payload files into zlib stream files and turns streams into sources.
//
//   payloadgen compress SRC DST         SRC -> zlib stream file DST, with a full flush after
//                                       every 1,024,000 bytes of SRC (restart points)
//   payloadgen uncompress SRC DST       zlib stream file SRC -> DST
//   payloadgen generate STREAM OUTBASE  OUTBASE.zip.h, OUTBASE.cpp, allHeaders.txt, allVars.txt
//   payloadgen checksum STREAM OUTBASE  OUTBASE.crc.cpp: the stream's CRC-32 as a constant
//   payloadgen pieces STREAM OUTBASE    OUTBASE.pieces.cpp: the parts of the stream that inflate
//                                       alone (one for a stream without restart points)
//
// Exit status 0 on success, 1 when the operation failed (one line on standard error says
// which file and what), 2 for a bad command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "payload/TZLibWrapper.h"
#include "payload/restartDeflate.h"
#include "payload/streamChecksum.h"

namespace {

const char kUsage[] =
    "usage: payloadgen compress SRC DST | payloadgen uncompress SRC DST | payloadgen generate STREAM OUTBASE"
    " | payloadgen checksum STREAM OUTBASE | payloadgen pieces STREAM OUTBASE\n";

void fail(const std::string& message)
{
    std::fprintf(stderr, "payloadgen: %s\n", message.c_str());
}

std::string quoted(const std::string& name)
{
    return "'" + name + "'";
}

// Why a file does not open for `mode`, in the system's words (asked again after the fact,
// since the wrapper does not say which of its files failed).
std::string openFailure(const std::string& name, const char* mode)
{
    errno = 0;
    std::FILE* f = std::fopen(name.c_str(), mode);
    if (f) {
        std::fclose(f);
        return std::string();
    }
    return errno != 0 ? std::strerror(errno) : "cannot be opened";
}

// zerr() ends its line for these codes only; our own line must not run on after "zpipe: ".
bool zerrLeftLineOpen(int code)
{
    switch (code) {
    case -2:
    case -3:
    case -4:
    case -6:
        return false;
    case -1:
        return !std::ferror(stdin) && !std::ferror(stdout);
    default:
        return true;
    }
}

int runPipe(bool compressing, const std::string& source, const std::string& destination)
{
    TZLibWrapper tz;
    // Compressing writes no zpipe text of its own.
    int ret = compressing ? restartdeflate::compressFile(AnsiString(source), AnsiString(destination))
                          : tz.uncompressFile(AnsiString(source), AnsiString(destination));
    if (ret == 0) return 0;

    if (ret == -2) {
        // An open failure (no zpipe text), or zlib refusing the level after both opened.
        std::string why = openFailure(source, "rb");
        if (!why.empty()) {
            fail("cannot open " + quoted(source) + " for reading: " + why);
        } else if (!(why = openFailure(destination, "ab")).empty()) {
            fail("cannot create " + quoted(destination) + ": " + why);
        } else {
            fail("zlib refused to compress " + quoted(source));
        }
        return 1;
    }

    if (!compressing && zerrLeftLineOpen(ret)) std::fputc('\n', stderr);
    const std::string what = compressing ? "compressing " : "decompressing ";
    const std::string files = quoted(source) + " into " + quoted(destination);
    switch (ret) {
    case -1:
        fail("read or write error while " + what + files);
        break;
    case -3:
        fail(quoted(source) + " is not one complete zlib stream (damaged, cut short or empty); " +
             quoted(destination) + " is incomplete");
        break;
    case -4:
        fail("out of memory while " + what + files);
        break;
    case -6:
        fail("zlib version mismatch while " + what + files);
        break;
    default:
        fail("zlib error " + std::to_string(ret) + " while " + what + files);
        break;
    }
    return 1;
}

int runGenerate(const std::string& stream, const std::string& outputBase)
{
    TZLibWrapper tz;
    if (tz.createCPPDataFile(AnsiString(stream), AnsiString(outputBase)) == 0) return 0;

    // -2 has three causes; find the one that applies.
    std::string why = openFailure(stream, "rb");
    if (!why.empty()) {
        fail("cannot read stream file " + quoted(stream) + ": " + why);
    } else if (tz.getFileSize(AnsiString(stream)) == 0) {
        fail("stream file " + quoted(stream) + " is empty");
    } else if (!(why = openFailure(outputBase + ".zip.h", "ab")).empty()) {
        fail("cannot create header " + quoted(outputBase + ".zip.h") + ": " + why);
    } else {
        why = openFailure(outputBase + ".cpp", "ab");
        fail("cannot create source " + quoted(outputBase + ".cpp") + ": " + (why.empty() ? "write failed" : why));
    }
    return 1;
}

int runChecksum(const std::string& stream, const std::string& outputBase)
{
    if (createChecksumFile(AnsiString(stream), AnsiString(outputBase)) == 0) return 0;
    std::string why = openFailure(stream, "rb");
    if (!why.empty()) {
        fail("cannot read stream file " + quoted(stream) + ": " + why);
    } else {
        why = openFailure(outputBase + ".crc.cpp", "ab");
        fail("cannot write " + quoted(outputBase + ".crc.cpp") + ": " + (why.empty() ? "empty stream or write failed" : why));
    }
    return 1;
}

int runPieces(const std::string& stream, const std::string& outputBase)
{
    const int ret = restartdeflate::createPiecesFile(AnsiString(stream), AnsiString(outputBase));
    if (ret == 0) return 0;
    std::string why = openFailure(stream, "rb");
    if (!why.empty()) {
        fail("cannot read stream file " + quoted(stream) + ": " + why);
    } else if (ret == -3) {
        fail(quoted(stream) + " is not one complete zlib stream (damaged, cut short or with bytes after its end)");
    } else {
        why = openFailure(outputBase + ".pieces.cpp", "ab");
        fail("cannot write " + quoted(outputBase + ".pieces.cpp") + ": " + (why.empty() ? "empty stream or write failed" : why));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4) {
        const std::string command = argv[1];
        if (command == "compress") return runPipe(true, argv[2], argv[3]);
        if (command == "uncompress") return runPipe(false, argv[2], argv[3]);
        if (command == "generate") return runGenerate(argv[2], argv[3]);
        if (command == "checksum") return runChecksum(argv[2], argv[3]);
        if (command == "pieces") return runPieces(argv[2], argv[3]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
