// TZLibWrapper::createCPPDataFile: a zlib stream file as the header and source that embed it.
//
// The text is fixed byte for byte (the setup's build and older installers include it); what
// is ours is producing it fast: every data byte comes from a table of its ready-made token,
// the text collects in a large buffer, and the file sees few large writes.
#include "payload/TZLibWrapper.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "payload/payloadFiles.h"
#include "payload/restartDeflate.h"
#include "payload/streamChecksum.h"

#include <zlib.h>

using payloadfiles::File;

namespace {

// "0x%X, " for every byte value, padded to 8 bytes so that a token is copied with one fixed-size
// move; only `length` bytes count.
struct ByteToken {
    char text[8];
    unsigned char length;
};

struct ByteTokenTable {
    ByteToken tokens[256];
    ByteTokenTable()
    {
        static const char hex[] = "0123456789ABCDEF";
        for (unsigned value = 0; value < 256; ++value) {
            ByteToken& t = tokens[value];
            std::memset(t.text, ' ', sizeof t.text);
            unsigned n = 0;
            t.text[n++] = '0';
            t.text[n++] = 'x';
            if (value >= 16) t.text[n++] = hex[value >> 4];
            t.text[n++] = hex[value & 15];
            t.text[n++] = ',';
            t.text[n++] = ' ';
            t.length = static_cast<unsigned char>(n);
        }
    }
};

const ByteTokenTable& byteTokens()
{
    static const ByteTokenTable table;
    return table;
}

constexpr unsigned kBytesPerLine = 50;
// "\n" and the 20 blanks that start every data line.
const char kDataLineBreak[] = "\n                    ";
constexpr std::size_t kDataLineBreakLength = sizeof kDataLineBreak - 1;
// Enough room for one data line with its break, plus the slack of the last 8-byte copy.
constexpr std::size_t kLineReserve = kBytesPerLine * 6 + kDataLineBreakLength + sizeof(ByteToken::text);

// Collects text in a large buffer and hands it to the file in big pieces. Write errors are
// not checked: a header or source cut short by a full disk fails to compile.
class TextWriter {
public:
    explicit TextWriter(std::FILE* file) : file_(file), buffer_(new char[kCapacity]) {}
    ~TextWriter() { flush(); }

    TextWriter& operator<<(const std::string& text) { return put(text.data(), text.size()); }
    TextWriter& operator<<(const char* text) { return put(text, std::strlen(text)); }
    // Plain decimal; the same text as "%u", and as "%i" for the counts that fit an int.
    TextWriter& operator<<(unsigned value)
    {
        char digits[16];
        char* end = digits + sizeof digits;
        char* p = end;
        do {
            *--p = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return put(p, static_cast<std::size_t>(end - p));
    }

    TextWriter& put(const char* text, std::size_t length)
    {
        if (length > kCapacity - used_) flush();
        if (length > kCapacity) {
            std::fwrite(text, 1, length, file_);
            return *this;
        }
        std::memcpy(buffer_.get() + used_, text, length);
        used_ += length;
        return *this;
    }

    // `count` bytes as "0x%X, " tokens, `firstLine` of them on the current line and then 50 on
    // each further line; a data line break follows every full line, the last one included.
    void dataBytes(const unsigned char* data, std::size_t count, std::size_t firstLine)
    {
        const ByteToken* tokens = byteTokens().tokens;
        std::size_t untilBreak = firstLine;
        while (count > 0) {
            std::size_t run = count < untilBreak ? count : untilBreak;
            if (kCapacity - used_ < kLineReserve) flush();
            char* out = buffer_.get() + used_;
            for (std::size_t i = 0; i < run; ++i) {
                const ByteToken& t = tokens[data[i]];
                std::memcpy(out, t.text, sizeof t.text);
                out += t.length;
            }
            data += run;
            count -= run;
            untilBreak -= run;
            if (untilBreak == 0) {
                std::memcpy(out, kDataLineBreak, kDataLineBreakLength);
                out += kDataLineBreakLength;
                untilBreak = kBytesPerLine;
            }
            used_ = static_cast<std::size_t>(out - buffer_.get());
        }
    }

    // One byte as "0x%X", without the comma.
    void lastDataByte(unsigned char value)
    {
        const ByteToken& t = byteTokens().tokens[value];
        put(t.text, t.length - 2u);
    }

    void flush()
    {
        if (used_ == 0) return;
        std::fwrite(buffer_.get(), 1, used_, file_);
        used_ = 0;
    }

private:
    static constexpr std::size_t kCapacity = 1u << 20;
    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// The names that the generated text is made of.
struct PayloadNames {
    std::string headerPath;      // H: output base + ".zip.h"
    std::string headerFileName;  // H without its folder, for the include lines
    std::string sourcePath;      // C: output base + ".cpp"
    std::string stem;            // S: file name of the output base, "." -> "_"
    std::string folder;          // folder of the output base with its trailing delimiter, or empty
};

bool isPathDelimiter(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

PayloadNames namesFor(const std::string& outputBase)
{
    std::size_t nameStart = outputBase.size();
    while (nameStart > 0 && !isPathDelimiter(outputBase[nameStart - 1])) --nameStart;

    PayloadNames names;
    names.folder = outputBase.substr(0, nameStart);
    const std::string fileName = outputBase.substr(nameStart);
    names.headerPath = outputBase + ".zip.h";
    names.headerFileName = fileName + ".zip.h";
    names.sourcePath = outputBase + ".cpp";
    names.stem = fileName;
    for (char& c : names.stem) {
        if (c == '.') c = '_';
    }
    return names;
}

const char kCommentArgumentLead[] = "    //                     ";
const char kPointerIndent[] = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

void writeHeader(TextWriter& out, const std::string& s, unsigned streamLength, unsigned numChunks, unsigned lastChunk)
{
    out << "\n#ifndef __" << s << "__H__\n#define __" << s << "__H__\n\n";
    out << "    //number of chunks\n" << "    #define " << s << "NumOfChunks " << numChunks << "\n\n";
    out << "    //entire buffer size, used if there is only one chunk (old version, for compatibility only)\n"
        << "\n    #define " << s << "BufferSize " << streamLength;
    out << "\n  // size of last chunk buffer" << "\n    #define " << s << "_last_chunk_BufferSize " << lastChunk;
    out << "\n  // deprecated, needed for ravelo installer only"
        << "\n    extern unsigned char " << s << "Buffer [];"
        << "\n  // buffer ptr array needed by writeChunkedFileFromBuffer()"
        << "\n    extern unsigned char *" << s << "_chunkPtrBuffer[];\n\n";

    out << "    //size and buffers of chunks\n\n" << "    //unzipChunkedFile(   tz, \n";
    out << kCommentArgumentLead << s << "_chunkPtrBuffer, \n";
    out << kCommentArgumentLead << s << "NumOfChunks, \n";
    out << kCommentArgumentLead << s << "_chunkNo_0_BufferSize, \n";
    out << kCommentArgumentLead << s << "_last_chunk_BufferSize, \n";
    out << "    //" << "programsPath + \"" << s << ".zip\");\n\n\n";

    for (unsigned i = 0; i < numChunks; ++i) {
        unsigned size = i + 1 < numChunks ? payloadChunkSize : lastChunk;
        out << "    #define " << s << "_chunkNo_" << i << "_BufferSize " << size
            << "\n    extern unsigned char " << s << "_chunkNo_" << i << "_Buffer [];\n\n";
    }
    out << "#endif\n";
}

void writeSource(TextWriter& out, const PayloadNames& names, const unsigned char* bytes, unsigned streamLength,
                 unsigned numChunks, unsigned lastChunk)
{
    const std::string& s = names.stem;
    out << "\n\n#include \"" << names.headerFileName << "\"\n\n\n";

    if (numChunks == 1) {
        out << "unsigned char " << s << "Buffer[ " << streamLength << "] = {" << kDataLineBreak;
        out.dataBytes(bytes, streamLength - 1, kBytesPerLine);
        out.lastDataByte(bytes[streamLength - 1]);
        out << kDataLineBreak << "};";
    } else {
        for (unsigned i = 0; i < numChunks; ++i) {
            unsigned size = i + 1 < numChunks ? payloadChunkSize : lastChunk;
            out << "unsigned char " << s << "_chunkNo_" << i << "_Buffer[ " << size << "] = {" << kDataLineBreak;
            // A chunk's first line holds one byte, each further line 50.
            out.dataBytes(bytes + static_cast<std::size_t>(i) * payloadChunkSize, size, 1);
            out << kDataLineBreak << "};\n";
        }
    }

    out << "\n\nunsigned char *" << s << "_chunkPtrBuffer[ " << numChunks << "] = {";
    if (numChunks == 1) {
        out << kPointerIndent << s << "Buffer";
    } else {
        for (unsigned i = 0; i < numChunks; ++i) out << kPointerIndent << s << "_chunkNo_" << i << "_Buffer,";
    }
    out << "\n};\n\n";
}

// Appends to a collection file when it can be opened; one that cannot is skipped.
template <class Write>
void appendToCollection(const std::string& path, Write write)
{
    File file = payloadfiles::openAnsiName(AnsiString(path), "at");
    if (!file) return;
    TextWriter out(file.get());
    write(out);
}

}  // namespace

int TZLibWrapper::createCPPDataFile(const AnsiString& streamFile, const AnsiString& outputBase)
{
    const PayloadNames names = namesFor(outputBase.str());

    unsigned streamLength = 0;
    std::unique_ptr<unsigned char[]> bytes(getFileBinaryBuffer(streamFile, streamLength));
    if (!bytes) return -2;

    const unsigned numChunks = streamLength / payloadChunkSize + (streamLength % payloadChunkSize != 0 ? 1 : 0);
    const unsigned lastChunk = streamLength % payloadChunkSize != 0 ? streamLength % payloadChunkSize : payloadChunkSize;

    {
        File header = payloadfiles::openAnsiName(AnsiString(names.headerPath), "wt");
        if (!header) return -2;
        TextWriter out(header.get());
        writeHeader(out, names.stem, streamLength, numChunks, lastChunk);
    }
    {
        File source = payloadfiles::openAnsiName(AnsiString(names.sourcePath), "wt");
        if (!source) return -2;
        TextWriter out(source.get());
        writeSource(out, names, bytes.get(), streamLength, numChunks, lastChunk);
    }
    bytes.reset();

    const std::string& s = names.stem;
    appendToCollection(names.folder + "allHeaders.txt", [&](TextWriter& out) {
        out << "\n#include \"" << names.headerFileName << "\"\n\n";
        out << "    unzipChunkedFile(   tz, " << s << "_chunkPtrBuffer, " << s << "NumOfChunks, " << s
            << "_chunkNo_0_BufferSize, " << s << "_last_chunk_BufferSize, " << "programsPath + \"" << s
            << ".zip\");\n\n\n";
    });
    appendToCollection(names.folder + "allVars.txt", [&](TextWriter& out) {
        out << "unsigned char " << s << "Buffer[ " << streamLength << "];\n";
    });
    return 0;
}

int createChecksumFile(const AnsiString& streamFile, const AnsiString& outputBase)
{
    const PayloadNames names = namesFor(outputBase.str());
    TZLibWrapper tz;
    unsigned streamLength = 0;
    std::unique_ptr<unsigned char[]> bytes(tz.getFileBinaryBuffer(streamFile, streamLength));
    if (!bytes) return -2;
    const unsigned long crc = streamCrc32(0, bytes.get(), streamLength);

    File source = payloadfiles::openAnsiName(AnsiString(outputBase.str() + ".crc.cpp"), "wt");
    if (!source) return -2;
    // "extern": a namespace-scope constant is otherwise private to its source file.
    int written = std::fprintf(source.get(),
                               "// Made by payloadgen: the CRC-32 of the embedded stream of %s.\n"
                               "extern const unsigned long %s_streamCrc32 = 0x%08lXul;\n",
                               names.stem.c_str(), names.stem.c_str(), crc);
    return written > 0 && source.close() ? 0 : -2;
}

int restartdeflate::createPiecesFile(const AnsiString& streamFile, const AnsiString& outputBase)
{
    const PayloadNames names = namesFor(outputBase.str());
    TZLibWrapper tz;
    unsigned streamLength = 0;
    std::unique_ptr<unsigned char[]> bytes(tz.getFileBinaryBuffer(streamFile, streamLength));
    if (!bytes) return -2;
    std::vector<PayloadPiece> pieces;
    if (!findPieces(bytes.get(), streamLength, pieces)) return -3;
    bytes.reset();

    File source = payloadfiles::openAnsiName(AnsiString(outputBase.str() + ".pieces.cpp"), "wt");
    if (!source) return -2;
    const std::string& s = names.stem;
    TextWriter out(source.get());
    out << "// Made by payloadgen: the pieces of the embedded stream of " << s
        << " that inflate alone (stream offset and length, file offset and length, Adler-32).\n"
        << "#include \"payload/payloadPieces.h\"\n\n"
        << "extern const PayloadPiece " << s << "_pieces[] = {\n";
    for (const PayloadPiece& piece : pieces) {
        char adler[16];
        std::snprintf(adler, sizeof adler, "0x%08lXul", piece.adler32);
        out << "    {" << piece.streamOffset << "u, " << piece.streamLength << "u, " << piece.fileOffset << "u, "
            << piece.fileLength << "u, " << adler << "},\n";
    }
    out << "};\nextern const unsigned " << s << "_pieceCount = " << static_cast<unsigned>(pieces.size()) << ";\n";
    out.flush();
    return std::ferror(source.get()) == 0 && source.close() ? 0 : -2;
}
