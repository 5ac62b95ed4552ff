// TZLibWrapper: zlib stream files, whole-file buffers and the chunk writer that rebuilds payload streams.
#include <gtest/gtest.h>

#include "payload/TZLibWrapper.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Fixed-seed bytes: random ones, or text-like ones that compress well.
Bytes testBytes(std::size_t count, std::uint32_t seed, bool compressible = false)
{
    // A small linear congruential generator stands in for std::rand, so a given count and seed
    // yield the same bytes on every platform. Unsigned overflow wraps modulo 2^32, which the
    // arithmetic relies on.
    Bytes out(count);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // Only the top eight bits of the state are used, as the low bits of such a generator
        // repeat with short periods. The literal has 19 characters before its terminating zero, so
        // % 19 picks a letter or space and never the zero.
        out[i] = compressible ? static_cast<unsigned char>("vantrel downloader "[(state >> 24) % 19])
                              : static_cast<unsigned char>(state >> 24);
    }
    return out;
}

Bytes compressed(const Bytes& data)
{
    // compress() reads length as the room available and overwrites it with the bytes produced, so
    // the buffer starts at the worst-case size and is trimmed afterwards.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes out(length);
    EXPECT_EQ(compress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(length);
    return out;
}

// A stream that needs a preset dictionary to be read.
Bytes compressedWithDictionary(const Bytes& data)
{
    static const unsigned char dictionary[] = "vantrel downloader";
    z_stream s{};
    // The order matters: zlib accepts the dictionary only after deflateInit and before the first
    // deflate call. It marks the stream header so that inflate stops with Z_NEED_DICT before
    // giving any output.
    EXPECT_EQ(deflateInit(&s, Z_DEFAULT_COMPRESSION), Z_OK);
    // The minus one leaves out the terminating zero, so the dictionary is 18 bytes.
    EXPECT_EQ(deflateSetDictionary(&s, dictionary, sizeof dictionary - 1), Z_OK);
    // With deflateBound bytes of room, a single deflate call with Z_FINISH can complete the
    // stream, which is why Z_STREAM_END is expected below without a loop.
    Bytes out(deflateBound(&s, static_cast<uLong>(data.size())));
    s.next_in = const_cast<unsigned char*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // total_out has to be read before deflateEnd, while the stream state is still in use.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::uint32_t adlerOf(const Bytes& data)
{
    // The inner call with Z_NULL returns Adler-32's starting value, 1, so empty data gives 1
    // rather than 0.
    return static_cast<std::uint32_t>(adler32(adler32(0, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

std::uint32_t trailerOf(const Bytes& stream)
{
    // A zlib stream ends with the Adler-32 of its uncompressed data, most significant byte first:
    // 00 00 00 01 reads as 1. The stream must hold at least four bytes, or the indexes wrap below
    // zero; the caller asserts its size first.
    std::size_t n = stream.size();
    return std::uint32_t(stream[n - 4]) << 24 | std::uint32_t(stream[n - 3]) << 16 | std::uint32_t(stream[n - 2]) << 8 |
           std::uint32_t(stream[n - 1]);
}

// Each test works in its own folder below the current one, removed afterwards.
class ZLibWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::absolute(fs::path("scratch-zlibwrapper") /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, so that tests asking whether a
        // file exists start from an empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal here instead of throwing, so cleanup
        // cannot turn a passing test into a failing one.
        std::error_code ignored;
        fs::remove_all(dir_.parent_path(), ignored);
    }

    // The name is taken as UTF-8 whatever the system's code page is; plain ASCII names pass
    // through unchanged.
    fs::path at(const std::string& name) const { return dir_ / fs::u8path(name); }
    // The 8-bit name of a scratch file (the scratch folder's path is plain ASCII).
    AnsiString ansi(const std::string& name) const { return AnsiString(at(name).string()); }
    UnicodeString wide(const std::string& utf8Name) const
    {
        return UnicodeString::fromUtf8(at(utf8Name).u8string());
    }

    TZLibWrapper tz;
    fs::path dir_;
};

// Beyond the round trip, this checks the stream's own header and trailer, so an error made alike
// in compressing and uncompressing would still show. The sizes sit one below, at and one above
// 16384 to catch mistakes where a read ends exactly on a block.
TEST_F(ZLibWrapper, CompressAndUncompressRoundTripAtBlockEdges)
{
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"one block less one", testBytes(16383, 1)},
        {"one block", testBytes(16384, 2)},
        {"one block and one", testBytes(16385, 3)},
        {"random, many output blocks", testBytes(200000, 4)},
        {"text-like", testBytes(300000, 5, true)},
        {"zeros, many output blocks per input block", Bytes(1000000, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(at("in"), c.data);
        ASSERT_EQ(tz.compressFile(ansi("in"), ansi("in.zip")), 0);
        Bytes stream = readFile(at("in.zip"));
        ASSERT_GE(stream.size(), 8u);
        // 0x78 means deflate with a 32 KB window, and 0x9C marks the default compression level. A
        // different level in compressFile could change the second byte.
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ(stream[1], 0x9C);
        EXPECT_EQ(trailerOf(stream), adlerOf(c.data));
        // Empty input still makes a full stream: two header bytes, two for an empty final block
        // and four for the checksum, 8 in all.
        if (c.data.empty()) {
            EXPECT_EQ(stream.size(), 8u);
        }

        ASSERT_EQ(tz.uncompressFile(ansi("in.zip"), ansi("out")), 0);
        EXPECT_EQ(readFile(at("out")), c.data);
    }
}

TEST_F(ZLibWrapper, UncompressReportsBadStreamsAndKeepsWhatItWrote)
{
    const Bytes original = testBytes(100000, 6, true);
    const Bytes stream = compressed(original);
    // Half the stream has a valid header and some decodable data but no final block, so inflate
    // runs out of input after producing output.
    Bytes cut(stream.begin(), stream.begin() + stream.size() / 2);
    Bytes damaged = stream;
    // XOR with a non-zero value is certain to change the byte. The wrong bits may still decode to
    // something, leaving only the checksum at the end to reveal them, so this case makes no claim
    // about the output.
    damaged[damaged.size() / 2] ^= 0x55;
    Bytes followed = stream;
    // inflate stops at the end of the zlib stream, so the extra bytes must neither be an error nor
    // reach the output.
    followed.insert(followed.end(), {'P', 'K', 3, 4, 0, 0});

    const char* const dataError = "zpipe: invalid or incomplete deflate data\n";
    // What stays in the destination: nothing, a non-empty part of the original, all of it, or
    // (for damaged data) whatever came out before the damage was seen.
    enum Kept { nothing, part, all, unknown };
    struct Case {
        const char* name;
        Bytes source;
        int expected;
        const char* diagnostic;
        Kept kept;
    } cases[] = {
        {"empty file", {}, Z_DATA_ERROR, dataError, nothing},
        {"cut short", cut, Z_DATA_ERROR, dataError, part},
        {"damaged", damaged, Z_DATA_ERROR, dataError, unknown},
        {"not a zlib stream", {'h', 'e', 'l', 'l', 'o'}, Z_DATA_ERROR, dataError, nothing},
        {"needs a preset dictionary", compressedWithDictionary(original), Z_DATA_ERROR, dataError, nothing},
        {"complete stream followed by other bytes", followed, Z_OK, "", all},
    };
    // All cases write the same "out". The rows that expect nothing after the cut and damaged ones
    // therefore also show that uncompressFile empties an existing destination.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(at("in.zip"), c.source);
        ::testing::internal::CaptureStderr();
        int ret = tz.uncompressFile(ansi("in.zip"), ansi("out"));
        // GetCapturedStderr also ends the capture, so it comes before the ASSERT below, which
        // could leave the test early.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.diagnostic);
        EXPECT_EQ(ret, c.expected);

        ASSERT_TRUE(fs::exists(at("out"))) << "the destination is never deleted here";
        Bytes out = readFile(at("out"));
        switch (c.kept) {
        case nothing:
            EXPECT_TRUE(out.empty());
            break;
        case part:
            EXPECT_GT(out.size(), 0u);
            EXPECT_LT(out.size(), original.size());
            // Together with the size checks this shows the output to be a true prefix of the
            // original: what was decoded before the cut is written unaltered.
            EXPECT_TRUE(std::equal(out.begin(), out.end(), original.begin()));
            break;
        case all:
            EXPECT_TRUE(out == original);
            break;
        case unknown:
            break;
        }
    }
}

TEST_F(ZLibWrapper, FilesThatDoNotOpenGiveMinusTwoWithoutADiagnostic)
{
    using Operation = std::function<int(const std::string& source, const std::string& destination)>;
    // The 8-bit and UTF-16 names select different overloads, so each operation is listed twice and
    // every overload is held to the same results.
    struct Case {
        const char* name;
        Operation run;
    } cases[] = {
        {"compressFile, 8-bit names",
         [&](const std::string& s, const std::string& d) { return tz.compressFile(ansi(s), ansi(d)); }},
        {"uncompressFile, 8-bit names",
         [&](const std::string& s, const std::string& d) { return tz.uncompressFile(ansi(s), ansi(d)); }},
        {"compressFile, UTF-16 names",
         [&](const std::string& s, const std::string& d) { return tz.compressFile(wide(s), wide(d)); }},
        {"uncompressFile, UTF-16 names",
         [&](const std::string& s, const std::string& d) { return tz.uncompressFile(wide(s), wide(d)); }},
    };
    writeFile(at("present.zip"), compressed(testBytes(10, 7)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        // Z_STREAM_ERROR is the -2 of the test's name. The same code covers a source and a
        // destination that cannot be opened.
        EXPECT_EQ(c.run("missing", "dest"), Z_STREAM_ERROR);
        EXPECT_FALSE(fs::exists(at("dest"))) << "a missing source must not create the destination";

        EXPECT_EQ(c.run("present.zip", "no-such-folder/dest"), Z_STREAM_ERROR);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    // The source was closed again: Windows refuses to delete an open file.
    EXPECT_TRUE(fs::remove(at("present.zip")));
}

TEST_F(ZLibWrapper, ZerrWritesTheZpipeTexts)
{
    // The Z_ERRNO row expects the bare prefix, which holds only while neither standard stream has
    // its error flag set. This makes that condition explicit.
    ASSERT_FALSE(std::ferror(stdin));
    ASSERT_FALSE(std::ferror(stdout));
    // A code without a text of its own gives just "zpipe: ", with no line end. The full disk test
    // at the end counts on this when two such prefixes run together.
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {Z_ERRNO, "zpipe: "},  // neither standard stream has failed here
        {Z_STREAM_ERROR, "zpipe: invalid compression level\n"},
        {Z_DATA_ERROR, "zpipe: invalid or incomplete deflate data\n"},
        {Z_MEM_ERROR, "zpipe: out of memory\n"},
        {Z_VERSION_ERROR, "zpipe: zlib version mismatch!\n"},
        {Z_BUF_ERROR, "zpipe: "},
        {Z_NEED_DICT, "zpipe: "},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        tz.zerr(c.code);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.text) << "code " << c.code;
    }
}

TEST_F(ZLibWrapper, DefRefusesAnInvalidLevel)
{
    writeFile(at("in"), testBytes(100, 8));
    std::FILE* in = std::fopen(at("in").string().c_str(), "rb");
    std::FILE* out = std::fopen(at("out").string().c_str(), "wb");
    ASSERT_TRUE(in && out);
    // zlib accepts levels 0 to 9 and -1 for the default, so 42 is refused when the compressor is
    // set up, before any output.
    EXPECT_EQ(tz.def(in, out, 42), Z_STREAM_ERROR);
    // Both files are closed before the size is checked: bytes still in the stream's buffer would
    // not show in file_size.
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(fs::file_size(at("out")), 0u);
}

TEST_F(ZLibWrapper, WholeFileReadsLeaveTheSizeAloneWhenThereIsNothing)
{
    writeFile(at("empty"), {});
    // The zero byte would cut the data short if it were handled as a string, and 0xFF would look
    // like EOF if it were read through a signed char.
    const Bytes three = {0x00, 0xFF, 0x7F};
    writeFile(at("three"), three);

    struct Case {
        const char* name;
        bool expectBytes;
        unsigned expectedSize;  // after the call; 777 means untouched
    } cases[] = {
        {"missing", false, 777},
        {"empty", false, 777},
        {"three", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned size = 777;
        // The caller owns the returned buffer and unique_ptr frees it with delete[], so
        // getFileBinaryBuffer must allocate with new[].
        std::unique_ptr<unsigned char[]> bytes(tz.getFileBinaryBuffer(ansi(c.name), size));
        EXPECT_EQ(bytes != nullptr, c.expectBytes);
        EXPECT_EQ(size, c.expectedSize);
        if (bytes) {
            EXPECT_EQ(Bytes(bytes.get(), bytes.get() + size), three);
        }
        // getFileSize returns 0 for a missing file and for an empty one, so its result cannot tell
        // them apart.
        EXPECT_EQ(tz.getFileSize(ansi(c.name)), c.expectBytes ? c.expectedSize : 0u);
    }
}

TEST_F(ZLibWrapper, BufferWritersReportWrittenFailedOrNotCreated)
{
    const Bytes data = testBytes(5000, 9);
    // The writers return 1 when the bytes were written, 0 when the file could not be created, and
    // -1 when it was created but nothing was written. In that last case an empty file stays
    // behind.
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* file;  // what the call should leave, or null for nothing
        Bytes content;
        int expected;
    } cases[] = {
        {"8-bit name", [&] { return tz.writeFileBinaryBuffer(ansi("a"), data.data(), 5000); }, "a", data, 1},
        {"8-bit name, nothing to write", [&] { return tz.writeFileBinaryBuffer(ansi("b"), data.data(), 0); }, "b",
         {}, -1},
        {"8-bit name, missing folder",
         [&] { return tz.writeFileBinaryBuffer(ansi("none/c"), data.data(), 5000); }, nullptr, {}, 0},
        {"UTF-16 name in double quotes",
         [&] { return tz.writeFileFromBuffer(data.data(), 5000, _D("\"") + wide("d") + _D("\"")); }, "d", data, 1},
        {"UTF-16 name, nothing to write", [&] { return tz.writeFileFromBuffer(data.data(), 0, wide("e")); }, "e", {},
         -1},
        {"UTF-16 name, missing folder", [&] { return tz.writeFileFromBuffer(data.data(), 5000, wide("none/f")); },
         nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
        if (c.file) {
            ASSERT_TRUE(fs::exists(at(c.file)));
            EXPECT_EQ(readFile(at(c.file)), c.content);
        }
    }
    // The rows without a file check only the return value; this adds that no writer created the
    // missing folder.
    EXPECT_FALSE(fs::exists(at("none")));
}

TEST_F(ZLibWrapper, ChunkWriterConcatenatesTheChunks)
{
    // The uninstaller's layout: three full chunks and a last one of 168,730 bytes.
    const Bytes stream = testBytes(3240730, 10);
    std::vector<unsigned char*> four;
    // The pointers lead into one buffer, so joining the chunks must give back the stream itself.
    // The sizes imply chunks of (3,240,730 - 168,730) / 3 = 1,024,000 bytes.
    for (int n = 0; n < 4; ++n) four.push_back(const_cast<unsigned char*>(stream.data()) + n * payloadChunkSize);
    Bytes small = {1, 2, 3, 4, 5};
    unsigned char* one[] = {small.data()};
    // The second chunk starts at the third byte, so chunk size 2 with a last size of 1 gives {1,
    // 2} and then {3}.
    unsigned char* two[] = {small.data(), small.data() + 2};

    // The last chunk's length comes from lastChunkSize and the others' from chunkSize. With one
    // chunk, 999999 must be ignored or the writer would read far beyond five bytes. A call that
    // has no bytes at all to write returns -1 yet still leaves an empty file, while an empty last
    // chunk after a full one counts as success.
    struct Case {
        const char* name;
        unsigned char* const* chunks;
        unsigned numChunks, chunkSize, lastChunkSize;
        std::string fileName;
        int expected;
        Bytes content;
    } cases[] = {
        {"four chunks", four.data(), 4, payloadChunkSize, 168730, "a.zip", 1, stream},
        {"one chunk: only the last chunk size counts", one, 1, 999999, 5, "b.zip", 1, small},
        {"one chunk of nothing", one, 1, 0, 0, "c.zip", -1, {}},
        {"no chunks", one, 0, 5, 5, "d.zip", -1, {}},
        {"two chunks, the last empty", two, 2, 2, 0, "e.zip", 1, {1, 2}},
        {"two chunks, the last short", two, 2, 2, 1, "f.zip", 1, {1, 2, 3}},
        {"name in double quotes", one, 1, 5, 5, "\"g.zip\"", 1, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quotes must enclose the whole path, so they are taken off the bare name, the folder
        // is added, and they are put back. Otherwise the first quote would land in the middle of
        // the path.
        UnicodeString name = c.fileName[0] == '"'
                                 ? _D("\"") + wide(c.fileName.substr(1, c.fileName.size() - 2)) + _D("\"")
                                 : wide(c.fileName);
        EXPECT_EQ(tz.writeChunkedFileFromBuffer(c.chunks, c.numChunks, c.chunkSize, c.lastChunkSize, name),
                  c.expected);
        std::string plain = c.fileName[0] == '"' ? c.fileName.substr(1, c.fileName.size() - 2) : c.fileName;
        ASSERT_TRUE(fs::exists(at(plain)));
        // Comparing inside EXPECT_TRUE makes a mismatch print the file's length rather than
        // megabytes of bytes.
        EXPECT_TRUE(readFile(at(plain)) == c.content) << "length " << fs::file_size(at(plain));
    }
    EXPECT_EQ(tz.writeChunkedFileFromBuffer(one, 1, 5, 5, wide("none/h.zip")), 0);
}

// The extraction's path: a stream cut into payload chunks, written back and decompressed,
// into a folder whose name the ANSI code page cannot hold (Greek, CJK, a character beyond
// the BMP).
TEST_F(ZLibWrapper, PayloadChunksRebuildTheFileInAFolderOfAnyName)
{
    const std::string folder = "Install \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA6";
#ifdef _WIN32
    // The premise: through the ANSI code page this name would be lost.
    const UnicodeString name = UnicodeString::fromUtf8(folder);
    // If the name did survive the ANSI code page, the rest would pass even with code that narrows
    // paths, and the test would prove nothing.
    ASSERT_NE(UnicodeString(AnsiString(name)), name);
#endif
    ASSERT_TRUE(fs::create_directories(at(folder)));
    // The text-like bytes carry about 3.4 bits each, so 2,600,000 of them compress to roughly 1.1
    // MB, a little over one chunk. Much smaller input would fit in a single chunk and leave the
    // joint between chunks untested.
    const Bytes original = testBytes(2600000, 11, true);
    writeFile(at(folder + "/app.exe.orig"), original);

    // compressFile by UTF-16 names, the name quoted as callers pass command lines.
    ASSERT_EQ(tz.compressFile(_D("\"") + wide(folder + "/app.exe.orig") + _D("\""), wide(folder + "/built.zip")), 0);
    Bytes stream = readFile(at(folder + "/built.zip"));
    ASSERT_GT(stream.size(), payloadChunkSize);

    std::vector<unsigned char*> chunks;
    for (std::size_t offset = 0; offset < stream.size(); offset += payloadChunkSize)
        chunks.push_back(stream.data() + offset);
    // What remains after the full chunks: a stream of 1,100,000 bytes makes two chunks with 76,000
    // in the last. An exact multiple gives a full last chunk, never an empty one, because the loop
    // adds no pointer at the very end.
    const unsigned last = static_cast<unsigned>(stream.size() - (chunks.size() - 1) * payloadChunkSize);

    const UnicodeString zip = wide(folder + "/app.exe.zip");
    ASSERT_EQ(tz.writeChunkedFileFromBuffer(chunks.data(), static_cast<unsigned>(chunks.size()), payloadChunkSize,
                                            last, zip),
              1);
    // Comparing the rebuilt stream before uncompressing it separates a fault in the chunk writer
    // from one in uncompressFile.
    EXPECT_EQ(readFile(at(folder + "/app.exe.zip")), stream);
    ASSERT_EQ(tz.uncompressFile(zip, wide(folder + "/app.exe")), 0);
    EXPECT_EQ(readFile(at(folder + "/app.exe")), original);
}

// With large stream buffers, written bytes sit in memory until the file is closed, so a full
// disk shows only at the close. Every writer must still report the failure.
TEST_F(ZLibWrapper, FullDiskThatShowsOnlyAtCloseIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full; runs in the native build";
#else
    // On Linux this device opens normally but refuses written data with "no space left", so the
    // writers get past creating the file and return -1, not 0.
    const char* full = "/dev/full";
    if (!fs::exists(full)) GTEST_SKIP() << "no /dev/full here";
    // 1000 bytes are few enough to stay in a stream buffer, so the error does not appear at the
    // write itself.
    const Bytes data = testBytes(1000, 12);
    unsigned char* chunks[] = {const_cast<unsigned char*>(data.data())};
    writeFile(at("in"), data);
    writeFile(at("in.zip"), compressed(data));

    EXPECT_EQ(tz.writeFileBinaryBuffer(AnsiString(full), data.data(), 1000), -1);
    EXPECT_EQ(tz.writeFileFromBuffer(data.data(), 1000, UnicodeString(full)), -1);
    EXPECT_EQ(tz.writeChunkedFileFromBuffer(chunks, 1, 1000, 1000, UnicodeString(full)), -1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tz.compressFile(ansi("in"), AnsiString(full)), Z_ERRNO);
    EXPECT_EQ(tz.uncompressFile(ansi("in.zip"), AnsiString(full)), Z_ERRNO);
    // Each of the two calls prints one bare "zpipe: " for Z_ERRNO, and the single capture joins
    // them.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zpipe: zpipe: ");
#endif
}

}  // namespace
